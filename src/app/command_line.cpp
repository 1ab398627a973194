#include "app/command_line.h"

#include "screen/text.h"

CommandLine ParseCommandLine(const std::string& text) {
  CommandLine cl;
  const size_t first = text.find_first_not_of(' ');
  const std::string line = first == std::string::npos ? "" : UpperAscii(text.substr(first));
  if (line.empty()) {
    cl.valid = true;
    return cl;
  }
  cl.empty = false;
  for (size_t i = 0; i < line.size(); ++i) {
    switch (line[i]) {
      case 'C': cl.monochromeSet = true; cl.monochrome = false; cl.valid = true; break;
      case 'M': cl.monochromeSet = true; cl.monochrome = true; cl.valid = true; break;
      case 'N': cl.noModem = true; cl.valid = true; break;
      case 'S': cl.snowFree = true; cl.valid = true; break;
      default: break;
    }
    const std::string four = line.substr(i, 4);
    long speed = 0;
    if (four.compare(0, 3, "300") == 0) speed = 300;
    if (four == "1200") speed = 1200;
    if (four == "2400") speed = 2400;
    if (four == "9600") speed = 9600;
    if (speed != 0) {
      cl.speed = speed;
      cl.speedGiven = true;
      cl.valid = true;
    }
  }
  return cl;
}

std::string UsageText() {
  return "Type DLV13 /C for color, DLV13 /M for monochrome, or DLV13 /N for no modem.\n"
         "Type DLV13 /S to disable snow on CGA monitors.\n"
         "Set modem speed with /300, /1200, /2400, /9600.  Default is /300 for 300BPS.\n";
}

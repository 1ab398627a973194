#include "directory/print_directory.h"

#include <string_view>

#include "platform/printer.h"
#include "runtime/popup_screen.h"

namespace {

constexpr const char* kConfirm =
    "   Press 'Enter' To Print The Phone Directory, Or Press 'Escape' To Exit.  ";
constexpr const char* kNotReady =
    " The Printer Is Not Ready! Press 'Escape' to Exit or 'Enter' to Try Again. ";

// The field without its trailing blanks, a blank and hyphens, cut to the column's width.
std::string Leadered(std::string_view field, size_t width) {
  std::string s = TrimRight(field) + " " + std::string(width, '-');
  s.resize(width);
  return s;
}

void ShowPrinting(PopupScreen& screen) {
  screen.win.WinClear(kPopupWindow);
  screen.win.WinLocate(kPopupWindow, 1, 23);
  screen.win.WinSetColor(kPopupWindow, kBlink | kBrightWhite, kBlack);
  screen.win.WinPrint(kPopupWindow, "Printing Phone Directory");
  screen.Redraw();
}

// Waits for Enter (true: go on) or Esc (false: give up); F1 is help, and nothing drags.
bool AskToGoOn(PopupScreen& screen) {
  for (;;) {
    const Key k = screen.ReadModalKey({.helpTopic = help::kPrint});
    if (k == keys::Enter) return true;
    if (k == keys::Esc) return false;
  }
}

// The printer-not-ready prompt; true when the user chose to go on.
bool PrinterNotReady(PopupScreen& screen) {
  screen.win.WinClear(kPopupWindow);
  screen.win.WinLocate(kPopupWindow, 1, 1);
  screen.win.WinSetColor(kPopupWindow, kLightRed, kBlack);
  screen.win.WinPrint(kPopupWindow, kNotReady);
  screen.Redraw();
  if (!AskToGoOn(screen)) return false;
  ShowPrinting(screen);
  return true;
}

// Ends the job however the listing is left (a notice from help leaves it by an exception).
class PrintJob {
 public:
  explicit PrintJob(Printer& printer) : printer_(printer) {}
  ~PrintJob() {
    if (!finished_) printer_.Finish();
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  bool Finish() {
    finished_ = true;
    return printer_.Finish();
  }

 private:
  Printer& printer_;
  bool finished_ = false;
};

enum class Sent { Done, Failed, Abandon };

// A failed line is not sent again: after Enter the listing goes on with the next one.
Sent SendLine(PopupScreen& screen, Printer& printer, std::string_view bytes) {
  if (printer.Write(bytes)) return Sent::Done;
  return PrinterNotReady(screen) ? Sent::Failed : Sent::Abandon;
}

void PrintListing(PopupScreen& screen, const DirectoryTable& table, Printer& printer) {
  PrintJob job(printer);
  const std::string heading = PageHeading();
  if (SendLine(screen, printer, heading) == Sent::Abandon) return;
  int page = 0;
  for (int i = 1; i <= table.Count(); ++i) {
    if (SendLine(screen, printer, EntryPrintLine(table.At(i))) == Sent::Abandon) return;
    // A page heading that failed leaves the counter where it was, so the next entry brings
    // the heading again.
    if (++page >= kEntriesPerPage) {
      const Sent s = SendLine(screen, printer, heading);
      if (s == Sent::Abandon) return;
      if (s == Sent::Done) page = 0;
    }
  }
  if (SendLine(screen, printer, "\f\r") == Sent::Abandon) return;
  // A command target reports its failure only when the job ends; there is nothing left to
  // retry then, so either key closes the prompt.
  if (!job.Finish()) PrinterNotReady(screen);
}

}  // namespace

std::string PageHeading() {
  return "\f         Name           Phone Number                      Notes\r" +
         std::string(78, '-') + "\r";
}

std::string EntryPrintLine(const PhoneEntry& entry) {
  const std::string_view e = entry;
  std::string line = Leadered(e.substr(kNameStart, kNameWidth), 21);
  line += ' ';
  line += Leadered(e.substr(kNumberStart, 17), 17);
  line += ' ';
  std::string notes(e.substr(kNotesStart, kNotesWidth));
  notes.resize(kNotesWidth, ' ');
  line += notes;
  line += '\r';
  return line;
}

void PrintDirectory(PopupScreen& screen, const DirectoryTable& table, Printer& printer) {
  screen.popups.Open({.column = 3, .row = 8, .width = 75, .height = 1, .frameColor = kLightRed,
                      .textColor = kBrightWhite});
  screen.win.WinPrint(kPopupWindow, kConfirm);
  screen.Redraw();
  if (AskToGoOn(screen)) {
    ShowPrinting(screen);
    PrintListing(screen, table, printer);
  }
  screen.popups.CloseAll();
}

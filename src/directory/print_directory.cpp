#include "directory/print_directory.h"

#include <string_view>

#include "screen/services.h"
#include "shell/app.h"
#include "shell/help_notice_shell_exit.h"

namespace {

constexpr const char* kConfirm =
    "   Press 'Enter' To Print The Phone Directory, Or Press 'Escape' To Exit.  ";
constexpr const char* kNotReady =
    " The Printer Is Not Ready! Press 'Escape' to Exit or 'Enter' to Try Again. ";
constexpr const char* kHelpTopic = "P - Prin";

// The field without its trailing blanks, a blank and hyphens, cut to the column's width.
std::string Leadered(std::string_view field, size_t width) {
  std::string s = TrimRight(field) + " " + std::string(width, '-');
  s.resize(width);
  return s;
}

void ShowPrinting(App& app) {
  app.win.WinClear(1);
  app.win.WinLocate(1, 1, 23);
  app.win.WinSetColor(1, 31, 0);
  app.win.WinPrint(1, "Printing Phone Directory");
  app.Redraw();
}

// Waits for Enter (true: go on) or Esc (false: give up); F1 is help.
bool AskToGoOn(App& app) {
  for (;;) {
    app.PollKey();
    const std::string k = app.state.lastKey;
    if (k.empty()) continue;
    if (app.state.helpRequested) {
      app.state.helpTopic = kHelpTopic;
      ShowHelp(app);
      continue;
    }
    if (k == "\r") return true;
    if (k == "\x1b") return false;
  }
}

// The printer-not-ready prompt; true when the user chose to go on.
bool PrinterNotReady(App& app) {
  app.win.WinClear(1);
  app.win.WinLocate(1, 1, 1);
  app.win.WinSetColor(1, 12, 0);
  app.win.WinPrint(1, kNotReady);
  app.Redraw();
  if (!AskToGoOn(app)) return false;
  ShowPrinting(app);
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
Sent SendLine(App& app, std::string_view bytes) {
  if (app.platform.printer.Write(bytes)) return Sent::Done;
  return PrinterNotReady(app) ? Sent::Failed : Sent::Abandon;
}

void PrintListing(App& app) {
  PrintJob job(app.platform.printer);
  const std::string heading = PageHeading();
  if (SendLine(app, heading) == Sent::Abandon) return;
  int page = 0;
  for (int i = 1; i <= app.state.entryCount && i <= kMaxEntries; ++i) {
    if (SendLine(app, EntryPrintLine(app.directory.At(i))) == Sent::Abandon) return;
    // A page heading that failed leaves the counter where it was, so the next entry brings
    // the heading again.
    if (++page >= kEntriesPerPage) {
      const Sent s = SendLine(app, heading);
      if (s == Sent::Abandon) return;
      if (s == Sent::Done) page = 0;
    }
  }
  if (SendLine(app, "\f\r") == Sent::Abandon) return;
  // A command target reports its failure only when the job ends; there is nothing left to
  // retry then, so either key closes the prompt.
  if (!job.Finish()) PrinterNotReady(app);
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

void PrintDirectory(App& app) {
  app.popups.Open(1, 3, 8, 75, 1, 12, 15);
  app.win.WinPrint(1, kConfirm);
  app.Redraw();
  if (AskToGoOn(app)) {
    ShowPrinting(app);
    PrintListing(app);
  }
  app.popups.PopupsClose();
}

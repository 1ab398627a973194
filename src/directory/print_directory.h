#pragma once
#include <string>

#include "records/phone_entry.h"

class PopupScreen;
class Printer;

// P: after a confirmation, lists the whole directory on the printer, a heading every 50 entries.
void PrintDirectory(PopupScreen& screen, const DirectoryTable& table, Printer& printer);

constexpr int kEntriesPerPage = 50;

// Form feed, column titles and a rule of 78 hyphens; each line ends in CR (the printer adds LF).
std::string PageHeading();
// The 78-column line for one entry: name and number with leader hyphens, then the notes; ends in CR.
std::string EntryPrintLine(const PhoneEntry& entry);

#pragma once
// What --query, --lookup and --list print.
#include <string>
#include <vector>

#include "records/phone_entry.h"

class RegionChoice;

// Code page 437 text folded for a case-blind match: ASCII letters and the accented pairs the
// code page has (é/É, ñ/Ñ, ü/Ü ...) to their small letter.
std::string FoldCp437(std::string_view cp437);

// The entries (1-based) whose name, number or notes hold `utf8Text`, case-blind.
std::vector<int> QueryMatches(const DirectoryTable& table, const std::string& utf8Text);
// The entries whose number is the same line as `number` (records/number_match.h has the rule).
std::vector<int> LookupMatches(const DirectoryTable& table, const std::string& number,
                               const RegionChoice& region);
std::vector<int> LookupMatches(const DirectoryTable& table, const std::string& number,
                               const std::string& region);

// "number<TAB>name<TAB>notes", the lines a mail client's query reads.
std::string QueryLine(const PhoneEntry& entry);
// Every entry as one line of three columns, each as wide as its longest text.
std::string ListText(const DirectoryTable& table);

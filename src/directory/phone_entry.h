#pragma once
#include <array>
#include <string>
#include <string_view>

// An entry is one blank-padded text: name 1-21, number 22-51, notes 52-89.
constexpr int kEntryLength = 89;
constexpr int kNameWidth = 21, kNumberWidth = 30, kNotesWidth = 38;
constexpr int kNameStart = 0, kNumberStart = 21, kNotesStart = 51;  // 0-based offsets
constexpr int kMaxEntries = 1000;
constexpr int kTableSlots = 1010;

using PhoneEntry = std::string;  // always exactly kEntryLength characters

inline PhoneEntry BlankEntry() { return PhoneEntry(kEntryLength, ' '); }

// A field padded (or cut) to its width.
std::string PadField(std::string_view text, int width);
// The field's text with trailing blanks removed.
std::string TrimRight(std::string_view text);

struct DirectoryTable {
  // Slot i (1-based) is slots[i - 1]; slots past the count stay blank.
  std::array<PhoneEntry, kTableSlots> slots;
  DirectoryTable() { slots.fill(BlankEntry()); }
  PhoneEntry& At(int i) { return slots[static_cast<size_t>(i - 1)]; }
  const PhoneEntry& At(int i) const { return slots[static_cast<size_t>(i - 1)]; }
};

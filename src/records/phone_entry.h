#pragma once
#include <algorithm>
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

// The directory as the program holds it: the entries, how many there are, and which is selected.
class DirectoryTable {
 public:
  DirectoryTable() { slots.fill(BlankEntry()); }

  // Slot i, 1-based; slots past the count stay blank.
  PhoneEntry& At(int i) { return slots[static_cast<size_t>(i - 1)]; }
  const PhoneEntry& At(int i) const { return slots[static_cast<size_t>(i - 1)]; }

  int Count() const { return count_; }
  // Held to 0-1000, so that no user of the count has to check it again.
  void SetCount(int count) { count_ = std::clamp(count, 0, kMaxEntries); }
  bool HasEntries() const { return count_ > 0; }

  // The highlighted entry, 1-based; 1 also when the directory is empty.
  int selection = 1;
  bool SelectionIsEntry() const { return selection >= 1 && selection <= count_; }

  std::array<PhoneEntry, kTableSlots> slots;

 private:
  int count_ = 0;
};

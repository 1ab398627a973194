#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

  // Where each slot's entry was when the table was last loaded or saved (1-based), 0 for one put
  // there since: the sync state's links follow their entries through inserts, deletes and sorts.
  // Entries change places only through these.
  std::array<std::uint16_t, kTableSlots> origin{};
  void SwapSlots(int a, int b) {
    std::swap(At(a), At(b));  // the strings' buffers, not their bytes
    std::swap(origin[static_cast<size_t>(a - 1)], origin[static_cast<size_t>(b - 1)]);
  }
  void ClearSlot(int i) {
    At(i) = BlankEntry();
    origin[static_cast<size_t>(i - 1)] = 0;
  }
  void MarkOrigins() {
    for (size_t i = 0; i < origin.size(); ++i)
      origin[i] = static_cast<std::uint16_t>(static_cast<int>(i) < count_ ? i + 1 : 0);
  }

 private:
  int count_ = 0;
};

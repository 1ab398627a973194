// Costs of the directory operations on a full directory of 1000 entries: the find window's search
// per typed key, the sort of a reversed directory, the sort's pre-check, and the memory the
// directory table takes.
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "directory/directory_file.h"
#include "directory/find_entry.h"
#include "directory/sort_entries.h"

namespace {

constexpr int kCount = 1000;

PhoneEntry MakeEntry(int i) {
  static const char* const first[] = {"Ann", "Bob", "Carla", "Dieter", "Eve", "Farid", "Gina", "Hal"};
  static const char* const last[] = {"Smith", "Jones", "Okafor", "Lindqvist", "Moreau", "Tanaka"};
  const std::string name = std::string(first[i % 8]) + " " + last[(i / 8) % 6] + " " + std::to_string(i);
  const std::string number = "(212) 555-" + std::to_string(1000 + i);
  const std::string notes = "met at the conference, room " + std::to_string(i % 97);
  return PadField(name, kNameWidth) + PadField(number, kNumberWidth) + PadField(notes, kNotesWidth);
}

// Sorted, and read back through the file format so the entries are allocated as a load does.
DirectoryTable& FullTable() {
  static DirectoryTable table = [] {
    DirectoryTable t;
    for (int i = 1; i <= kCount; ++i) t.At(i) = MakeEntry(i);
    t.SetCount(kCount);
    ShellSortEntries(t);
    DirectoryTable loaded;
    ParseDirectory(FormatDirectory(t), loaded);
    return loaded;
  }();
  return table;
}

// Each typed key searches from entry 1; a text found nowhere scans all 1000 entries, the worst case.
void BM_FindPerKeyNoMatch(benchmark::State& state) {
  const DirectoryTable& table = FullTable();
  const std::string typed(21, 'z');  // no entry holds a z
  const std::string text = typed.substr(0, static_cast<size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindText(table, 1, text));
}
BENCHMARK(BM_FindPerKeyNoMatch)->Arg(1)->Arg(5)->Arg(21)->Unit(benchmark::kMicrosecond);

// A text that only the last entry holds.
void BM_FindPerKeyLastEntry(benchmark::State& state) {
  DirectoryTable table = FullTable();
  table.At(kCount) = PadField("Zyxwvut", kNameWidth) + std::string(kEntryLength - kNameWidth, ' ');
  for (auto _ : state) benchmark::DoNotOptimize(FindText(table, 1, "zyxwvut"));
}
BENCHMARK(BM_FindPerKeyLastEntry)->Unit(benchmark::kMicrosecond);

void BM_SortReversed(benchmark::State& state) {
  DirectoryTable reversed = FullTable();
  std::reverse(reversed.slots.begin(), reversed.slots.begin() + kCount);
  DirectoryTable work;
  for (auto _ : state) {
    state.PauseTiming();
    work = reversed;
    state.ResumeTiming();
    ShellSortEntries(work);
    benchmark::ClobberMemory();
  }
  if (!EntriesInOrder(work)) state.SkipWithError("not sorted");
}
BENCHMARK(BM_SortReversed)->Unit(benchmark::kMillisecond);

void BM_SortPreCheckOnSorted(benchmark::State& state) {
  const DirectoryTable& table = FullTable();
  for (auto _ : state) benchmark::DoNotOptimize(EntriesInOrder(table));
}
BENCHMARK(BM_SortPreCheckOnSorted)->Unit(benchmark::kMicrosecond);

// The table's own size plus each entry's character buffer (capacity and its terminator); the
// allocator's real blocks are reported beside it.
void BM_TableMemory(benchmark::State& state) {
  const DirectoryTable& table = FullTable();
  size_t buffers = 0, blocks = 0;
  for (auto _ : state) {
    buffers = 0;
    blocks = 0;
    for (const PhoneEntry& e : table.slots) {
      buffers += e.capacity() + 1;
      blocks += malloc_usable_size(const_cast<char*>(e.data()));
    }
    benchmark::DoNotOptimize(buffers);
  }
  state.counters["sizeof_table_B"] = static_cast<double>(sizeof(DirectoryTable));
  state.counters["entry_buffers_B"] = static_cast<double>(buffers);
  state.counters["total_KB"] = static_cast<double>(sizeof(DirectoryTable) + buffers) / 1024.0;
  state.counters["total_with_malloc_blocks_KB"] =
      static_cast<double>(sizeof(DirectoryTable) + blocks) / 1024.0;
}
BENCHMARK(BM_TableMemory)->Iterations(1);

}  // namespace

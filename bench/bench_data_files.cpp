// Costs of the directory file on a full directory: parsing on load, and a save (format, the
// previous file kept as phonelis~, the atomic rewrite with its fsyncs).
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "directory/directory_file.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace {

DirectoryTable FullTable() {
  DirectoryTable t;
  for (int i = 1; i <= kMaxEntries; ++i)
    t.At(i) = PadField("Name " + std::to_string(i), kNameWidth) +
              PadField("1-800-555-" + std::to_string(1000 + i), kNumberWidth) +
              PadField("notes for entry " + std::to_string(i), kNotesWidth);
  t.SetCount(kMaxEntries);
  return t;
}

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "dolvane-bench-XXXXXX").string();
    if (mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  bool ok() const { return !path_.empty(); }

 private:
  std::string path_;
};

void BM_ParseDirectory1000(benchmark::State& state) {
  const std::string bytes = FormatDirectory(FullTable());
  DirectoryTable table;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ParseDirectory(bytes, table));
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ParseDirectory1000);

// The load as the program does it: read the file, then parse.
void BM_LoadDirectoryFile1000(benchmark::State& state) {
  ScratchDir dir;
  DiskFiles files;
  const std::string name = dir.File("phonelis");
  if (!dir.ok() || !files.WriteAtomic(name, FormatDirectory(FullTable()))) {
    state.SkipWithError("cannot prepare the file");
    return;
  }
  DirectoryTable table;
  for (auto _ : state) {
    const auto data = files.ReadAll(name);
    benchmark::DoNotOptimize(data && ParseDirectory(*data, table));
  }
}
BENCHMARK(BM_LoadDirectoryFile1000);

void BM_FormatDirectory1000(benchmark::State& state) {
  const DirectoryTable table = FullTable();
  for (auto _ : state) benchmark::DoNotOptimize(FormatDirectory(table));
}
BENCHMARK(BM_FormatDirectory1000);

// A save as the program makes it: the version check, phonelis~, the atomic rewrite.
void BM_SaveDirectory1000(benchmark::State& state) {
  ScratchDir dir;
  DiskFiles files;
  SystemClock clock;
  const std::string name = dir.File("phonelis");
  const DirectoryTable table = FullTable();
  std::optional<FileStamp> known;
  for (auto _ : state) {
    const PhonelisSave saved = SavePhonelis(files, clock, name, FormatDirectory(table), known);
    if (!saved.saved || !saved.keptChanged.empty() || !saved.backupFailure.empty()) {
      state.SkipWithError("the save failed");
      break;
    }
    known = saved.known;
  }
}
BENCHMARK(BM_SaveDirectory1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

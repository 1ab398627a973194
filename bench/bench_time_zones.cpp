// Costs of the time-zone readings: one zone's offset, and a page of the finder (13 cities, each
// measured against Eastern time) as it is drawn when a letter is typed and once a minute.
#include <cstdint>

#include <benchmark/benchmark.h>

#include "accessories/city_table.h"
#include "accessories/time_zones.h"
#include "platform/zone_db.h"

namespace {

constexpr std::int64_t kJan15Noon = 1736960400;

void BM_ZoneUtcOffset(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ZoneUtcOffset("America/Phoenix", kJan15Noon));
}
BENCHMARK(BM_ZoneUtcOffset);

// Alternating zones, as the finder's rows do: no reading can reuse the one before.
void BM_ZoneUtcOffsetAlternating(benchmark::State& state) {
  bool phoenix = false;
  for (auto _ : state) {
    phoenix = !phoenix;
    benchmark::DoNotOptimize(ZoneUtcOffset(phoenix ? "America/Phoenix" : "America/Chicago", kJan15Noon));
  }
}
BENCHMARK(BM_ZoneUtcOffsetAlternating);

void BM_FinderPage(benchmark::State& state) {
  const std::vector<std::size_t> page = FindCities("S");  // the western and eastern cities mixed
  for (auto _ : state)
    for (std::size_t i : page) benchmark::DoNotOptimize(ReadCity(kCities[i], kJan15Noon));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_FinderPage);

}  // namespace

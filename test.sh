#!/usr/bin/env bash
# Builds everything and runs every test: unit, scenario and end-to-end, clang-tidy over the
# sources, then the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# a short run of every fuzz target; beside these, the Debian package is built and checked by lintian.
#   ./test.sh           the whole run (what CI runs)
#   ./test.sh --quick   one build and its tests: no clang-tidy, no sanitizer tree, no fuzzing
#   ./test.sh --unit    the unit and scenario binary alone (seconds): no end-to-end scripts
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
quick=0
unit=0
case "${1:-}" in
  --quick) quick=1 ;;
  --unit) unit=1 ;;
  "") ;;
  *) echo "usage: $0 [--quick | --unit]" >&2; exit 2 ;;
esac
"$here/scripts/ensure-packages.sh" cmake make g++ libncurses-dev libgtest-dev libgmock-dev \
  libbenchmark-dev tmux ncal faketime iaxmodem less python3 util-linux clang clang-tidy \
  libphonenumber-dev tzdata lld abook khard python3-vobject radicale vdirsyncer mutt \
  nlohmann-json3-dev baresip desktop-file-utils locales dpkg-dev debhelper lintian
jobs="$(nproc)"

# The whole run builds the Debian package and checks it with lintian beside all its other steps,
# niced and on three cores (it takes what they leave: the end-to-end tests mostly wait; on every
# core it slowed the steps that compute), in a folder outside the tree; waited for at the end. In
# a session of its own, so that a failing step ends all of it.
package_pid=""
if [ "$quick" -eq 0 ] && [ "$unit" -eq 0 ]; then
  package_out="$(mktemp -d)"
  PACKAGE_JOBS=3 setsid -w nice -n 19 "$here/scripts/build-package.sh" "$package_out" >"$package_out/result" 2>&1 &
  package_pid=$!
  # Its folder (some 240 MB) goes at any exit; a failure of its own is in its result, shown below.
  trap 'kill -- -"$package_pid" 2>/dev/null || true; wait "$package_pid" 2>/dev/null || true; rm -rf "$package_out"' EXIT
fi

cmake -S "$here" -B "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLVANE_WERROR=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
if [ "$unit" -eq 1 ]; then
  # The one binary in as many shards as there are cores, each shard a process of its own.
  cmake --build "$here/build-test" -j"$jobs" --target dolvane_tests
  logs="$(mktemp -d)"
  pids=()
  for ((shard = 0; shard < jobs; shard++)); do
    (cd "$here/build-test" && GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
      ./dolvane_tests --gtest_brief=1 >"$logs/$shard.log" 2>&1) &
    pids+=("$!")
  done
  failed=0
  for shard in "${!pids[@]}"; do
    wait "${pids[$shard]}" || { failed=1; cat "$logs/$shard.log"; }
  done
  passed="$(awk '/^\[  PASSED  \]/ { n += $4 } END { print n + 0 }' "$logs"/*.log)"
  rm -rf "$logs"
  [ "$failed" -eq 0 ] || { echo "unit run FAILED"; exit 1; }
  echo "unit run passed: ${passed:-0} tests (the end-to-end scripts too: ./test.sh --quick)"
  exit 0
fi
cmake --build "$here/build-test" -j"$jobs"
ctest --test-dir "$here/build-test" --output-on-failure -j"$jobs"
if [ "$quick" -eq 1 ]; then
  echo "quick run passed (the whole run: ./test.sh)"
  exit 0
fi

# The sources against .clang-tidy; any finding fails the run.
run-clang-tidy -quiet -p "$here/build-test" -j "$jobs" -extra-arg=-Wno-unknown-warning-option \
  "$here/src/" >"$here/build-test/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$here/build-test/clang-tidy.log" | head -40
  echo "clang-tidy FAILED (whole log: build-test/clang-tidy.log)"
  exit 1
}
echo "clang-tidy: no findings"

# This tree also installs its help file under another data directory than share, as packagers may.
cmake -S "$here" -B "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DDOLVANE_SANITIZE=ON -DDOLVANE_WERROR=ON \
  -DCMAKE_INSTALL_DATADIR=share/packaged >/dev/null
cmake --build "$here/build-asan" -j"$jobs"
# GCC 12's LeakSanitizer can crash ("Tracer caught signal 11") reading the thread storage of
# libraries loaded with dlopen (the telephone-number module's: protobuf, ICU, abseil): thread
# storage is left out of its roots, which can only report more leaks, never hide one; what glibc
# keeps only there is named in tests/lsan.supp.
LSAN_OPTIONS=use_tls=0:print_suppressions=0:suppressions="$here/tests/lsan.supp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$here/build-asan" --output-on-failure -j"$jobs"

# A short fuzz of every libFuzzer target (longer by hand: FUZZ_SECONDS=600 ./test.sh), with the
# fuzzing runtime of whatever clang is installed.
"$here/scripts/ensure-fuzzer.sh"
fuzz_seconds="${FUZZ_SECONDS:-15}"
CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDOLVANE_FUZZ=ON -DDOLVANE_SANITIZE=ON -DDOLVANE_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build-fuzz" -j"$jobs"
# The targets side by side, each on a core of its own.
fuzz_one() {
  local target="$1" name corpus
  name="$(basename "$target")"
  corpus="$(mktemp -d)"
  [ -d "$here/tests/fuzz/corpus/$name" ] && cp -r "$here/tests/fuzz/corpus/$name/." "$corpus/"
  if (cd "$corpus" && "$target" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" >"$corpus.log" 2>&1); then
    echo "fuzz $name: $(grep -m1 stat::number_of_executed_units "$corpus.log" | awk '{print $2}') runs, no failure"
  else
    echo "fuzz $name FAILED:"; tail -40 "$corpus.log"; rm -rf "$corpus" "$corpus.log"; return 1
  fi
  rm -rf "$corpus" "$corpus.log"
}
rm -f "$here"/build-fuzz/fuzz_*.result
fuzz_pids=()
for target in "$here"/build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  fuzz_one "$target" >"$here/build-fuzz/$(basename "$target").result" 2>&1 &
  fuzz_pids+=("$!")
done
fuzz_fail=0
for pid in "${fuzz_pids[@]}"; do wait "$pid" || fuzz_fail=1; done
cat "$here"/build-fuzz/fuzz_*.result
[ "$fuzz_fail" -eq 0 ] || exit 1
package_status=0
waited=$SECONDS
wait "$package_pid" || package_status=$?
cat "$package_out/result"
echo "(waited $((SECONDS - waited)) s for the package at the end)"
[ "$package_status" -eq 0 ] || exit 1
echo "all tests passed"

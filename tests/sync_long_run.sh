#!/usr/bin/env bash
# The long random sync run, outside the suite: SEEDS runs of ROUNDS rounds each (default 4 x 250),
# side by side, each with a seed of its own that it prints (a failing one replays with
#   python3 tests/e2e/sync_random.py BUILD/dlv13 --rounds ROUNDS --seed SEED).
#   tests/sync_long_run.sh BUILD_DIR [ROUNDS] [SEEDS]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${1:?usage: sync_long_run.sh BUILD_DIR [ROUNDS] [SEEDS]}"
rounds="${2:-250}"
seeds="${3:-4}"
pids=()
logs="$(mktemp -d)"
for ((i = 0; i < seeds; i++)); do
  seed=$(( (RANDOM << 15 | RANDOM) ))
  /usr/bin/python3 "$here/e2e/sync_random.py" "$build/dlv13" --rounds "$rounds" --seed "$seed" >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
fail=0
for ((i = 0; i < seeds; i++)); do
  wait "${pids[$i]}" || fail=1
  tail -1 "$logs/$i.log"
  grep -q '^FAIL' "$logs/$i.log" && cat "$logs/$i.log"
done
rm -rf "$logs"
exit "$fail"

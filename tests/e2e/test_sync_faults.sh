#!/usr/bin/env bash
# The fault run's kills during dlv13 --sync (tests/fault_sync.py; also a phase of
# tests/fault_run.py): after each kill phonelis, the sync state and every card are whole, and the
# next sync leaves both sides as a sync that was never killed. 200 kills; 50 under the sanitizers,
# whose program is some ten times slower.
set -euo pipefail
dlv="${1:?usage: test_sync_faults.sh DLV13}"
kills="${SYNC_KILLS:-200}"
if grep -q -a __asan_init "$dlv"; then kills="${SYNC_KILLS:-50}"; fi
exec python3 "$(dirname "${BASH_SOURCE[0]}")/../fault_sync.py" "$(cd "$(dirname "$dlv")" && pwd)" --kills "$kills"

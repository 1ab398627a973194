#!/usr/bin/env bash
# A seeded random run of two machines and a phone around one Radicale collection, 30 rounds
# (sync_random.py says what each round does and checks); 12 under the sanitizers, whose program is
# some ten times slower. SYNC_SEED=N replays another seed; the long run is tests/sync_long_run.sh.
set -euo pipefail
dlv="${1:?usage: test_sync_random.sh DLV13}"
rounds="${SYNC_ROUNDS:-30}"
if grep -q -a __asan_init "$dlv"; then rounds="${SYNC_ROUNDS:-12}"; fi
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/sync_random.py" "$dlv" --rounds "$rounds" --seed "${SYNC_SEED:-20}"

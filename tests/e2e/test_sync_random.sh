#!/usr/bin/env bash
# A seeded random run of two machines and a phone around one Radicale collection, 30 rounds
# (sync_random.py says what each round does and checks). SYNC_SEED=N replays another seed; the
# long run is tests/sync_long_run.sh.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/sync_random.py" "${1:?usage: test_sync_random.sh DLV13}" \
  --rounds "${SYNC_ROUNDS:-30}" --seed "${SYNC_SEED:-20}"

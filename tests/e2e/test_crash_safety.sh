#!/usr/bin/env bash
# The crash-safety and fault run of tests/fault_run.py, short: SIGKILLs at random moments while the
# program saves phonelis and confdat.dat over and over, in a plain directory, on a full disk, under
# a file-size limit, in a read-only directory, among planted links, with a write-only or huge
# phonelis; then dlv13 --import, --export vdir and --sync killed as they write. Every file stays
# one whole version and no temporary file piles up. For a longer run:
# python3 tests/fault_run.py build-test --kills 5000
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "$(dirname "$1")" && pwd)"
[ -x "$build/dolvane_save_stress" ] || { echo "no $build/dolvane_save_stress"; exit 1; }
# Under the sanitizers every start is several times slower: fewer kills there, whose point is what
# the sanitizers catch; the plain tree makes the full count.
kills=220 sync_kills=200
grep -q '^DOLVANE_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null && kills=80 sync_kills=60
exec python3 "$here/../fault_run.py" "$build" --kills "${CRASH_KILLS:-$kills}" --sync-kills "$sync_kills"

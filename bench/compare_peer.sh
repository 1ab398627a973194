#!/usr/bin/env bash
# Figures of the built program side by side with abook, Debian's ncurses address book, both run
# the same way: an 80x25 pseudo-terminal, TERM=xterm-256color, LANG=C.UTF-8, an empty HOME, 1000
# entries each. Builds nothing: bench/compare_peer.sh path/to/dlv13 [RUNS]
set -euo pipefail
dlv="${1:?usage: compare_peer.sh DLV13 [RUNS]}"
runs="${2:-5}"
[[ -x "$dlv" ]] || { echo "no program at $dlv" >&2; exit 1; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive whole number" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dlv="$(cd "$(dirname "$dlv")" && pwd)/$(basename "$dlv")"
[[ -f "$here/pty_driver.py" ]] || { echo "bench/pty_driver.py is missing" >&2; exit 1; }
command -v python3 >/dev/null || "$here/../scripts/ensure-packages.sh" python3
command -v abook >/dev/null || "$here/../scripts/ensure-packages.sh" abook
abook="$(command -v abook)" || { echo "abook is not on PATH" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-peer.XXXXXX")"
trap 'rm -rf "$work"' EXIT

version="$(dpkg-query -W -f='${Version}' abook 2>/dev/null || echo unknown)"
echo "dlv13 and abook $version on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(uname -sr)," \
  "80x25, TERM=xterm-256color, $runs start-ups each"
python3 "$here/peer_driver.py" "$dlv" "$abook" "$work" "$runs"

#!/usr/bin/env bash
# dlv13 and abook (Debian's ncurses address book) side by side, each run the same way: an 80x25
# pseudo-terminal, TERM=xterm-256color, LANG=C.UTF-8, an empty HOME, 1000 entries. Prints the
# figures as a Markdown table with the ratio of each and its goal, then every run behind the
# medians. Builds nothing: bench/compare_peer.sh path/to/dlv13 [RUNS]   (RUNS >= 10, default 10)
set -euo pipefail
dlv="${1:?usage: compare_peer.sh DLV13 [RUNS]}"
runs="${2:-10}"
[[ -x "$dlv" ]] || { echo "no program at $dlv" >&2; exit 1; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive whole number" >&2; exit 1; }
((runs >= 10)) || echo "note: medians over fewer than 10 runs" >&2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dlv="$(cd "$(dirname "$dlv")" && pwd)/$(basename "$dlv")"
[[ -f "$here/pty_driver.py" ]] || { echo "bench/pty_driver.py is missing" >&2; exit 1; }
# Debian's python3 with its terminal emulator package, which reads the screens back.
"$here/../scripts/ensure-packages.sh" python3 python3-pyte abook
py=/usr/bin/python3
abook="$(command -v abook)" || { echo "abook is not on PATH" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-peer.XXXXXX")"
trap 'rm -rf "$work"' EXIT

version="$(dpkg-query -W -f='${Version}' abook 2>/dev/null || echo unknown)"
echo "dlv13 and abook $version on $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(uname -sr)," \
  "80x25, TERM=xterm-256color, LANG=C.UTF-8, 1000 entries, $runs runs each"
echo
"$py" "$here/peer_driver.py" "$dlv" "$abook" "$work" "$runs"

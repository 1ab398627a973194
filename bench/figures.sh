#!/usr/bin/env bash
# Figures of the built program on a pseudo-terminal: time to the title screen, bytes written for
# one Down and one PgDn on a directory of 1000 entries, idle CPU with the directory screen up, peak
# memory. Builds nothing: bench/figures.sh path/to/dlv13 [runs]
set -euo pipefail
dlv="${1:?usage: figures.sh DLV13 [RUNS]}"
runs="${2:-7}"
[[ -x "$dlv" ]] || { echo "no program at $dlv" >&2; exit 1; }
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# Debian's python3 with its terminal emulator package, which reads the title screen back.
"$here/../scripts/ensure-packages.sh" python3 python3-pyte
py=/usr/bin/python3
dlv="$(cd "$(dirname "$dlv")" && pwd)/$(basename "$dlv")"
work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-figures.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# A full directory: the count line, then 1000 lines of 89 characters (21 + 30 + 38), CR LF.
mkdir -p "$work/full" "$work/first"
{
  printf '1000\r\n'
  for ((i = 1; i <= 1000; i++)); do
    printf '%-21.21s%-30.30s%-38.38s\r\n' "Person $i" "555-$(printf '%04d' "$i")" "Notes for entry $i"
  done
} >"$work/full/phonelis"
cp "$work/full/phonelis" "$work/first/phonelis"

echo "dlv13 figures ($(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, TERM=xterm-256color, 80x25)"
"$py" "$here/pty_driver.py" startup "$dlv" "$work/first" "$runs"
"$py" "$here/pty_driver.py" session "$dlv" "$work/full"
cmp -s "$work/full/phonelis" "$work/first/phonelis" || { echo "the directory file changed" >&2; exit 1; }

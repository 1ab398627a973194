#!/usr/bin/env bash
# The interchange commands of dlv13 beside their peers, each figure of issue 23's table run the
# same way for both, alternately, RUNS times each (at least 10): --import of vCards and CSV beside
# abook --convert (and a C read loop), --export vcard beside abook's vCard export with the cost of
# libphonenumber alone, --lookup beside --query, --export vdir beside a loop of written and flushed
# files with one folder fsync, and standard error of a large import. Prints a Markdown table with
# the medians, ratios and goals, then every run. Builds nothing but three small C helpers:
#   bench/commands_peer.sh path/to/dlv13 [RUNS]     (a Release build: cmake -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail
dlv="${1:?usage: commands_peer.sh DLV13 [RUNS]}"
runs="${2:-10}"
[[ -x "$dlv" ]] || { echo "no program at $dlv" >&2; exit 1; }
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive whole number" >&2; exit 1; }
((runs >= 10)) || echo "note: medians over fewer than 10 runs" >&2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dlv="$(cd "$(dirname "$dlv")" && pwd)/$(basename "$dlv")"
"$here/../scripts/ensure-packages.sh" python3 abook strace gcc
abook="$(command -v abook)" || { echo "abook is not on PATH" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-commands.XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tools"
for tool in readloop vdirloop measure; do gcc -O2 -o "$work/tools/$tool" "$here/tools/$tool.c"; done
gcc -O2 -I "$here/../src" -o "$work/tools/phonecost" "$here/tools/phonecost.c" -ldl

version="$(dpkg-query -W -f='${Version}' abook 2>/dev/null || echo unknown)"
echo "dlv13 $("$dlv" --version 2>/dev/null | head -n 1) and abook $version on $(date -u +%Y-%m-%dT%H:%MZ)," \
  "$(nproc) cores, $(uname -sr), $runs runs each, medians"
echo
/usr/bin/python3 "$here/commands_driver.py" "$dlv" "$abook" "$work" "$runs" "$work/tools"

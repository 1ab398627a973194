#!/usr/bin/env bash
# Kills the program with SIGKILL at random moments while it saves phonelis and confdat.dat over and
# over, and checks after every kill that each file is one whole version: never empty, cut or mixed.
set -euo pipefail
dlv13="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
stress="$(dirname "$dlv13")/dolvane_save_stress"
[ -x "$stress" ] || { echo "no $stress"; exit 1; }
kills="${CRASH_KILLS:-220}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - <<'PY'
# 999 entries: a save holds either these (version A) or one blank entry more at the top (version B).
entries = [("Name %04d" % i).ljust(21) + ("555-%04d" % i).ljust(30) + ("note %d" % i).ljust(38)
           for i in range(999)]
a = "999\r\n" + "".join(e + "\r\n" for e in entries)
b = "1000\r\n" + " " * 89 + "\r\n" + "".join(e + "\r\n" for e in entries)
open("phonelis", "w", newline="").write(a)
open("version-a", "w", newline="").write(a)
open("version-b", "w", newline="").write(b)
PY

valid_config() {
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
# Three CR runs, the last ended by CR LF; 12 zones of 14 characters, then the two texts.
ok = re.fullmatch(rb"( -?\d+ +){12}[^\r]*\r {14}[^\r]*\r {14}( -?\d+ +){2} \d+ \r\n", data)
sys.exit(0 if ok else 1)
PY
}

seen_b=0
seen_config=0
for ((i = 1; i <= kills; i++)); do
  "$stress" >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 60 + 5))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if cmp -s phonelis version-a; then :
  elif cmp -s phonelis version-b; then seen_b=$((seen_b + 1))
  else
    echo "kill $i: phonelis is neither whole version ($(stat -c %s phonelis) bytes)"; exit 1
  fi
  if [ -e confdat.dat ]; then
    seen_config=$((seen_config + 1))
    valid_config confdat.dat || { echo "kill $i: confdat.dat is damaged"; od -c confdat.dat | head; exit 1; }
  fi
  rm -f .phonelis.* .confdat.dat.*  # temporary files a kill left behind
done
echo "$kills kills: phonelis whole every time (the longer version $seen_b times), confdat.dat whole $seen_config times"
[ "$seen_b" -gt 0 ] || { echo "no kill fell after a save: the test proved nothing"; exit 1; }

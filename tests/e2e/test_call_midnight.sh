#!/usr/bin/env bash
# A call dialled just before midnight (the clock moved with faketime), watched through the real
# terminal and serial layers against the modem simulator: the Dialing screen and the clock line count
# on past 00:00:00, the automatic hang-up still comes after its wait, and the call log's duration is
# the time across midnight.
set -euo pipefail
dlv13="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sim="$here/modem_sim.py"
command -v faketime >/dev/null 2>&1 || { echo "faketime is not installed (./test.sh installs it)"; exit 1; }
work="$(mktemp -d)"
sock="$work/tmux.sock"
sim_pid=""
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

printf '1\r\n%-21s%-30s%-38s\r\n' "Night Owl" "555-2359" "late" > phonelis
# The defaults, but a 20-second wait before the automatic hang-up and no pauses between commands.
python3 - <<'PY'
def num(v):
    s = " %d " % v
    return s + " " * (14 - len(s) % 14)
ints = [14, 0, 15, 1, 15, 0, 11, 0, 2, 1, 1, 20]
data = "".join(num(v) for v in ints) + "none\r" + " " * 14 + "none\r" + " " * 14
data += num(0) + num(3) + " 2400 \r\n"
open("confdat.dat", "w", newline="").write(data)
PY

python3 "$sim" "$work/pty" --log "$work/modem.log" --no-echo &
sim_pid=$!
for _ in $(seq 1 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
[ -s "$work/pty" ] || { echo "the modem simulator did not start"; exit 1; }
device="$(head -n1 "$work/pty")"

screen() { tmux -S "$sock" capture-pane -p -t e2e; }
fail() { echo "$1"; echo "--- screen:"; screen || true; cat "$work/stderr" 2>/dev/null || true; exit 1; }
wait_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if screen | grep -Eq "$1"; then return 0; fi
    [ -e "$work/exit" ] && break
    sleep 0.2
  done
  fail "timed out waiting for: $1"
}
keys() { tmux -S "$sock" send-keys -t e2e "$@"; }
seconds() { IFS=: read -r h m s <<<"$1"; echo $((10#$h * 3600 + 10#$m * 60 + 10#$s)); }

# faketime preloads its library: a sanitizer runtime must not insist on being first.
asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
tmux -S "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "cd '$work' && ASAN_OPTIONS='$asan' DOLVANE_COM2='$device' TERM=xterm-256color \
   faketime '2026-12-31 23:59:38' '$dlv13' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60"

wait_for 'PRESS [B-Z] TO CONTINUE' 30
letter="$(screen | sed -nE 's/.*PRESS ([B-Z]) TO CONTINUE.*/\1/p' | head -n1)"
keys "$letter"
wait_for 'Dolvane V1\.3' 15
keys Enter
wait_for 'Ready to Dial: Night Owl' 10
wait_for 'Current Time: +23:59:[0-5][0-9]' 3
keys Enter
wait_for 'Now Dialing: Night Owl' 5

# Past midnight, the elapsed time on the Dialing screen is the time since the dial, not negative.
wait_for 'At: 00:00:0[3-9]' 25
capture="$(screen)"
at="$(sed -nE 's/.*At: ([0-9:]{8}).*/\1/p' <<<"$capture" | head -n1)"
elapsed="$(sed -nE 's/.*Elapsed: ([0-9:]{8}).*/\1/p' <<<"$capture" | head -n1)"
[ -n "$at" ] && [ -n "$elapsed" ] || fail "no time on the Dialing screen"
e="$(seconds "$elapsed")"
a="$(seconds "$at")"
((e > a && e <= a + 25)) || fail "at $at the elapsed time read $elapsed"
grep -Eq 'Elapsed Time: +00:00:[0-9]{2}' <<<"$capture" || fail "the clock line does not count the call"

# The automatic hang-up comes 20 seconds after the dial, also across midnight.
wait_for 'Dolvane V1\.3' 5
deadline=$((SECONDS + 25))
while screen | grep -q 'Now Dialing' && ((SECONDS < deadline)); do sleep 0.2; done
screen | grep -q 'Now Dialing' && fail "no automatic hang-up after midnight"
screen | grep -Eq 'Elapsed Time: +00:00:(2[0-9]|3[0-9])' || fail "the clock line lost the call's time"

keys F10
sleep 1.5
python3 - <<'PY' || fail "the log line does not hold the time across midnight"
import re
line = open("diallog.log", "rb").read().split(b"\r\n")[2]
m = re.fullmatch(rb"Night Owl {12}   #555-2359 {9}   (\d\d-\d\d-\d{4})    (\d\d:\d\d:\d\d)    (\d\d:\d\d:\d\d)", line)
assert m, line
assert m.group(1) == b"12-31-2026", m.group(1)
assert m.group(2).startswith(b"23:59:"), m.group(2)
h, mi, s = (int(x) for x in m.group(3).split(b":"))
assert h == 0 and mi == 0 and 20 <= s <= 40, m.group(3)
PY

keys Escape
deadline=$((SECONDS + 15))
while [ ! -e "$work/exit" ] && ((SECONDS < deadline)); do sleep 0.2; done
[ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "the program did not end with status 0"
echo "a call across midnight: elapsed time, automatic hang-up and the log's duration all counted on"

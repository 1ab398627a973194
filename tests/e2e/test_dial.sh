#!/usr/bin/env bash
# A call through the real terminal and serial layers, the modem simulator standing in for the
# modem on a pseudo-terminal: the set-up at start, a dial with the modem's reply on the Dialing
# screen, the hang-up, F10 completing the call log, V showing diallog.log, and the reset at exit.
# Also measures the CPU the program uses while it watches an open dial.
set -euo pipefail
dlv13="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sim="$here/modem_sim.py"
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

printf '1\r\n%-21s%-30s%-38s\r\n' "Ann Smith" "555-0100" "dentist" > phonelis
# The modem's sequences byte for byte: caller ID (its own test) off, the port closed between calls.
echo "callerid = none" > dolvane.conf
# The defaults, but a 30-second wait before the automatic hang-up and a speed of 2400.
python3 - <<'PY'
def num(v):
    s = " %d " % v
    return s + " " * (14 - len(s) % 14)
ints = [14, 0, 15, 1, 15, 0, 11, 0, 2, 1, 1, 30]
data = "".join(num(v) for v in ints) + "none\r" + " " * 14 + "none\r" + " " * 14
data += num(10) + num(3) + " 2400 \r\n"
open("confdat.dat", "w", newline="").write(data)
PY

# The viewer: shows the file it is given, keeps a copy, and waits for Enter.
cat > viewer.sh <<VIEW
#!/bin/sh
cp "\$1" "$work/viewed"
cat "\$1"
echo "END OF LOG"
read answer
VIEW
chmod +x viewer.sh

python3 "$sim" "$work/pty" --log "$work/modem.log" --no-echo --dial-reply "CONNECT 2400" \
  --dial-delay 1 &
sim_pid=$!
for _ in $(seq 1 50); do [ -s "$work/pty" ] && break; sleep 0.1; done
[ -s "$work/pty" ] || { echo "the modem simulator did not start"; exit 1; }
device="$(head -n1 "$work/pty")"

screen() { tmux -S "$sock" capture-pane -p -t e2e; }
fail() {
  echo "$1"; echo "--- screen:"; screen || true
  echo "--- stderr:"; cat "$work/stderr" 2>/dev/null || true
  echo "--- modem sessions:"; python3 "$sim" sessions "$work/modem.log" || true
  exit 1
}
# Waits up to $2 seconds for the screen to show $1 (an extended regular expression).
wait_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if screen | grep -Eq "$1"; then return 0; fi
    if [ -e "$work/exit" ]; then break; fi
    sleep 0.2
  done
  fail "timed out waiting for: $1"
}
keys() { tmux -S "$sock" send-keys -t e2e "$@"; }
# Waits up to $2 seconds for the screen to stop showing $1.
wait_gone() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if ! screen | grep -Eq "$1"; then return 0; fi
    sleep 0.2
  done
  fail "timed out waiting for this to go: $1"
}
sessions() { python3 "$sim" sessions "$work/modem.log"; }
# Waits up to $3 seconds for the modem's conversation number $1 to be $2 (a bytes literal).
wait_session() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    [ "$(sessions | sed -n "$1p")" = "$2" ] && return 0
    sleep 0.2
  done
  fail "conversation $1 with the modem was $(sessions | sed -n "$1p"), not $2"
}

tmux -S "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "cd '$work' && DOLVANE_COM2='$device' DOLVANE_VIEWER='$work/viewer.sh' TERM=xterm-256color \
   bash -c 'echo \$\$ > \"$work/pid\"; exec \"$dlv13\"' 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60"


wait_for 'PRESS [B-Z] TO CONTINUE' 30
letter="$(screen | sed -nE 's/.*PRESS ([B-Z]) TO CONTINUE.*/\1/p' | head -n1)"
keys "$letter"
wait_for 'Dolvane V1\.3' 15
wait_gone 'Setting Up The Modem' 15
screen | grep -q 'Not Responding' && fail "the modem was not found"
wait_session 1 "b'ATM1L3\\r\\r\\x1b\\r'" 5

keys Enter
wait_for 'Ready to Dial: Ann Smith' 5
wait_for 'At: 555-0100' 2
keys Enter
wait_for 'Now Dialing: Ann Smith' 5
wait_for 'CONNECT 2400' 10
wait_for 'Elapsed: 00:00:0[1-9]' 5

# CPU while the dial is watched: utime + stime of the program over five seconds.
pid="$(cat "$work/pid")"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz="$(getconf CLK_TCK)"
before="$(ticks)"
sleep 5
after="$(ticks)"
cpu="$(awk -v d="$((after - before))" -v hz="$hz" 'BEGIN {printf "%.2f", d * 100 / (5 * hz)}')"
echo "CPU while watching an open dial: $cpu% of one core"
awk -v c="$cpu" 'BEGIN {exit !(c < 3.0)}' || fail "the open dial used $cpu% of a core"
screen | grep -q 'Now Dialing' || fail "the dial ended before its 30 seconds"

keys q
wait_gone 'Now Dialing' 10
wait_for 'Elapsed Time: +00:00:[0-9][0-9]' 5
screen | grep -q 'H - Force Modem Hangup' || fail "no hang-up reminder on the clock line"
wait_session 2 "b'ATDT555-0100$(printf '%22s' '')\\r\\x1b\\r'" 10

keys F10
sleep 1.5
screen | grep -q 'Elapsed Time' && fail "F10 left the call timer on"

keys v
wait_for 'END OF LOG' 10
screen | grep -Eq 'NAME +NUMBER +DATE +TIME +ELAPSED' || fail "the viewer did not show the header"
screen | grep -Eq 'Ann Smith +#555-0100 +[0-9]{2}-[0-9]{2}-[0-9]{4} +[0-9:]{8} +00:00:[0-9]{2}' ||
  fail "the viewer did not show the call"
keys Enter
wait_for 'Dolvane V1\.3' 10
cmp -s viewed diallog.log || fail "the viewer was not given diallog.log"

python3 - <<'PY' || fail "diallog.log is not in its format"
import re, sys
data = open("diallog.log", "rb").read()
lines = data.split(b"\r\n")
assert lines[0] == b"        NAME                 NUMBER             DATE         TIME      ELAPSED", lines[0]
assert lines[1] == b"-" * 79
call = lines[2]
assert len(call) == 79, call
assert call[:25] == b"Ann Smith" + b" " * 12 + b"   #", call
assert call[25:42] == b"555-0100".ljust(17)
assert re.fullmatch(rb"   \d\d-\d\d-\d{4}    \d\d:\d\d:\d\d    \d\d:\d\d:\d\d", call[42:])
assert lines[3:] == [b""], lines[3:]
PY

keys Escape
deadline=$((SECONDS + 15))
while [ ! -e "$work/exit" ] && ((SECONDS < deadline)); do sleep 0.2; done
[ -e "$work/exit" ] || fail "the program did not end after Esc"
[ "$(cat "$work/exit")" = 0 ] || fail "exit status $(cat "$work/exit")"
wait_session 3 "b'\\x1b\\r'" 5
echo "set-up, dial, reply, hang-up, call log, viewer and exit reset all seen"

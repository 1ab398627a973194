#!/usr/bin/env bash
# Signals from outside on a real terminal: every signal whose default ends the process leaves the
# terminal as it was (modes, normal screen, cursor); SIGTERM, SIGHUP and SIGINT take the exit path
# (status 0); SIGXFSZ is ignored, and a file-size limit hit during a save is a disk error; SIGINT
# is ignored while a pager or shell has the terminal, also when a Ctrl-C byte arrives just as the
# terminal turns cooked around it.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_signals.sh DLV13}"
ulimit -c 0  # the core-dumping signals below are meant to end the program, not to fill the disk

e2e_phonelis "$E2E_DATA/phonelis" "Abernathy, Clara" "555-0142" "Dentist"

# The program ends by the signal itself, after putting the terminal back.
for sig in USR1 USR2 ALRM VTALRM PROF XCPU QUIT ABRT TRAP SYS STKFLT PWR IO BUS FPE ILL SEGV \
           RTMIN RTMIN+1 RTMAX-1 RTMAX; do
  e2e_start -- /N
  e2e_wait_text "Version 1.3"
  kill -s "$sig" "$(e2e_pid)"
  status="$(e2e_wait_exit)"
  [[ "$status" == "$((128 + $(kill -l "$sig")))" ]] || e2e_fail "SIG$sig: exit status $status"
  e2e_check_restored
done

# The exit path: status 0 and the terminal as it was.
for sig in TERM HUP INT; do
  e2e_start -- /N
  e2e_wait_text "Version 1.3"
  kill -s "$sig" "$(e2e_pid)"
  status="$(e2e_wait_exit)"
  [[ "$status" == "0" ]] || e2e_fail "SIG$sig: exit status $status, not the exit path"
  e2e_check_restored
done

# SIGXFSZ sent from outside changes nothing.
e2e_start -- /N
e2e_wait_text "Version 1.3"
kill -s XFSZ "$(e2e_pid)"
sleep 0.5
[[ ! -f "$E2E_WORK/status" ]] || e2e_fail "SIGXFSZ ended the program with status $(cat "$E2E_WORK/status")"
kill -s TERM "$(e2e_pid)"
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "no orderly exit after SIGXFSZ"
e2e_check_restored

# A file-size limit below the directory file's size: the save fails as on a full disk, the file
# keeps its old contents, and the reason is given on standard error at the exit.
python3 - "$E2E_DATA/phonelis" <<'PY'
import sys
entries = [("Name %04d" % i).ljust(21) + ("555-%04d" % i).ljust(30) + "note".ljust(38) for i in range(900)]
open(sys.argv[1], "w", newline="").write("900\r\n" + "".join(e + "\r\n" for e in entries))
PY
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.before"
E2E_PRELUDE='ulimit -f 40' e2e_start -- /N
e2e_past_title
e2e_wait_text "Name 0000"
e2e_keys IC
sleep 0.3
e2e_keys Escape Escape Escape
e2e_wait_text "There Has Been A Disk Error!"
e2e_wait_gone "There Has Been A Disk Error!"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "the file-size limit ended the program"
e2e_check_restored
grep -qxF "dlv13: cannot save $E2E_DATA/phonelis: File too large" "$E2E_WORK/stderr" ||
  e2e_fail "no reason on standard error"
cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.before" || e2e_fail "phonelis changed"
[[ -z "$(find "$E2E_DATA" -name '.phonelis*')" ]] || e2e_fail "a temporary file was left behind"
e2e_phonelis "$E2E_DATA/phonelis" "Abernathy, Clara" "555-0142" "Dentist"

# SIGINT while the pager runs: ignored; the program carries on when the pager ends.
: >"$E2E_DATA/diallog.log"
cat >"$E2E_WORK/pager" <<EOF
#!/bin/sh
echo pager-running
while [ ! -e "$E2E_WORK/pager.done" ]; do sleep 0.05; done
EOF
chmod +x "$E2E_WORK/pager"
e2e_start DOLVANE_VIEWER="$E2E_WORK/pager" -- /N
e2e_past_title
e2e_type v
e2e_wait_text "pager-running"
kill -s INT "$(e2e_pid)"
e2e_keys C-c
sleep 0.3
touch "$E2E_WORK/pager.done"
e2e_wait_text " Dolvane V1.3 "
[[ ! -f "$E2E_WORK/status" ]] || e2e_fail "SIGINT during the pager ended the program"

# Ctrl-C typed again and again while the pager is started and ended over and over: some land
# while the terminal is cooked around it, and none may end the program. The keys are put into the
# terminal's input (TIOCSTI) by a process on the program's processor, so that they arrive at any
# point of its work, not only between tmux's key deliveries.
printf '#!/bin/sh\nexit 0\n' >"$E2E_WORK/quick-pager"
chmod +x "$E2E_WORK/quick-pager"
cpu="$(($(nproc) - 1))"
pin=()
command -v taskset >/dev/null && pin=(taskset -c "$cpu")
E2E_PRELUDE="${pin[*]:+taskset -pc $cpu \$\$ >/dev/null}" \
  e2e_start DOLVANE_VIEWER="$E2E_WORK/quick-pager" -- /N
e2e_past_title
pid="$(e2e_pid)"
tty="$(e2e_tmux display -p -t e2e '#{pane_tty}')"
cat >"$E2E_WORK/flood.py" <<'PY'
import fcntl, os, sys, termios, time
tty, pid, stop = sys.argv[1], int(sys.argv[2]), sys.argv[3]
fd = os.open(tty, os.O_RDWR | os.O_NOCTTY)
sent = 0
try:
    while not os.path.exists(stop):
        os.kill(pid, 0)  # ends with the program
        fcntl.ioctl(fd, termios.TIOCSTI, b"\x03")
        sent += 1
        time.sleep(0.0003)
except ProcessLookupError:
    pass
except OSError as e:
    if sent == 0:
        print("no TIOCSTI:", e)
        sys.exit(0)
print(sent, "sent")
PY
"${pin[@]}" python3 "$E2E_WORK/flood.py" "$tty" "$pid" "$E2E_WORK/flood.stop" >"$E2E_WORK/flood.out" 2>&1 &
flood=$!
rounds="${E2E_CTRL_C_ROUNDS:-200}"
for ((i = 1; i <= rounds; i++)); do
  kill -0 "$pid" 2>/dev/null || break
  e2e_keys v
  sleep 0.01
done
touch "$E2E_WORK/flood.stop"
wait "$flood" || true
if grep -q "no TIOCSTI" "$E2E_WORK/flood.out"; then
  echo "note: no Ctrl-C flood ($(cat "$E2E_WORK/flood.out"))"
else
  kill -0 "$pid" 2>/dev/null ||
    e2e_fail "a Ctrl-C around the pager ended the program in round $i of $rounds ($(cat "$E2E_WORK/flood.out"))"
fi
# The Ctrl-C bytes that came in raw are keys that do nothing; once they are read, Esc leaves.
e2e_settle
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "no orderly exit after the Ctrl-C rounds"
e2e_check_restored
echo "PASS: signals restore the terminal; TERM, HUP and INT take the exit path; XFSZ is a disk error; Ctrl-C belongs to the pager"

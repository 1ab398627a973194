#!/usr/bin/env bash
# The modem conversation end to end: dlv13 on a real pseudo-terminal port (DOLVANE_COM2) with the
# simulated modem on the far side. Checks the bytes of the set-up, two dials, the forced hang-up
# and the exit as the modem received them, the replies on the Dialing screen, the port lock while
# a call is up, and the not-responding recovery when another program holds the port.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_modem_sim.sh DLV13}"

e2e_modem_sim --dial-reply "NO CARRIER"
sim_log="$E2E_MODEM_LOG"
device="$E2E_MODEM"
lock="/var/lock/LCK..$(sed 's|^/dev/||; s|/|_|g' <<<"$device")"

# confdat.dat: COM2, no call log, tone, a 2-second hang-up wait, no prefix, "ATS7=45" as the set-up,
# no command delay, speaker volume 2, 2400 bps.
{
  for v in 14 0 15 1 15 0 11 0 2 2 1 2; do printf '%-14s' " $v "; done
  printf 'none\r%14sATS7=45\r%14s' "" ""
  for v in 0 2; do printf '%-14s' " $v "; done
  printf ' 2400 \r\n'
} >"$E2E_DATA/confdat.dat"
# The second number is right-aligned in its field: the dialer skips leading blanks, so its dial
# line is short enough for the whole reply to fit in the 26 characters shown.
e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist" \
  "Brightwater Plumbing" "$(printf '%30s' 5550199)" "Right-aligned number"

sessions() { python3 "$here/modem_sim.py" sessions "$sim_log"; }
expect_sessions() {  # the byte strings of the line's openings so far, as Python literals
  local want="$1" got deadline=$(($(date +%s) + 10))
  while :; do
    got="$(sessions)"
    [[ "$got" == "$want" ]] && return 0
    (($(date +%s) < deadline)) || e2e_fail "modem received"$'\n'"$got"$'\n'"expected"$'\n'"$want"
    sleep 0.1
  done
}

# The sequences byte for byte: caller ID (its own test) off, the port closed between calls.
echo "callerid = none" >"$E2E_DATA/dolvane.conf"
e2e_start "DOLVANE_COM2=$device" --
e2e_past_title
# The set-up at start-up: speaker, set-up line, escape line, then the port is closed (hung up).
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'"
grep -q ' HUP$' "$sim_log" || e2e_fail "the port was not closed after the set-up"
[[ ! -e "$lock" ]] || e2e_fail "lock file $lock left behind after the set-up"

# Dial the first entry; the echo comes back and is shown, the wait of 2 s hangs up by itself.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_on_screen "555-0142" || e2e_fail "the number is not on the Ready screen"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
e2e_wait_text "ATDT555-0142"
modem_row="$(e2e_screen | grep -n 'Modem Says:' | cut -d: -f1)"
[[ -n "$modem_row" ]] || e2e_fail "no 'Modem Says:' line"
e2e_row "$modem_row" | grep -qF "Modem Says: ATDT555-0142" || e2e_fail "the echo is not on the Modem Says line"
# While the call is up the port is ours, and a UUCP lock file with our PID says so.
holder="$(tr -d ' \n' <"$lock" 2>/dev/null || true)"
[[ "$holder" =~ ^[0-9]+$ && "$(cat "/proc/$holder/comm" 2>/dev/null)" == "dlv13" ]] ||
  e2e_fail "no lock file of dlv13 at $lock while dialing (holder '$holder')"
e2e_wait_gone "Now Dialing:" 10
e2e_wait_text " Elapsed Time:  "
# The dial line keeps the field's 22 trailing blanks; the hang-up sends the escape line.
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'ATDT555-0142                      \\r\\x1b\\r'"
[[ ! -e "$lock" ]] || e2e_fail "lock file left behind after the hang-up"

# The second entry: the short dial line gets its whole reply on the screen; a key hangs up early.
e2e_keys Down Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "NO CARRIER"
e2e_keys Space
e2e_wait_gone "Now Dialing:"
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'ATDT555-0142                      \\r\\x1b\\r'
b'ATDT5550199\\r\\x1b\\r'"

# Another program holds the port: the forced hang-up cannot open it, the message comes and the
# setup menu opens. With the port free again, Use runs the set-up on it.
python3 - "$device" "$E2E_WORK/held" <<'PY' &
import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
fcntl.flock(fd, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(8)
PY
holder_pid=$!
for _ in $(seq 100); do [[ -e "$E2E_WORK/held" ]] && break; sleep 0.05; done
e2e_keys h
e2e_wait_text "The Modem Is Not Responding."
e2e_wait_text "Modem Connected To COM" 10
kill "$holder_pid" 2>/dev/null || true
wait "$holder_pid" 2>/dev/null || true
e2e_keys u
e2e_wait_gone "Modem Connected To COM"
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'ATDT555-0142                      \\r\\x1b\\r'
b'ATDT5550199\\r\\x1b\\r'
b'ATM1L2\\rATS7=45\\r\\x1b\\r'"

# The forced hang-up on a free port, then the exit's reset: an escape line each.
e2e_keys h
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'ATDT555-0142                      \\r\\x1b\\r'
b'ATDT5550199\\r\\x1b\\r'
b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'\\x1b\\r'"
e2e_settle
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
expect_sessions "b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'ATDT555-0142                      \\r\\x1b\\r'
b'ATDT5550199\\r\\x1b\\r'
b'ATM1L2\\rATS7=45\\r\\x1b\\r'
b'\\x1b\\r'
b'\\x1b\\r'"
e2e_check_restored
[[ ! -e "$lock" ]] || e2e_fail "lock file left behind at exit"
echo "modem conversation checked: $(sessions | wc -l) openings of the line"

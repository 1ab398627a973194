#!/usr/bin/env bash
# dlv13 against a Hayes-command modem emulator written elsewhere: iaxmodem (Debian package), a
# software modem on a pseudo-terminal. It has no telephony server here, which shapes what it
# answers (checked by hand against iaxmodem 1.2.0):
#   - it echoes every line and answers "OK" to the speaker and set-up commands; a line that is not
#     an AT command (the lone CR, the escape line) is only echoed;
#   - its settings survive the port being closed (ATE0, S-registers);
#   - a fresh instance takes the first dial (echo only; "NO ANSWER" would follow after 45 s);
#     a dial abandoned by dropping DTR leaves its call attempt pending, and every later dial is
#     refused at once with "ERROR".
# So: the set-up line "ATS7=45" is read back from the modem after the run, the first dial shows
# the modem's echo on the Dialing screen, and the second dial shows its ERROR.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if ! command -v iaxmodem >/dev/null 2>&1; then
  echo "SKIP: iaxmodem is not installed (apt-get install iaxmodem)"
  exit 77
fi
if [[ ! -d /etc/iaxmodem || ! -w /etc/iaxmodem ]]; then
  echo "SKIP: /etc/iaxmodem is not writable; iaxmodem reads its configuration only from there"
  exit 77
fi

source "$here/lib.sh"
e2e_init "${1:?usage: test_iaxmodem.sh DLV13}"

name="dlv-e2e-$$-$RANDOM"
conf="/etc/iaxmodem/$name"
device="$E2E_WORK/ttyIAX-$$"  # the port lock is named after this: unique to the run
iax_pid=""
finish() {
  rm -f "$conf"
  if [[ -n "$iax_pid" ]]; then
    kill "$iax_pid" 2>/dev/null || true
    wait "$iax_pid" 2>/dev/null || true
  fi
  e2e_cleanup
}
trap finish EXIT

udp_port="$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("0.0.0.0", 0)); print(s.getsockname()[1])')"
cat >"$conf" <<EOF
device		$device
owner		$(id -un):$(id -gn)
mode		660
port		$udp_port
refresh		0
server		127.0.0.1
peername	dolvane
secret		none
cidname		Dolvane Test
cidnumber	5550100
codec		slinear
EOF
start_iaxmodem() {  # a fresh instance, with no call attempt pending
  if [[ -n "$iax_pid" ]]; then
    kill "$iax_pid" 2>/dev/null || true
    wait "$iax_pid" 2>/dev/null || true
    for _ in $(seq 100); do [[ ! -e "$device" ]] && break; sleep 0.05; done
  fi
  iaxmodem "$name" >"$E2E_WORK/iaxmodem.out" 2>"$E2E_WORK/iaxmodem.err" &
  iax_pid=$!
  for _ in $(seq 100); do [[ -e "$device" ]] && break; sleep 0.05; done
  [[ -e "$device" ]] || e2e_fail "iaxmodem made no device: $(cat "$E2E_WORK/iaxmodem.err")"
}
start_iaxmodem

# probe LINE...: sends each line to the modem and prints its reply (a Python bytes literal).
probe() {
  python3 - "$device" "$@" <<'PY'
import os, select, sys, time, tty
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
tty.setraw(fd)
for line in sys.argv[2:]:
    os.write(fd, line.encode() + b"\r")
    got, end = b"", time.time() + 3
    while time.time() < end and not (got.endswith(b"OK\r\n") or got.endswith(b"ERROR\r\n")):
        if select.select([fd], [], [], 0.1)[0]:
            try:
                got += os.read(fd, 256)
            except BlockingIOError:
                pass
    print(repr(got))
os.close(fd)
PY
}
[[ "$(probe AT)" == "b'AT\\r\\r\\nOK\\r\\n'" ]] || e2e_fail "iaxmodem does not answer AT: $(probe AT)"

# COM2, no call log, tone, 30 s hang-up wait, no prefix, set-up "ATS7=45", command delay 1
# (10 ms pauses), speaker volume 2, 2400 bps.
{
  for v in 14 0 15 1 15 0 11 0 2 2 1 30; do printf '%-14s' " $v "; done
  printf 'none\r%14sATS7=45\r%14s' "" ""
  for v in 1 2; do printf '%-14s' " $v "; done
  printf ' 2400 \r\n'
} >"$E2E_DATA/confdat.dat"
# Right-aligned: the dial line becomes "ATDT5551212", short enough for echo and result to show.
e2e_phonelis "$E2E_DATA/phonelis" "IAX Test Line" "$(printf '%30s' 5551212)" "iaxmodem"

echo "callerid = none" >"$E2E_DATA/dolvane.conf"  # as before caller ID: the port closed between calls
e2e_start "DOLVANE_COM2=$device" --
e2e_past_title
e2e_settle
e2e_on_screen "The Modem Is Not Responding" && e2e_fail "the set-up could not talk to iaxmodem"

modem_says() {  # the Modem Says line and the one below it (a CR LF in the reply moves down)
  local screen row
  screen="$(e2e_screen)"
  row="$(grep -n 'Modem Says:' <<<"$screen" | cut -d: -f1)"
  [[ -n "$row" ]] || e2e_fail "no 'Modem Says:' line"
  sed -n "${row},$((row + 2))p" <<<"$screen"
}

# First dial: iaxmodem takes it and starts calling; all it says is the echo.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_on_screen "5551212" || e2e_fail "the number is not on the Ready screen"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
e2e_wait_text "Modem Says: ATDT5551212"
sleep 1
first="$(modem_says)"
e2e_keys Space
e2e_wait_gone "Now Dialing:"

# Second dial: the abandoned call is still pending in iaxmodem, so it refuses with ERROR.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
e2e_wait_text "ERROR"
second="$(modem_says)"
grep -qF "Modem Says: ATDT5551212" <<<"$second" || e2e_fail "no echo before the ERROR: $second"
e2e_keys Space
e2e_wait_gone "Now Dialing:"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
e2e_check_restored

# The set-up line reached the modem and took effect.
s7="$(probe 'ATS7?')"
[[ "$s7" == "b'ATS7?\\r\\r\\n045\\r\\n\\r\\nOK\\r\\n'" ]] || e2e_fail "S7 is not 45 after the set-up: $s7"
# The voice and GSM modes hang up with ATH (GSM: AT+CHUP first, which iaxmodem refuses), so the
# call attempt that dropping DTR alone leaves pending is gone: every dial is taken, none refused.
start_iaxmodem
for mode in voice gsm; do
  printf 'modem = %s\ncallerid = none\n' "$mode" >"$E2E_DATA/dolvane.conf"
  e2e_start "DOLVANE_COM2=$device" "DOLVANE_REGION=US" --
  e2e_past_title
  e2e_settle
  want="Modem Says: ATDT5551212;"
  [[ "$mode" == gsm ]] && want="Modem Says: ATD5551212;"  # seven digits: no E.164 form
  for call in 1 2; do
    e2e_keys Enter
    e2e_wait_text "Ready to Dial:"
    e2e_keys Enter
    e2e_wait_text "$want"
    sleep 1
    e2e_on_screen "ERROR" && e2e_fail "$mode mode, call $call: iaxmodem refused the dial: $(modem_says)"
    e2e_keys Space
    e2e_wait_gone "Now Dialing:"
  done
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0 ($mode)"
done
rm -f "$E2E_DATA/dolvane.conf"

echo "iaxmodem: set-up applied (S7=045); first dial echoed:"
echo "$first"
echo "second dial answered:"
echo "$second"

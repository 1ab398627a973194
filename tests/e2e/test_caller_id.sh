#!/usr/bin/env bash
# Caller ID against modems no one here wrote: two iaxmodem instances calling each other on
# loopback (each pointed at the other with "server 127.0.0.1:PORT" and "refresh 0", their
# configuration folder given in a private mount namespace), the caller with its caller number
# set; dlv13 on the answering modem shows the entry and logs the call. Then the spaced form of a
# hardware modem and the GSM form through the pty modem simulator, and dlv13 --dial through the
# modem while the running program holds the port (status 5) and after it (the dial line sent).
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_caller_id.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" "Bob Jones" "555-0199" "" "Ann Smith" "(212) 555-0100" "met at the fair"
e2e_confdat 1 3 0
log_line() { tr -d '\r' <"$E2E_DATA/diallog.log" | sed -n "$1p"; }

# ---- two iaxmodems ----
if command -v iaxmodem >/dev/null 2>&1 && unshare -m true 2>/dev/null; then
  iax="$E2E_WORK/iax"
  mkdir -p "$iax/etc"
  read -r port_a port_b < <(python3 -c '
import socket
ss = [socket.socket(socket.AF_INET, socket.SOCK_DGRAM) for _ in range(2)]
for s in ss: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in ss])')
  conf() {  # conf NAME LISTEN PEER CIDNAME CIDNUMBER
    printf 'device\t%s\nowner\t%s\nmode\t660\nport\t%s\nrefresh\t0\nserver\t127.0.0.1:%s\npeername\t%s\nsecret\tnone\ncidname\t%s\ncidnumber\t%s\ncodec\tslinear\n' \
      "$iax/$1" "$(id -un):$(id -gn)" "$2" "$3" "$1" "$4" "$5" >"$iax/etc/$1"
  }
  conf caller "$port_a" "$port_b" "Ann at home" 2125550100
  conf callee "$port_b" "$port_a" "Dolvane" 3125550199
  iax_pids=()
  for m in caller callee; do
    unshare -m sh -c 'mount --bind "$1" /etc/iaxmodem && exec iaxmodem "$2"' _ "$iax/etc" "$m" \
      >"$iax/$m.out" 2>&1 &
    iax_pids+=($!)
  done
  trap 'kill "${iax_pids[@]}" 2>/dev/null || true; e2e_cleanup' EXIT
  for _ in $(seq 100); do [[ -e "$iax/caller" && -e "$iax/callee" ]] && break; sleep 0.05; done
  [[ -e "$iax/callee" ]] || e2e_fail "iaxmodem made no device: $(cat "$iax"/*.out)"

  e2e_start "DOLVANE_COM2=$iax/callee" -- --no-title
  e2e_wait_text "Bob Jones"  # the directory is up: the set-up notice over it goes when the set-up is done
  e2e_wait_gone "Setting Up The Modem"
  e2e_on_screen "Not Responding" && e2e_fail "the set-up could not talk to iaxmodem"
  # The caller dials; the callee prints its caller-ID block and RING to dlv13.
  python3 - "$iax/caller" <<'PY' &
import os, sys, time, tty
fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
os.write(fd, b"ATDT3125550199\r")
time.sleep(20)
PY
  dialer=$!
  e2e_wait_text "INCOMING CALL" 10
  e2e_wait_text "Ann Smith"
  e2e_on_screen "met at the fair" || e2e_fail "the entry's notes are not in the pop-up"
  e2e_keys Escape
  e2e_wait_gone "INCOMING CALL"
  e2e_on_screen "Bob Jones" || e2e_fail "the directory is not back under the pop-up"
  kill "$dialer" 2>/dev/null || true
  e2e_keys Escape  # the program ends while it still rings: the call is logged at the exit
  [[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "dlv13 did not end with status 0"
  [[ "$(log_line 3)" == "Ann Smith            in #2125550100       "* ]] || e2e_fail "log line: '$(log_line 3)'"
  kill "${iax_pids[@]}" 2>/dev/null || true
  rm -f "$E2E_DATA/diallog.log"
  echo "iaxmodem pair: the caller's entry shown and the call logged"
else
  echo "iaxmodem pair skipped: no iaxmodem or no private mount namespace here"
fi

# ---- the spaced form and the GSM form through the simulated modem ----
ring="$E2E_WORK/ring"
e2e_modem_sim --ring "$ring"
for form in spaced gsm; do
  if [[ "$form" == spaced ]]; then
    rm -f "$E2E_DATA/dolvane.conf"
    printf '\r\nRING\r\n\r\nDATE = 0103\r\nTIME = 0441\r\nNMBR = 2125550100\r\nNAME = SMITH ANN\r\n\r\nRING\r\n' >"$ring"
    want="AT+VCID=1"
  else
    echo "modem = gsm" >"$E2E_DATA/dolvane.conf"
    printf '\r\nRING\r\n\r\n+CLIP: "+12125550100",145,"",,"",0\r\n' >"$ring"
    want="AT+CLIP=1"
  fi
  e2e_start "DOLVANE_COM2=$E2E_MODEM" "DOLVANE_REGION=US" -- --no-title
  e2e_wait_text "Bob Jones"  # the directory is up: the set-up notice over it goes when the set-up is done
  e2e_wait_gone "Setting Up The Modem"
  for _ in $(seq 100); do grep -q "$want" <(python3 "$here/modem_sim.py" sessions "$E2E_MODEM_LOG") && break; sleep 0.05; done
  # Over the keypad: the pop-up comes over it, a digit typed meanwhile goes on into it.
  e2e_keys m
  e2e_wait_text "Dial With Prefix"
  kill -USR2 "$E2E_MODEM_PID"
  e2e_wait_text "INCOMING CALL" 5
  e2e_on_screen "Ann Smith" || e2e_fail "$form: no entry in the pop-up"
  e2e_type 7
  if [[ "$form" == spaced ]]; then
    e2e_wait_gone "INCOMING CALL" 12  # no RING for 8 s
  else
    e2e_keys Escape  # the pop-up's own key; the call, still ringing, is logged at the exit
    e2e_wait_gone "INCOMING CALL"
  fi
  [[ "$(e2e_row 3)" == *"7 ║"* ]] || e2e_fail "$form: the digit did not reach the keypad: $(e2e_row 3)"
  e2e_keys Escape
  e2e_wait_gone "Dial With Prefix"
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "$form: dlv13 did not end with status 0"
  [[ "$(log_line 3)" == "Ann Smith            in #"* ]] || e2e_fail "$form: log line: '$(log_line 3)'"
  rm -f "$E2E_DATA/diallog.log"
done
echo "spaced and GSM caller ID: the entry shown over the keypad, gone when the ringing stopped, logged"

# ---- the modem goes away while watched: no spinning, and the next dial tells it as ever ----
gone_sim() {
  python3 "$here/modem_sim.py" "$E2E_WORK/gone.path" --log "$E2E_WORK/gone.log" >/dev/null 2>&1 &
  gone_pid=$!
  for _ in $(seq 100); do [[ -s "$E2E_WORK/gone.path" ]] && break; sleep 0.05; done
}
gone_sim
rm -f "$E2E_DATA/dolvane.conf"
e2e_start "DOLVANE_COM2=$(cat "$E2E_WORK/gone.path")" -- --no-title
e2e_wait_text "Bob Jones"  # the directory is up: the set-up notice over it goes when the set-up is done
e2e_wait_gone "Setting Up The Modem"
kill "$gone_pid"
wait "$gone_pid" 2>/dev/null || true
sleep 1
ticks() { awk '{print $14 + $15}' "/proc/$(e2e_pid)/stat"; }
before="$(ticks)"
sleep 1
(($(ticks) - before < 10)) || e2e_fail "the program spins on a port that went away"
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "The Modem Is Not Responding" 5
e2e_wait_text " SETUP MENU "
e2e_keys Escape
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "dlv13 did not end with status 0 after the modem went"
echo "a modem gone while watched: the watch stopped, no spinning, the next dial said so"

# ---- dlv13 --dial through the modem ----
rm -f "$E2E_DATA/dolvane.conf"
e2e_start "DOLVANE_COM2=$E2E_MODEM" -- --no-title
e2e_wait_text "Bob Jones"  # the directory is up: the set-up notice over it goes when the set-up is done
e2e_wait_gone "Setting Up The Modem"
set +e
out="$(DOLVANE_COM2="$E2E_MODEM" "$E2E_DLV" --dir "$E2E_DATA" --dial tel:+1-212-555-0100 2>&1)"
status=$?
set -e
[[ "$status" == 5 ]] || e2e_fail "--dial beside the running program: status $status ($out)"
[[ "$out" == "dlv13: the modem could not be used: COM2: "*"in use by"* ]] || e2e_fail "--dial said: $out"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "dlv13 did not end with status 0"
DOLVANE_COM2="$E2E_MODEM" DOLVANE_REGION=US "$E2E_DLV" --dir "$E2E_DATA" --dial tel:+1-212-555-0100 ||
  e2e_fail "--dial through the modem failed"
last="$(python3 "$here/modem_sim.py" sessions "$E2E_MODEM_LOG" | tail -n2)"
grep -qF "ATDT(212) 555-0100" <<<"$last" || e2e_fail "--dial sent: $last"
[[ "$(log_line 3)" == "Ann Smith               #(212) 555-0100   "* ]] || e2e_fail "--dial's log line: '$(log_line 3)'"
echo "--dial: refused with status 5 while the program holds the modem, then dialed and logged"

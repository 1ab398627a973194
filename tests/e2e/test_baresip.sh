#!/usr/bin/env bash
# Dialing through the baresip softphone for real: two baresip instances on loopback, the second
# answering by itself (no sound devices: the aubridge module stands in for them). dlv13 dials the
# second through the first one's control socket (DOLVANE_DIAL=baresip://127.0.0.1:PORT). Checked:
# the Dialing screen follows the call to "Established", the log line is written, a key (H) and the
# automatic hang-up each close the call on both sides, and H on the directory screen asks baresip
# to hang up without a message.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/baresip_lib.sh"
source "$here/lib.sh"
e2e_init "${1:?usage: test_baresip.sh DLV13}"

read -r sip_a sip_b ctrl_a ctrl_b < <(baresip_free_ports)
number=5550100

# The caller's account lives at the callee's address, so a number it dials becomes
# sip:NUMBER@callee; the callee's account is that number and answers at once.
make_instance "$E2E_WORK/caller" "$sip_a" "$ctrl_a" "<sip:dolvane@127.0.0.1:$sip_b>;regint=0"
make_instance "$E2E_WORK/callee" "$sip_b" "$ctrl_b" "<sip:$number@127.0.0.1:$sip_b>;regint=0;answermode=auto"

trap baresip_finish EXIT

start_baresip callee "$ctrl_b"
start_baresip caller "$ctrl_a"

# The callee's events, seen from its own control socket.
events="$E2E_WORK/callee.events"
python3 "$here/baresip_observer.py" "$ctrl_b" "$events" 150 &
pids+=($!)
for _ in $(seq 100); do grep -q CONNECTED "$events" 2>/dev/null && break; sleep 0.05; done
grep -q CONNECTED "$events" || e2e_fail "cannot watch the callee's events"
count() { grep -c " $1 " "$events" || true; }
wait_count() {  # wait_count TYPE N: until the callee has seen N events of TYPE
  for _ in $(seq 200); do (($(count "$1") >= $2)) && return 0; sleep 0.05; done
  e2e_fail "the callee saw $(count "$1") $1, not $2"$'\n'"$(cat "$events")"
}

e2e_phonelis "$E2E_DATA/phonelis" "Callee Softphone" "555-0100" "baresip on loopback"
e2e_confdat 1 4 0
e2e_start "DOLVANE_DIAL=baresip://127.0.0.1:$ctrl_a" --
e2e_past_title
e2e_on_screen "SETUP MENU" && e2e_fail "the start-up went to the modem"

# Call 1: established, logged, ended by a key (H) on the Dialing screen.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
e2e_wait_text "Modem Says: Established" 10
wait_count CALL_ESTABLISHED 1
e2e_wait_text " Elapsed Time:  " 3
log_line="$(tr -d '\r' <"$E2E_DATA/diallog.log" | sed -n 3p)"
[[ "$log_line" == "Callee Softphone        #555-0100   "* ]] || e2e_fail "log line: '$log_line'"
e2e_keys h
e2e_wait_gone "Now Dialing:"
wait_count CALL_CLOSED 1
grep -q "Call with sip:$number@127.0.0.1:$sip_b terminated" "$E2E_WORK/caller.log" ||
  e2e_fail "the caller did not end the call: $(tail -5 "$E2E_WORK/caller.log")"

# Call 2: the automatic hang-up after 4 s closes it on both sides.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
started=$(date +%s%N)
e2e_wait_text "Modem Says: Established" 10
wait_count CALL_ESTABLISHED 2
e2e_wait_gone "Now Dialing:" 10
took=$((($(date +%s%N) - started) / 1000000))
# Not before its time (how soon after is bench/dial_timing.sh's to measure).
((took >= 3800)) || e2e_fail "the automatic hang-up came after $took ms, before its 4 s"
wait_count CALL_CLOSED 2
[[ "$(grep -c "terminated" "$E2E_WORK/caller.log")" -ge 2 ]] || e2e_fail "the caller kept call 2"

# H on the directory screen: a hangup with no call up is no failure.
e2e_keys F10
e2e_keys h
sleep 0.5
e2e_on_screen "failed" && e2e_fail "H through baresip reported a failure"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
e2e_check_restored
lines="$(tr -d '\r' <"$E2E_DATA/diallog.log" | grep -c '^Callee Softphone')"
[[ "$lines" == 2 ]] || e2e_fail "$lines log lines, not 2"
echo "baresip: two calls established and closed on both sides (automatic hang-up after $took ms)"

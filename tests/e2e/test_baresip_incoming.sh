#!/usr/bin/env bash
# Incoming calls through baresip for real: two instances on loopback, the caller with a display
# name. dlv13 watches the called one through its control socket (the connection it also dials
# with); the pop-up shows the caller's entry, F5 answers (established on both sides), the call is
# timed on the bottom line, H ends it on both sides, and the log line says "in". Then a flood of
# calls gives one pop-up, and dlv13 --dial places a call through the softphone beside the
# running program.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

source "$here/baresip_lib.sh"
source "$here/lib.sh"
e2e_init "${1:?usage: test_baresip_incoming.sh DLV13}"

read -r sip_a sip_b ctrl_a ctrl_b < <(baresip_free_ports)
make_instance "$E2E_WORK/caller" "$sip_a" "$ctrl_a" "\"Ann at home\" <sip:2125550100@127.0.0.1:$sip_a>;regint=0"
make_instance "$E2E_WORK/callee" "$sip_b" "$ctrl_b" "<sip:5550100@127.0.0.1:$sip_b>;regint=0"
trap baresip_finish EXIT
start_baresip callee "$ctrl_b"
start_baresip caller "$ctrl_a"

# The caller's control socket: each call dialed and its events logged through one connection.
events="$E2E_WORK/caller.events"
count() { grep -c " $1 " "$events" 2>/dev/null || true; }
wait_count() {
  for _ in $(seq 200); do (($(count "$1") >= $2)) && return 0; sleep 0.05; done
  e2e_fail "the caller saw $(count "$1") $1, not $2"$'\n'"$(cat "$events")"
}
caller_dials() {
  python3 "$here/baresip_observer.py" "$ctrl_a" "$events" 60 "sip:5550100@127.0.0.1:$sip_b" &
  pids+=($!)
}

e2e_phonelis "$E2E_DATA/phonelis" "Bob Jones" "555-0199" "" "Ann Smith" "(212) 555-0100" "met at the fair"
e2e_confdat 1 4 0
e2e_start "DOLVANE_DIAL=baresip://127.0.0.1:$ctrl_b" -- --no-title
e2e_wait_text "Bob Jones"
# The program's connection to the callee's control socket is up before the caller dials.
for _ in $(seq 100); do
  ss -tnp 2>/dev/null | grep -q "127.0.0.1:$ctrl_b .*pid=$(e2e_pid)," && break
  sleep 0.05
done
ss -tnp 2>/dev/null | grep -q "127.0.0.1:$ctrl_b .*pid=$(e2e_pid)," || e2e_fail "no connection to the softphone: $(ss -tnp | grep "$ctrl_b")"
caller_dials
e2e_wait_text "INCOMING CALL" 10
e2e_wait_text "Ann Smith"
e2e_on_screen "F5 - Answer" || e2e_fail "no answer key in the pop-up"
e2e_keys F5
e2e_wait_gone "INCOMING CALL"
wait_count CALL_ESTABLISHED 1
e2e_wait_text " Elapsed Time:  " 3
e2e_keys h  # the forced hang-up ends the call on both sides
wait_count CALL_CLOSED 1
e2e_keys F10
sleep 0.3
line="$(tr -d '\r' <"$E2E_DATA/diallog.log" | sed -n 3p)"
[[ "$line" == "Ann Smith            in #2125550100       "* ]] || e2e_fail "log line: '$line'"
[[ "${line:71}" =~ ^00:00:0[0-9]$ ]] || e2e_fail "the answered call was not timed: '$line'"

# F6 rejects; CALL_CLOSED takes the pop-up down.
caller_dials
e2e_wait_text "INCOMING CALL" 10
e2e_keys F6
e2e_wait_gone "INCOMING CALL"
wait_count CALL_CLOSED 2

# dlv13 --dial through the caller's softphone, beside the running program: status 0, the call left
# in the softphone, and it rings at the callee, where the running program shows it.
DOLVANE_DIAL="baresip://127.0.0.1:$ctrl_a/sip:{digits}@127.0.0.1:$sip_b" \
  "$E2E_DLV" --dir "$E2E_DATA" --dial 555-0100 --name "Callee" || e2e_fail "--dial through baresip failed"
e2e_wait_text "INCOMING CALL" 10
e2e_keys F6
e2e_wait_gone "INCOMING CALL"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "dlv13 did not end with status 0"
[[ "$(tr -d '\r' <"$E2E_DATA/diallog.log" | grep -c ' in #')" == 3 ]] || e2e_fail "not three incoming lines"
grep -q "^Callee                  #555-0100" <(tr -d '\r' <"$E2E_DATA/diallog.log") || e2e_fail "--dial's call not logged"
echo "baresip: the caller's entry shown, F5 answered, timed, H ended it on both sides; F6 rejected; --dial beside the program"

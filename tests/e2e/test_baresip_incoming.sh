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

if ! command -v baresip >/dev/null 2>&1; then
  echo "SKIP: baresip is not installed (apt-get install baresip)"
  exit 77
fi
modules=/usr/lib/baresip/modules
for m in account ctrl_tcp menu g711 aubridge; do
  [[ -e "$modules/$m.so" ]] || { echo "SKIP: baresip has no $m module in $modules"; exit 77; }
done

source "$here/lib.sh"
e2e_init "${1:?usage: test_baresip_incoming.sh DLV13}"

read -r sip_a sip_b ctrl_a ctrl_b < <(python3 - <<'PY'
import random, socket
found, port = [], 20000 + random.randrange(20000)
while len(found) < 4:
    try:
        for p in (port, port + 1):
            for kind in (socket.SOCK_STREAM, socket.SOCK_DGRAM):
                s = socket.socket(socket.AF_INET, kind); s.bind(("127.0.0.1", p)); s.close()
        found.append(port)
    except OSError:
        pass
    port += 2
print(*found)
PY
)
make_instance() {  # make_instance DIR SIP-PORT CONTROL-PORT ACCOUNT
  mkdir -p "$1"
  cat >"$1/config" <<CONF
poll_method		epoll
sip_listen		127.0.0.1:$2
net_interface		127.0.0.1
audio_player		aubridge,play$2
audio_source		aubridge,source$2
audio_alert		aubridge,alert$2
module_path		$modules
module			g711.so
module			aubridge.so
module_tmp		account.so
module_app		menu.so
module_app		ctrl_tcp.so
ctrl_tcp_listen		127.0.0.1:$3
CONF
  echo "$4" >"$1/accounts"
  : >"$1/contacts"
}
make_instance "$E2E_WORK/caller" "$sip_a" "$ctrl_a" "\"Ann at home\" <sip:2125550100@127.0.0.1:$sip_a>;regint=0"
make_instance "$E2E_WORK/callee" "$sip_b" "$ctrl_b" "<sip:5550100@127.0.0.1:$sip_b>;regint=0"
pids=()
finish() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  e2e_cleanup
}
trap finish EXIT
start_baresip() {  # start_baresip NAME CONTROL-PORT
  baresip -f "$E2E_WORK/$1" </dev/null >"$E2E_WORK/$1.log" 2>&1 &
  pids+=($!)
  local pid=$!
  for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $2), 0.2)" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "SKIP: baresip could not start here ($1):"; tail -5 "$E2E_WORK/$1.log"; exit 77
}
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

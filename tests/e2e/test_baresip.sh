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

if ! command -v baresip >/dev/null 2>&1; then
  echo "SKIP: baresip is not installed (apt-get install baresip)"
  exit 77
fi
modules=/usr/lib/baresip/modules
for m in account ctrl_tcp menu g711 aubridge; do
  if [[ ! -e "$modules/$m.so" ]]; then
    echo "SKIP: baresip has no $m module in $modules"
    exit 77
  fi
done

source "$here/lib.sh"
e2e_init "${1:?usage: test_baresip.sh DLV13}"

# Four free ports: SIP for each instance (baresip takes the next one for TLS too) and control.
read -r sip_a sip_b ctrl_a ctrl_b < <(python3 - <<'PY'
import socket
def free(n):
    s = socket.socket(); s.bind(("127.0.0.1", n)); s.close()
found, port = [], 20000 + __import__("random").randrange(20000)
while len(found) < 4:
    try:
        for p in (port, port + 1):
            free(p)
        for kind in (socket.SOCK_DGRAM,):
            for p in (port, port + 1):
                s = socket.socket(socket.AF_INET, kind); s.bind(("127.0.0.1", p)); s.close()
        found.append(port)
    except OSError:
        pass
    port += 2
print(*found)
PY
)
number=5550100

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
# The caller's account lives at the callee's address, so a number it dials becomes
# sip:NUMBER@callee; the callee's account is that number and answers at once.
make_instance "$E2E_WORK/caller" "$sip_a" "$ctrl_a" "<sip:dolvane@127.0.0.1:$sip_b>;regint=0"
make_instance "$E2E_WORK/callee" "$sip_b" "$ctrl_b" "<sip:$number@127.0.0.1:$sip_b>;regint=0;answermode=auto"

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
    if python3 -c "import socket,sys; socket.create_connection(('127.0.0.1', $2), 0.2)" 2>/dev/null; then
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then break; fi
    sleep 0.05
  done
  echo "SKIP: baresip could not start here ($1):"
  tail -5 "$E2E_WORK/$1.log"
  exit 77
}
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

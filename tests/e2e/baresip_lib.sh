# Two baresip instances on loopback for the softphone tests (sourced): no sound devices, the
# aubridge module stands in for them. Skips the test (77) where baresip or a module is missing.
if ! command -v baresip >/dev/null 2>&1; then
  echo "SKIP: baresip is not installed (apt-get install baresip)"
  exit 77
fi
modules=/usr/lib/baresip/modules
for m in account ctrl_tcp menu g711 aubridge; do
  [[ -e "$modules/$m.so" ]] || { echo "SKIP: baresip has no $m module in $modules"; exit 77; }
done

# Four free ports: SIP for each instance (baresip takes the next one for TLS too) and control.
baresip_free_ports() {
  python3 - <<'PY'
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
}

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

# Processes the test started, ended before the test's own clean-up: `trap baresip_finish EXIT`.
pids=()
baresip_finish() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  e2e_cleanup
}

start_baresip() {  # start_baresip NAME CONTROL-PORT: until its control socket answers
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

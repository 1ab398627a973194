#!/usr/bin/env bash
# Timing of the Dialing screen's faults, measured on the built dlv13 in tmux:
#   1. the automatic hang-up with a modem that stays silent after the dial line (commandDelay 0):
#      from the dial line's last byte at the modem to the first byte of the hang-up, less the wait,
#      for waits of 0 and 3 s;
#   2. a call log that cannot be written (diallog.log a directory): from the dial line's last byte
#      to the line being dropped;
#   3. a dial command that never ends (wait 3 s): from its start to its end by the stop;
#   4. a control socket that takes the connection and never answers (wait 3 s): from the
#      connection to its close.
# Usage: bench/dial_timing.sh [path/to/dlv13] [dials per wait] [modem-only]
#   modem-only: parts 1 and 2 alone, for a dlv13 that knows no other way of dialing
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dlv="${1:-$root/build/dlv13}"
dials="${2:-8}"
modem_only="${3:-}"
source "$root/tests/e2e/lib.sh"
e2e_init "$dlv"

e2e_modem_sim --silent --hup-poll-ms 1
sim_log="$E2E_MODEM_LOG"
e2e_phonelis "$E2E_DATA/phonelis" "Bench Line" "555-0100" ""

# One dial, until the Dialing screen has gone (with a wait of 0 it may never be seen at all).
dial_once() {
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_gone "Ready to Dial:" 15
  e2e_wait_gone "Now Dialing:" 15
}

# A session of three dials on the route dolvane.conf names.
three_dials() {
  e2e_start --
  e2e_past_title
  e2e_settle
  for ((i = 0; i < 3; i++)); do dial_once; done
  e2e_keys Escape
  e2e_wait_exit >/dev/null
}

# 1. The automatic hang-up.
for wait in 0 3; do
  e2e_confdat 2 "$wait" 0
  e2e_start "DOLVANE_COM2=$E2E_MODEM" --
  e2e_past_title
  e2e_settle
  for ((i = 0; i < dials; i++)); do
    # Each dial starts at another point of the second, as a user's key would.
    sleep "0.$((RANDOM % 10))$((RANDOM % 10))"
    dial_once
  done
  e2e_keys Escape
  e2e_wait_exit >/dev/null
  echo "WAIT $wait" >>"$sim_log"
done

# 2. The call log a directory.
e2e_confdat 1 30 0
mkdir "$E2E_DATA/diallog.log"
e2e_start "DOLVANE_COM2=$E2E_MODEM" --
e2e_past_title
e2e_settle
echo "LOGFAULT" >>"$sim_log"
for ((i = 0; i < 3; i++)); do
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_text "There Has Been A Disk Error!" 10
  e2e_wait_gone "There Has Been A Disk Error!" 10
  e2e_keys h  # the line is free again either way before the next try
  sleep 0.5
done
e2e_keys Escape
e2e_wait_exit >/dev/null
echo "END" >>"$sim_log"
rmdir "$E2E_DATA/diallog.log"

: >"$E2E_WORK/hang.starts"
: >"$E2E_WORK/hang.ends"
: >"$E2E_WORK/silent.log"
if [[ -z "$modem_only" ]]; then
# 3. A dial command that never ends.
stub="$E2E_WORK/hang"
cat >"$stub" <<STUB
#!/bin/sh
trap 'date +%s.%N >>"$E2E_WORK/hang.ends"; exit 143' TERM
date +%s.%N >>"$E2E_WORK/hang.starts"
while :; do sleep 1; done
STUB
chmod +x "$stub"
e2e_confdat 2 3 0
echo "dial = $stub" >"$E2E_DATA/dolvane.conf"
three_dials

# 4. A control socket that never answers.
port_file="$E2E_WORK/silent.port"
python3 - "$port_file" "$E2E_WORK/silent.log" <<'PY' &
import socket, sys, time, select
srv = socket.socket(); srv.bind(("127.0.0.1", 0)); srv.listen(5)
open(sys.argv[1], "w").write(str(srv.getsockname()[1]))
log = open(sys.argv[2], "a", buffering=1)
conns, end = [], time.time() + 120
while time.time() < end:
    r, _, _ = select.select([srv] + conns, [], [], 0.5)
    for s in r:
        if s is srv:
            c, _ = srv.accept(); conns.append(c); log.write("OPEN %.6f\n" % time.time())
        elif not s.recv(4096):
            conns.remove(s); s.close(); log.write("CLOSE %.6f\n" % time.time())
PY
silent_pid=$!
trap 'kill "$silent_pid" 2>/dev/null || true; e2e_cleanup' EXIT
for _ in $(seq 100); do [[ -s "$port_file" ]] && break; sleep 0.05; done
echo "dial = baresip://127.0.0.1:$(cat "$port_file")" >"$E2E_DATA/dolvane.conf"
three_dials
sleep 0.5
kill "$silent_pid" 2>/dev/null || true
fi

python3 - "$sim_log" "$E2E_WORK/hang.starts" "$E2E_WORK/hang.ends" "$E2E_WORK/silent.log" <<'PY'
import sys
log, starts, ends, silent = sys.argv[1:5]
section, lines, waits, faults = None, bytearray(), {}, []
dial_end = None
for rec in open(log):
    f = rec.split()
    if not f:
        continue
    if f[0] == "WAIT":
        waits[int(f[1])] = waits.pop(None, [])
        continue
    if f[0] == "LOGFAULT":
        waits.pop(None, None); section = "fault"; continue
    if f[0] == "END":
        section = "end"; continue
    if len(f) == 3 and f[1] == "RX":
        b = int(f[2], 16)
        if b == 0x0D and lines.upper().startswith(b"ATD"):
            dial_end = float(f[0])
        elif b == 0x1B and dial_end is not None and section is None:
            waits.setdefault(None, []).append(float(f[0]) - dial_end); dial_end = None
        lines = bytearray() if b == 0x0D else lines + bytes([b])
    elif len(f) >= 2 and f[1] == "HUP":
        if section == "fault" and dial_end is not None:
            faults.append(float(f[0]) - dial_end)
        dial_end = None
        lines = bytearray()
def span(v):
    v = sorted(v)
    if not v:
        return "never"
    return "%d dials: %.1f-%.1f ms, median %.1f ms" % (len(v), v[0], v[-1], v[len(v) // 2])
for wait, v in sorted(waits.items()):
    late = [(x - wait) * 1000 for x in v]
    print("automatic hang-up, wait %d s: %s after the wait was over" % (wait, span(late)))
print("call log a directory: line dropped %s after the dial line (H dropped it otherwise)"
      % span([x * 1000 for x in faults if x < 0.4]))
if not open(starts).read():
    sys.exit(0)
s = [float(x) for x in open(starts)]
e = [float(x) for x in open(ends)]
print("hanging dial command, wait 3 s: stopped %s after its start" % span([(b - a) * 1000 for a, b in zip(s, e)]))
opens = [float(l.split()[1]) for l in open(silent) if l.startswith("OPEN")]
closes = [float(l.split()[1]) for l in open(silent) if l.startswith("CLOSE")]
print("silent control socket, wait 3 s: closed %s after the connection" % span([(b - a) * 1000 for a, b in zip(opens, closes)]))
PY

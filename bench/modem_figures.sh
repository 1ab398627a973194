#!/usr/bin/env bash
# Modem figures of the built dlv13, measured in tmux against tests/e2e/modem_sim.py:
#   1. CPU use while the Dialing screen watches an idle (silent) modem for 10 s; target < 1% of
#      one core.
#   2. Time from Enter on the Ready screen to the last byte of the dial line at the modem, with
#      commandDelay 0; target < 20 ms. The start is taken just before tmux is told to send the
#      key, the end from the simulator's byte timestamps, so tmux's own delivery is included; the
#      script measures that delivery alone too and prints it beside the figure.
# Usage: bench/modem_figures.sh [path/to/dlv13] [dials]
set -euo pipefail
export LC_ALL=C.UTF-8
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dlv="${1:-$root/build/dlv13}"
dials="${2:-10}"
source "$root/tests/e2e/lib.sh"
e2e_init "$dlv"

sim_log="$E2E_WORK/modem.log"
python3 "$root/tests/e2e/modem_sim.py" "$E2E_WORK/modem.path" --log "$sim_log" --silent \
  --hup-poll-ms 1 >"$E2E_WORK/modem.out" 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null || true; e2e_cleanup' EXIT
for _ in $(seq 100); do [[ -s "$E2E_WORK/modem.path" ]] && break; sleep 0.05; done
[[ -s "$E2E_WORK/modem.path" ]] || e2e_fail "the modem simulator did not start"
device="$(cat "$E2E_WORK/modem.path")"
lock="/var/lock/LCK..$(sed 's|^/dev/||; s|/|_|g' <<<"$device")"

# COM2, no call log, tone, the longest hang-up wait (60 s), commandDelay 0, speaker off, 9600 bps.
{
  for v in 14 0 15 1 15 0 11 0 2 2 1 60; do printf '%-14s' " $v "; done
  printf 'none\r%14snone\r%14s' "" ""
  for v in 0 0; do printf '%-14s' " $v "; done
  printf ' 9600 \r\n'
} >"$E2E_DATA/confdat.dat"
e2e_phonelis "$E2E_DATA/phonelis" "Bench Line" "555-0100" ""

e2e_start "DOLVANE_COM2=$device" --
e2e_past_title
e2e_settle

now() { date +%s.%N; }
# CPU time of a process in nanoseconds (schedstat is exact; stat counts clock ticks).
cpu_ns() {
  if [[ -r "/proc/$1/schedstat" ]]; then
    cut -d' ' -f1 <"/proc/$1/schedstat"
  else
    awk -v hz="$(getconf CLK_TCK)" '{ printf "%.0f\n", ($14 + $15) * 1e9 / hz }' "/proc/$1/stat"
  fi
}

# Figure 1: one dial, then 10 s on the Dialing screen with nothing coming from the modem.
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
pid="$(tr -d ' \n' <"$lock" 2>/dev/null || true)"
[[ "$pid" =~ ^[0-9]+$ && "$(cat "/proc/$pid/comm" 2>/dev/null)" == "dlv13" ]] ||
  e2e_fail "cannot find dlv13 through the port's lock file $lock"
sleep 0.5
t0="$(now)"; c0="$(cpu_ns "$pid")"
sleep 10
t1="$(now)"; c1="$(cpu_ns "$pid")"
e2e_on_screen "Now Dialing:" || e2e_fail "the Dialing screen closed during the measurement"
cpu="$(python3 -c "print('%.3f' % (($c1 - $c0) / 1e9 / ($t1 - $t0) * 100))")"
e2e_keys Space
e2e_wait_gone "Now Dialing:"

# Figure 2: Enter on the Ready screen to the dial line's CR at the modem, over several dials.
: >"$E2E_WORK/starts"
for ((i = 1; i <= dials; i++)); do
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_settle
  now >>"$E2E_WORK/starts"
  e2e_keys Enter
  e2e_wait_text "Now Dialing:"
  e2e_keys Space
  e2e_wait_gone "Now Dialing:"
done
e2e_keys Escape
e2e_wait_exit >/dev/null

# Baseline: how long tmux itself takes to deliver a key, to a program that only logs its arrival.
cat >"$E2E_WORK/keylog.py" <<'PY'
import os, sys, time, tty
tty.setraw(0)
with open(sys.argv[1], "w", buffering=1) as log:
    while os.read(0, 1) != b"q":
        log.write("%.6f\n" % time.time())
PY
: >"$E2E_WORK/key-starts"
e2e_tmux new-session -d -s lat -x 80 -y 25 "python3 '$E2E_WORK/keylog.py' '$E2E_WORK/key-ends'"
sleep 0.5
for ((i = 1; i <= dials; i++)); do
  now >>"$E2E_WORK/key-starts"
  e2e_tmux send-keys -t lat Enter
  sleep 0.1
done
e2e_tmux send-keys -t lat q
sleep 0.3

python3 - "$sim_log" "$E2E_WORK/starts" "$cpu" "$E2E_WORK/key-starts" "$E2E_WORK/key-ends" <<'PY'
import sys
log, starts, cpu = sys.argv[1], sys.argv[2], float(sys.argv[3])
key_starts = [float(x) for x in open(sys.argv[4])]
key_ends = [float(x) for x in open(sys.argv[5])]
# The end of each dial line: the CR that ends a line beginning with ATD.
ends, line, t_cr = [], bytearray(), None
for rec in open(log):
    f = rec.split()
    if len(f) == 3 and f[1] == "RX":
        b = int(f[2], 16)
        if b == 0x0D:
            if line.upper().startswith(b"ATD"):
                ends.append(float(f[0]))
            line.clear()
        else:
            line.append(b)
    elif len(f) >= 2 and f[1] in ("UP", "HUP"):
        line.clear()
starts = [float(x) for x in open(starts)]
ends = ends[-len(starts):]  # the first dial belongs to the CPU figure
if len(ends) != len(starts):
    sys.exit("expected %d dial lines at the modem, found %d" % (len(starts), len(ends)))
def median(v):
    return v[len(v) // 2] if len(v) % 2 else (v[len(v) // 2 - 1] + v[len(v) // 2]) / 2
ms = sorted((e - s) * 1000 for s, e in zip(starts, ends))
tmux_ms = sorted((e - s) * 1000 for s, e in zip(key_starts, key_ends))
print("Dialing screen, idle modem, 10 s: %.3f%% of one core (target < 1%%) %s"
      % (cpu, "met" if cpu < 1 else "MISSED"))
print("Enter on Ready to dial line's last byte at the modem, commandDelay 0, %d dials: "
      "median %.1f ms, min %.1f ms, max %.1f ms (target < 20 ms) %s"
      % (len(ms), median(ms), ms[0], ms[-1], "met" if ms[-1] < 20 else "MISSED"))
if tmux_ms:
    print("  for comparison, tmux alone delivering a key: median %.1f ms, min %.1f ms, max %.1f ms"
          % (median(tmux_ms), tmux_ms[0], tmux_ms[-1]))
PY

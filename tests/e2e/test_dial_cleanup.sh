#!/usr/bin/env bash
# Everything a dial command started is ended with it, whatever left its session or lost its
# parent: at the end of the Dialing screen (a key), and when dlv13 itself is ended by a signal
# whose default ends it (SIGQUIT, SIGUSR1) while the command runs.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_dial_cleanup.sh DLV13}"

rec="$E2E_WORK/rec"
mkdir -p "$rec"
# A sleep in a session of its own, one started by setsid -f (its parent ends at once), the command.
cat >"$E2E_WORK/scatter" <<STUB
#!/bin/sh
setsid sleep 600 & echo \$! >"$rec/session.pid"
setsid -f sh -c 'echo \$\$ >"$rec/orphan.pid"; exec sleep 600'
echo \$\$ >"$rec/command.pid"
echo "ringing the phone"
exec sleep 600
STUB
chmod +x "$E2E_WORK/scatter"
e2e_phonelis "$E2E_DATA/phonelis" "Brandt, Otto" "(212) 555-0100" ""
e2e_confdat 2 60 0
printf 'dial = %s\n' "$E2E_WORK/scatter" >"$E2E_DATA/dolvane.conf"

# Gone, or a zombie waiting to be reaped: one read of its status, so that an end in between is no
# false alarm.
gone() {
  local status
  status="$(cat "/proc/$1/status" 2>/dev/null)" || return 0
  [[ -z "$status" || "$status" == *$'\nState:\tZ'* ]]
}
dial() {
  rm -f "$rec"/*.pid
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_text "ringing the phone"
  for _ in $(seq 100); do [[ -s "$rec/session.pid" && -s "$rec/orphan.pid" ]] && break; sleep 0.05; done
  pids=("$(cat "$rec/command.pid")" "$(cat "$rec/session.pid")" "$(cat "$rec/orphan.pid")")
  for pid in "${pids[@]}"; do
    if gone "$pid"; then e2e_fail "process $pid did not start"; fi
  done
}
all_gone() {  # WHEN
  local pid
  for pid in "${pids[@]}"; do
    local ended=0
    for _ in $(seq 60); do
      if gone "$pid"; then ended=1; break; fi
      sleep 0.05
    done
    if ((!ended)); then
      local what
      what="$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null || true)"
      kill -9 "${pids[@]}" 2>/dev/null || true
      e2e_fail "$1: process $pid ($what) still runs"
    fi
  done
}

e2e_start -- --no-title
e2e_wait_text "Brandt, Otto"
dial
e2e_keys Space
e2e_wait_gone "Now Dialing:"
all_gone "the end of the Dialing screen"
for sig in QUIT USR1; do
  [[ "$sig" == QUIT ]] || { e2e_start -- --no-title; e2e_wait_text "Brandt, Otto"; }
  dial
  kill -s "$sig" "$(e2e_pid)"
  status="$(e2e_wait_exit)"
  [[ "$status" != 0 ]] || e2e_fail "SIG$sig: status 0"
  all_gone "SIG$sig to dlv13"
  e2e_check_restored
done
echo "PASS: a dial command and what it started, in its own session or orphaned, ended at the end of the Dialing screen and on SIGQUIT and SIGUSR1"

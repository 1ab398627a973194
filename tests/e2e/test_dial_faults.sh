#!/usr/bin/env bash
# A call log that cannot be written, each way it happens (diallog.log a directory, a FIFO, a full
# disk, a read-only file): the modem is hung up and the port closed before the disk-error notice
# shows, and the line is free for the next call. Against the simulated modem, which stays silent.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_dial_faults.sh DLV13}"

e2e_modem_sim --silent --hup-poll-ms 1
sim_log="$E2E_MODEM_LOG"
e2e_confdat 1 30 0
e2e_phonelis "$E2E_DATA/phonelis" "Ann Smith" "555-0100" ""
echo "callerid = none" >"$E2E_DATA/dolvane.conf"  # the port closed between calls, as checked below
chmod 0777 "$E2E_DATA" "$E2E_WORK"
chmod 0666 "$E2E_MODEM"
as_user=()
# The read-only log stops only a user who is not root.
if [[ $(id -u) -eq 0 ]] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi

sessions() { python3 "$here/modem_sim.py" sessions "$sim_log"; }
hups() { grep -c ' HUP$' "$sim_log" || true; }

make_fault() {
  rm -rf "$E2E_DATA/diallog.log"
  case "$1" in
    directory) mkdir "$E2E_DATA/diallog.log" ;;
    fifo) mkfifo "$E2E_DATA/diallog.log" ;;
    full) ln -s /dev/full "$E2E_DATA/diallog.log" ;;
    read-only) printf 'old\r\n' >"$E2E_DATA/diallog.log"; chmod 0444 "$E2E_DATA/diallog.log" ;;
  esac
}

# One fault after another while one program runs (it opens the log afresh at every call).
check_fault() {
  local fault="$1" before
  make_fault "$fault"
  before="$(hups)"
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_text "There Has Been A Disk Error!" 10
  # The notice is up: by now the modem has had the escape line and the line has been dropped.
  (($(hups) > before)) || e2e_fail "$fault: the port is still open under the notice"
  [[ "$(sessions | tail -n1)" == "b'ATDT555-0100                      \\r\\x1b\\r'" ]] ||
    e2e_fail "$fault: the modem received $(sessions | tail -n1)"
  e2e_wait_gone "There Has Been A Disk Error!" 10
  e2e_on_screen " Elapsed Time:  " && e2e_fail "$fault: a call that could not be logged is timed"
  echo "$fault: hung up before the notice"
}
run_program() {
  e2e_start "DOLVANE_COM2=$E2E_MODEM" --
  e2e_past_title
  e2e_settle
}
finish_program() {
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
}

run_program
for fault in directory fifo full; do check_fault "$fault"; done
finish_program

if ((${#as_user[@]})); then
  # The program itself runs as nobody: what else it writes must be open to that user.
  chmod 0666 "$E2E_DATA"/phonelis "$E2E_DATA"/confdat.dat
  printf '#!/bin/sh\nexec %s %q "$@"\n' "${as_user[*]}" "$E2E_DLV" >"$E2E_WORK/as-user"
  chmod 0755 "$E2E_WORK/as-user"
  E2E_DLV="$E2E_WORK/as-user"
  make_fault read-only
  run_program
  check_fault read-only
  finish_program
else
  echo "read-only: not checked (no way to run the program as another user than root here)"
fi

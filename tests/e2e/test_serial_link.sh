#!/usr/bin/env bash
# A modem reached through a symbolic link (as iaxmodem's device, /dev/modem or /dev/serial/by-id
# are): the program locks the port under the name given, as other serial programs name their
# lock, and under the device behind the link; a port another program holds under either name is
# refused, and the reason (the device and the holder) is shown on the setup menu that follows the
# unchanged notice and on standard error at the exit.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_serial_link.sh DLV13}"

lockdir=/var/lock
if [[ ! -d "$lockdir" || ! -w "$lockdir" ]]; then
  echo "SKIP: $lockdir is not a writable folder, so no UUCP lock can be taken or checked here"
  exit 77
fi

e2e_modem_sim --no-echo --dial-delay 30
link_name="ttyDLV$$"
link="$E2E_WORK/$link_name"
ln -s "$E2E_MODEM" "$link"
by_name="$lockdir/LCK..$link_name"
by_device="$lockdir/LCK..pts_${E2E_MODEM##*/}"
holder_pid=""
cleanup_locks() {
  [[ -n "$holder_pid" ]] && kill "$holder_pid" 2>/dev/null
  rm -f "$by_name" "$by_device"
  kill "$E2E_MODEM_PID" 2>/dev/null || true
  e2e_cleanup
}
trap cleanup_locks EXIT
e2e_confdat_com2 "$E2E_DATA/confdat.dat" 30  # no pauses, a 30-second wait before the hang-up
e2e_phonelis "$E2E_DATA/phonelis" "Ann" "555-0100" ""
pid_line() { printf '%10d\n' "$1"; }
# leave_expecting REASON: Esc from the setup menu and Esc again end the run with status 0; the
# restored terminal then shows the reason from standard error.
leave_expecting() {
  e2e_keys Escape
  e2e_wait_gone " SETUP MENU "
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the run did not end with status 0"
  e2e_check_restored
  grep -qF "dlv13: the modem could not be used: $1" <<<"$(e2e_tmux capture-pane -p -J -t e2e)" ||
    e2e_fail "no reason on standard error at the exit: $(e2e_tmux capture-pane -p -J -t e2e)"
}

# ---- the program holds the port: both names carry its PID while the line is open ----
e2e_start "DOLVANE_COM2=$link" -- --no-title
e2e_wait_gone "Setting Up The Modem"
e2e_on_screen "Not Responding" && e2e_fail "the modem behind the link was not found"
e2e_keys Enter
e2e_wait_text "Ready to Dial: Ann"
e2e_keys Enter
e2e_wait_text "Now Dialing: Ann"
mine="$(pid_line "$(e2e_pid)")"
[[ "$(cat "$by_name" 2>/dev/null)" == "$mine" ]] || e2e_fail "no lock under the name given ($by_name)"
[[ "$(cat "$by_device" 2>/dev/null)" == "$mine" ]] || e2e_fail "no lock under the device ($by_device)"
e2e_type x
e2e_wait_gone "Now Dialing"
e2e_keys F10
sleep 0.5
# Between calls the port stays open, watched for incoming calls, under the same locks.
[[ "$(cat "$by_name" 2>/dev/null)" == "$mine" && "$(cat "$by_device" 2>/dev/null)" == "$mine" ]] ||
  e2e_fail "the port is not held under both names between calls"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the first run did not end with status 0"
[[ ! -e "$by_name" && ! -e "$by_device" ]] || e2e_fail "the locks outlived the program"

# ---- another program holds the port under either name ----
menu_row() {  # row 9 of the setup menu, from its column 2 (screen column 16) to the frame
  local line
  line="$(e2e_row 12)"
  printf '%s' "${line:15:49}"
}
for held in "$by_name" "$by_device"; do
  sleep 300 &
  holder_pid=$!
  pid_line "$holder_pid" >"$held"
  cp "$held" "$E2E_WORK/held"
  e2e_start "DOLVANE_COM2=$link" -- --no-title
  e2e_wait_text "  The Modem Is Not Responding.  Use Configure To Set Another COM Port."
  e2e_wait_text " SETUP MENU "
  reason="COM2: $link: in use by process $holder_pid (sleep), which holds the lock $held"
  [[ "$(menu_row)" == "${reason:0:49}" ]] || e2e_fail "the menu's reason line: '$(menu_row)', not '${reason:0:49}'"
  leave_expecting "$reason"
  cmp -s "$held" "$E2E_WORK/held" || e2e_fail "the holder's lock was touched"
  kill "$holder_pid"
  wait "$holder_pid" 2>/dev/null || true
  holder_pid=""
  rm -f "$held"
done
[[ ! -e "$by_name" && ! -e "$by_device" ]] || e2e_fail "a refused start left a lock behind"

# ---- a missing device: the system's reason ----
e2e_start "DOLVANE_COM2=$E2E_WORK/no-such-modem" -- --no-title
e2e_wait_text " SETUP MENU "
reason="COM2: $E2E_WORK/no-such-modem: No such file or directory"
[[ "$(menu_row)" == "${reason:0:49}" ]] || e2e_fail "the menu's reason line: '$(menu_row)'"
leave_expecting "$reason"
echo "a linked port is locked under both names; a port held under either is refused with its holder named"

#!/usr/bin/env bash
# X, the setup menu, in a real terminal: its labels and values at their places, changes shown at
# once, the colour keys repainting the directory behind it, the two text fields, Escape restoring
# everything, Use keeping the changes unsaved, Save writing confdat.dat byte for byte; then a second
# start reads the file back (its colours and values in force) while /1200 on the command line wins
# over the saved speed, and is what the next Save writes.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_keys_setup.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist, Tuesdays only" \
  "Brightwater Plumbing" "1-800-555-0199 ext. 4471" "Emergency line, 24 hours"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
rep() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }

keys_start -- /N
e2e_past_title
e2e_settle
directory="$(keys_body)"
back_on_directory() { expect_body "$directory" "$1"; }  # WHAT: the directory screen as it was

# Window 1 at column 15, row 4: window (r, c) is screen (r + 3, c + 14).
values_are() {  # 8 COLOUR NAMES, PORT, LOG, METHOD, WAIT, DELAY, VOLUME, SPEED, PREFIX, SETUP
  local i
  for ((i = 0; i < 8; i++)); do expect_at $((4 + i)) 55 "$(printf '%-10s' "$1")"; shift; done
  expect_at 13 55 "COM $1:"
  expect_at 14 55 "$2"
  expect_at 15 55 "$3"
  expect_at 16 54 " $4 "
  expect_at 17 54 " $5 "
  expect_at 18 55 "$6"
  expect_at 19 55 "$7 "
  expect_at 20 29 "$(printf '%-31s' "$8")"
  expect_at 21 29 "$(printf '%-31s' "$9")"
}
defaults=(YELLOW BLACK LT-WHITE BLUE LT-CYAN BLACK LT-WHITE BLACK 2 "YES" "TONE " 10 10 "High" 300 "" "")
e2e_type x
expect_at 3 14 "╔$(rep '═' 19) SETUP MENU ═"
expect_style 3 16 30 10 0
expect_style 3 14 2 10 0
expect_at 23 14 "╚$(rep '═' 51)╝"
expect_at 4 16 "F2 - Screen Lines Color"
expect_at 11 16 "F9 - Normal Text Background Color"
expect_at 13 16 "Modem Connected To COM 1:, 2:, 3:, 4:"
expect_at 14 16 "Log All Calls To Disk Yes or No"
expect_at 15 16 "Tone or Pulse Dial"
expect_at 16 16 "Modem Wait (Seconds) Before Hangup +-"
expect_at 17 16 "Command Delay (X 10 Milliseconds)  <>"
expect_at 18 16 "Volume of Modem Speaker"
expect_at 19 16 "TAB - Select Modem Speed In BPS"
expect_at 20 16 "Dial Prefix:"
expect_at 21 16 "Modem Setup:"
expect_at 22 16 "Save     Use     Escape-Restore Original Settings"
expect_style 4 16 2 15 0
expect_style 4 18 21 11 0
expect_style 13 39 1 15 1
expect_style 14 38 1 15 1
expect_style 22 16 1 15 1
expect_style 22 33 7 15 1
values_are "${defaults[@]}"
# Changes show at once; the colour keys repaint the directory behind the menu.
e2e_type "305npv++-><<"
e2e_keys Tab
values_are YELLOW BLACK LT-WHITE BLUE LT-CYAN BLACK LT-WHITE BLACK 3 "NO " PULSE 11 9 "Off " 1200 "" ""
e2e_keys F8  # normal text 15 -> 0, which is the background, so 1
values_are YELLOW BLACK LT-WHITE BLUE LT-CYAN BLACK BLUE BLACK 3 "NO " PULSE 11 9 "Off " 1200 "" ""
expect_style 5 2 12 1 0  # an entry row left of the menu, in the new colour
expect_style 4 2 12 0 1  # the selected row: the highlight follows it
e2e_type d
e2e_type "atdt9,"
expect_at 20 29 "atdt9,"
e2e_keys Enter
e2e_type m
e2e_type "atz"
e2e_keys Escape
values_are YELLOW BLACK LT-WHITE BLUE LT-CYAN BLACK BLUE BLACK 3 "NO " PULSE 11 9 "Off " 1200 "ATDT9," ""
e2e_keys Escape  # everything back as it was
back_on_directory "X, Escape"
expect_style 5 2 12 15 0
[[ ! -e "$E2E_DATA/confdat.dat" ]] || keys_fail "Escape wrote confdat.dat"
e2e_type x
values_are "${defaults[@]}"
e2e_type "n"
e2e_type "u"  # Use: in force, not saved
back_on_directory "X, Use"
[[ ! -e "$E2E_DATA/confdat.dat" ]] || keys_fail "Use wrote confdat.dat"
e2e_type x
values_are YELLOW BLACK LT-WHITE BLUE LT-CYAN BLACK LT-WHITE BLACK 2 "NO " "TONE " 10 10 "High" 300 "" ""
e2e_keys F2 F5 F5 F5
expect_style 3 1 1 15 0  # the frame lines behind the menu
values_are LT-WHITE BLACK LT-WHITE RED LT-CYAN BLACK LT-WHITE BLACK 2 "NO " "TONE " 10 10 "High" 300 "" ""
e2e_type "4tvv"
e2e_keys Tab Tab Tab
for _ in $(seq 1 55); do e2e_type "+"; done  # the wait stops at 60
e2e_type d
e2e_type "atdp 9,,"
e2e_keys Enter
values_are LT-WHITE BLACK LT-WHITE RED LT-CYAN BLACK LT-WHITE BLACK 4 "NO " "TONE " 60 10 "Low " 9600 "ATDP 9,," ""
e2e_type s
num() { local s=" $1 "; printf '%s%*s' "$s" $((14 - ${#s} % 14)) ''; }
{
  for v in 15 0 15 4 15 0 11 0 4 2 1 60; do num "$v"; done
  printf 'ATDP 9,,\r%14s' ''
  printf 'none\r%14s' ''
  num 10
  num 1
  printf ' 9600 \r\n'
} >"$E2E_WORK/expected.conf"
for _ in $(seq 1 100); do [[ -s "$E2E_DATA/confdat.dat" ]] && break; sleep 0.05; done
back_on_directory "X, Save"
expect_style 3 1 1 15 0  # the saved colours stay in force
keys_expect_file "$E2E_DATA/confdat.dat" "$E2E_WORK/expected.conf"
echo "ok: X"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
keys_expect_file "$E2E_DATA/confdat.dat" "$E2E_WORK/expected.conf"

# ---- a second start reads confdat.dat; /1200 wins over its speed ----
keys_start -- /N /1200
e2e_past_title
expect_style 3 1 1 15 0  # the saved line colour from the start
expect_style 1 16 14 11 0
e2e_type x
values_are LT-WHITE BLACK LT-WHITE RED LT-CYAN BLACK LT-WHITE BLACK 4 "NO " "TONE " 60 10 "Low " 1200 "ATDP 9,," ""
e2e_type s
{
  for v in 15 0 15 4 15 0 11 0 4 2 1 60; do num "$v"; done
  printf 'ATDP 9,,\r%14s' ''
  printf 'none\r%14s' ''
  num 10
  num 1
  printf ' 1200 \r\n'
} >"$E2E_WORK/expected.conf"
for _ in $(seq 1 100); do grep -q 1200 "$E2E_DATA/confdat.dat" && break; sleep 0.05; done
e2e_settle
keys_expect_file "$E2E_DATA/confdat.dat" "$E2E_WORK/expected.conf"
echo "ok: confdat.dat read back, command-line speed"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
keys_expect_file "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
keys_expect_file "$E2E_DATA/confdat.dat" "$E2E_WORK/expected.conf"
echo "PASS [$KEYS_MODE]: setup menu keys"

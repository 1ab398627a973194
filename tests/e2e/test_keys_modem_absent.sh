#!/usr/bin/env bash
# The modem keys with the modem switched on but no device behind COM2: the set-up at start ends in
# the not-responding message and the setup menu; M draws the keypad (letters to digits, the 29-key
# limit, Backspace, Del) and Enter or Tab on it, like Enter on an entry, bring up the DIALER screen
# with the number and prefix as they would be dialled; F1 there; dialling, Use and H each give the
# message and the menu again; the exit still ends cleanly. Nothing is written.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_keys_modem_absent.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist, Tuesdays only" \
  "Hill, Ian" "x5550110" "dialled without the prefix"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
cp "$here/fixtures/README.DOC" "$E2E_DATA/README.DOC"
mkdir -p "$E2E_WORK/runs"
cat >"$E2E_WORK/view" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$E2E_WORK/runs/view.\$(ls "$E2E_WORK/runs" | wc -l)"
echo "VIEWER RUNNING"
read answer
EOF
chmod +x "$E2E_WORK/view"
rep() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }

not_responding="  The Modem Is Not Responding.  Use Configure To Set Another COM Port."
expect_not_responding() {  # WHAT: the message for 3 seconds, then the setup menu
  expect_at 8 4 "$not_responding"
  expect_at 7 3 "╔$(rep '═' 72)╗"
  expect_style 7 3 74 12 0
  expect_style 8 4 72 15 0
  KEYS_POLL=8 expect_at 3 16 "══════════════════ SETUP MENU "
  ! e2e_on_screen "Not Responding" || keys_fail "$1: the message stayed with the menu"
}

keys_start "DOLVANE_COM2=$E2E_WORK/no-such-port" "DOLVANE_VIEWER=$E2E_WORK/view" -- /2400
e2e_past_title
expect_not_responding "start-up"
expect_at 19 55 "2400 "  # the speed from the command line
# A prefix for the dials below; Use sets the modem up again, which fails again.
e2e_type d
e2e_type "atdt9,"
e2e_keys Enter
expect_at 20 29 "ATDT9,"
e2e_type u
expect_not_responding "Use"
expect_at 20 29 "ATDT9,"  # the menu opens again with the changed values
e2e_keys Escape
e2e_wait_gone "SETUP MENU"
e2e_settle
directory="$(keys_body)"
back_on_directory() { expect_body "$directory" "$1"; }  # WHAT: the directory screen as it was
e2e_keys F10  # no call: only a redraw
back_on_directory "F10"
echo "ok: start-up without a modem"

# ---- M: the keypad ----
# Window 1 at column 41, row 2: window (r, c) is screen (r + 1, c + 40). The number display is
# screen row 3, right-aligned against column 74.
number_is() { expect_at 3 44 "║$(printf '%30s' "$1") ║"; }
e2e_type m
expect_at 1 40 "╔$(rep '═' 39)╗"
expect_at 25 52 "$(rep '═' 28)╝"  # left of it the clock line
expect_style 1 40 41 14 0
expect_at 2 44 "╔$(rep '═' 31)╗"
expect_at 4 44 "╚$(rep '═' 31)╝"
number_is ""
cap_top="┌─────┐  ┌─────┐  ┌─────┐"
cap_mid="│     │  │     │  │     │"
cap_bottom="└─────┘  └─────┘  └─────┘"
labels=("   " ABC DEF 1 2 3 GHI JKL MNO 4 5 6 PRS TUV WXY 7 8 9 "   " OPR "   " "*" 0 "#")
for band in 0 1 2 3; do
  r=$((5 + 4 * band))
  expect_at "$r" 48 "$cap_top"
  expect_at $((r + 3)) 48 "$cap_bottom"
  expect_at $((r + 1)) 48 "│ ${labels[6 * band]} │  │ ${labels[6 * band + 1]} │  │ ${labels[6 * band + 2]} │"
  expect_at $((r + 2)) 48 "│  ${labels[6 * band + 3]}  │  │  ${labels[6 * band + 4]}  │  │  ${labels[6 * band + 5]}  │"
done
expect_style 6 59 3 15 0
expect_style 5 48 7 7 0
expect_at 21 52 ", - 2 Second Delay"
expect_at 22 48 "Del - Restart   Esc - Exit"
expect_at 23 47 "Backspace - Erase Last Digit"
expect_at 24 43 "Enter - Dial  Tab - Dial With Prefix"
expect_style 22 48 3 11 0
expect_style 22 52 9 15 0
e2e_keys Enter Tab  # nothing typed: nothing to dial
e2e_settle
expect_at 22 48 "Del - Restart"
e2e_type "1-800-flowers"  # the hyphens are not keys; letters give their digits
number_is "18003569377"
expect_style 3 64 11 10 0
e2e_type "Qz"  # Q is 7, Z has no digit
number_is "180035693777"
e2e_keys BSpace
number_is "18003569377"
e2e_keys DC
number_is ""
e2e_type "12345678901234567890123456789012"  # keys 30 and on are dropped
number_is "12345678901234567890123456789"
e2e_keys BSpace
number_is "1234567890123456789012345678"
e2e_type "#*"
number_is "1234567890123456789012345678#"
e2e_keys Left  # the keypad moves sideways only
expect_at 3 43 "║$(printf '%30s' 1234567890123456789012345678#) ║"
e2e_keys Up Up
expect_at 3 43 "║$(printf '%30s' 1234567890123456789012345678#) ║"
e2e_keys F1
e2e_wait_text "VIEWER RUNNING"
e2e_keys Enter
expect_at 3 43 "║$(printf '%30s' 1234567890123456789012345678#) ║"
e2e_keys Escape
back_on_directory "M, Escape"
e2e_type M
number_is ""  # a new keypad starts empty
e2e_type "555,1234"

# ---- the DIALER screen from the keypad and from entries ----
# Window 1 at column 40, row 2: window (r, c) is screen (r + 1, c + 39).
expect_ready() {  # COLUMN NAME AT7 AT8: the Ready screen; "Ready to Dial: " at window column COLUMN
  expect_at 3 40 "                 DIALER                "
  expect_style 3 40 39 15 1
  expect_at 5 $((39 + $1)) "Ready to Dial: $2"
  expect_style 5 $((39 + $1)) 15 14 0
  expect_style 5 $((54 + $1)) "${#2}" 15 0
  expect_at 8 42 "At: $(printf '%-30.30s' "$3")"
  expect_at 9 46 "$(printf '%-30.30s' "$4")"
  expect_at 11 43 "Pick up the telephone handset and"
  expect_at 12 43 "press the Enter key to dial."
  expect_style 12 53 5 15 0
  expect_style 12 43 9 11 0
  expect_at 14 44 "Press the Escape key to cancel."
  expect_at 16 43 "(Remember to hang up the handset"
  expect_at 17 44 "after you complete this call.)"
  expect_style 16 43 32 12 0
}
e2e_keys Enter  # without the prefix
expect_ready 8 "Manual Dial" "555,1234" ""
e2e_keys F1
e2e_wait_text "VIEWER RUNNING"
e2e_keys Enter
expect_ready 8 "Manual Dial" "555,1234" ""
e2e_keys Escape  # back to the directory, not to the keypad
back_on_directory "keypad Enter, Escape"
e2e_type m
e2e_type "5551234"
e2e_keys Tab  # behind the prefix
expect_ready 8 "Manual Dial" "ATDT9," "5551234"
e2e_keys Enter  # dialling: the port cannot be opened
expect_not_responding "keypad dial"
e2e_keys Escape
back_on_directory "keypad dial"
e2e_keys Enter  # the selected entry, behind the prefix; the name is centred by its length
expect_ready 5 "Abernathy, Clara" "ATDT9," "555-0142"
e2e_keys Left  # the screen can be dragged
expect_at 3 39 "                 DIALER                "
e2e_keys Escape
back_on_directory "Enter, Escape"
e2e_keys Down Enter  # a number that starts with X ignores the prefix
expect_ready 9 "Hill, Ian" "5550110" ""
e2e_keys Escape
e2e_wait_gone "Ready to Dial"  # an arrow right behind Escape would read as one Alt key
e2e_keys Up
back_on_directory "Enter on an X number, Escape"
e2e_keys Enter Enter
expect_not_responding "dial"
e2e_keys Escape
back_on_directory "dial"
echo "ok: M and Enter"

# ---- H: the forced hang-up needs the port too ----
e2e_type h
expect_not_responding "H"
e2e_keys Escape
back_on_directory "H"
echo "ok: H"

e2e_keys Escape  # the reset at exit fails quietly
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
[[ "$(cat "$E2E_WORK/runs/view.0")" == "+/M - Manual"$'\n'"README.DOC" ]] || keys_fail "keypad help: $(cat "$E2E_WORK/runs/view.0")"
[[ "$(cat "$E2E_WORK/runs/view.1")" == "+/│Using the"$'\n'"README.DOC" ]] || keys_fail "dialer help: $(cat "$E2E_WORK/runs/view.1")"
keys_expect_file "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
[[ "$(ls "$E2E_DATA" | tr '\n' ' ')" == "README.DOC phonelis " ]] || keys_fail "files written: $(ls "$E2E_DATA" | tr '\n' ' ')"
echo "PASS [$KEYS_MODE]: modem keys without a modem"

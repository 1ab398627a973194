#!/usr/bin/env bash
# The modem's voice and GSM modes, chosen in dolvane.conf, against the simulated modem on a
# pseudo-terminal: the bytes of each dial line (the ";", the E.164 number with "+") and of each
# hang-up (ATH; AT+CHUP and ATH), for the end of a dial, H and the exit. The set-up is the same in
# every mode.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_modem_modes.sh DLV13}"

e2e_modem_sim --dial-reply "OK"
sim_log="$E2E_MODEM_LOG"
e2e_confdat 2 1 0
# The prefix is a modem command: the voice mode sends it like the standard one, GSM leaves it out.
sed -i 's/none\r/ATDT9,\r/' "$E2E_DATA/confdat.dat"
e2e_phonelis "$E2E_DATA/phonelis" "Mobile" "(212) 555-0100" "New York"

sessions() { python3 "$here/modem_sim.py" sessions "$sim_log"; }
expect_last() {  # expect_last LITERAL: the latest opening of the line carried exactly these bytes
  local got deadline=$(($(date +%s) + 10))
  while :; do
    got="$(sessions | tail -n1)"
    [[ "$got" == "$1" ]] && return 0
    (($(date +%s) < deadline)) || e2e_fail "modem received $got, expected $1"
    sleep 0.1
  done
}
dial() {
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_text "Now Dialing:"
  e2e_wait_gone "Now Dialing:" 10
}

printf "modem = voice\ncallerid = none\n" >"$E2E_DATA/dolvane.conf"
e2e_start "DOLVANE_COM2=$E2E_MODEM" "DOLVANE_REGION=US" --
e2e_past_title
expect_last "b'ATM0\\r\\r\\x1b\\r'"
dial
expect_last "b'ATDT9,(212) 555-0100;\\rATH\\r'"
e2e_keys h
expect_last "b'ATH\\r'"

printf "modem = gsm\ncallerid = none\n" >"$E2E_DATA/dolvane.conf"
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_on_screen "ATDT9," && e2e_fail "the GSM mode shows the prefix it does not send"
e2e_keys Escape
dial
expect_last "b'ATD+12125550100;\\rAT+CHUP\\rATH\\r'"
e2e_keys h
expect_last "b'AT+CHUP\\rATH\\r'"
e2e_settle
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
expect_last "b'AT+CHUP\\rATH\\r'"
# set-up, voice dial, voice H, GSM dial, GSM H, and the exit's reset
[[ "$(sessions | wc -l)" == 6 ]] || e2e_fail "the line was opened for:"$'\n'"$(sessions)"
e2e_check_restored
echo "voice and GSM modes: $(sessions | wc -l) openings of the line, each as expected"

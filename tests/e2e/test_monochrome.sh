#!/usr/bin/env bash
# Without colours: NO_COLOR on a colour terminal, a vt100 (no colours at all) and a vt100 in a
# locale without UTF-8 (line drawing through the terminal's alternate character set). The screens
# must appear with their texts, the selection must stand out without colours, and no colour
# sequence may be sent.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_monochrome.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist" \
  "Brightwater Plumbing" "555-0199" "Emergency line"

# Every SGR parameter on the screen; none may be a colour (30-49 but 39/49, 90-107).
no_colour_sequences() {
  local params p
  params="$(e2e_screen_colours | grep -o $'\e\\[[0-9;:]*m' | tr -d '\e[m' | tr ';:' '\n\n' | sort -u)"
  for p in $params; do
    if [[ "$p" =~ ^(3[0-8]|4[0-8]|9[0-7]|10[0-7])$ ]]; then
      e2e_fail "$1: colour sequence parameter $p sent"
    fi
  done
}

# The SGR parameters used on screen row N, one a line.
sgr_params() {
  e2e_screen_colours | sed -n "${1}p" | grep -o $'\e\\[[0-9;:]*m' | tr -d '\e[m' | tr ';:' '\n\n' |
    sort -u
}

run_case() {  # NAME SEPARATOR ENV...: SEPARATOR is how row 3 must begin
  local name="$1" separator="$2"
  shift 2
  e2e_start "$@" -- /N
  e2e_past_title
  e2e_settle
  local row1 row4 row5
  row1="$(e2e_row 1)"
  [[ "$row1" == *" F1 - Help "*" Dolvane V1.3 "*" Esc - Exit "* ]] || e2e_fail "$name: top line '$row1'"
  [[ "$(e2e_row 2)" == *"Name"*"Phone Number"*"Notes"* ]] || e2e_fail "$name: no column titles"
  row4="$(e2e_row 4)"
  [[ "$row4" == *"Abernathy, Clara"*"555-0142"*"Dentist"* ]] || e2e_fail "$name: entry 1 '$row4'"
  row5="$(e2e_row 5)"
  [[ "$row5" == *"Brightwater Plumbing"*"555-0199"*"Emergency line"* ]] || e2e_fail "$name: entry 2"
  [[ "$(e2e_row 24)" == *"Manual Dial"*"Configure"* ]] || e2e_fail "$name: no key help"
  no_colour_sequences "$name"
  [[ "$(e2e_row 3)" == "$separator"* ]] || e2e_fail "$name: separator line '$(e2e_row 3)'"
  ! e2e_on_screen '?' || e2e_fail "$name: characters drawn as '?'"
  # The selection stands out in reverse video, the other entries do not.
  grep -qx 7 <<<"$(sgr_params 4)" || e2e_fail "$name: selection not in reverse"
  ! grep -qx 7 <<<"$(sgr_params 5)" || e2e_fail "$name: an unselected entry in reverse"
  e2e_keys Escape
  local status
  status="$(e2e_wait_exit)"
  [[ "$status" == "0" ]] || e2e_fail "$name: exit status $status"
  e2e_check_restored
  echo "ok: $name"
}

boxes="╟─────────────────────┼"
run_case "NO_COLOR" "$boxes" NO_COLOR=1
vt="$(e2e_pick_term vt100 vt220)"
run_case "$vt" "$boxes" TERM="$vt"
# Without UTF-8 the lines come from the terminal's line-drawing set (tmux shows its letters).
run_case "$vt, no UTF-8" "tqqqqqqqqqqqqqqqqqqqqqn" TERM="$vt" LANG=C
echo "PASS: monochrome and vt100 screens"

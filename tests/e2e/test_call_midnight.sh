#!/usr/bin/env bash
# A call dialled just before midnight (the clock moved with faketime), watched through the real
# terminal and serial layers against the modem simulator: the Dialing screen and the clock line count
# on past 00:00:00, the automatic hang-up still comes after its wait, and the call log's duration is
# the time across midnight.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_call_midnight.sh DLV13}"
e2e_modem_sim --no-echo

e2e_confdat_com2 "$E2E_DATA/confdat.dat" 20  # the modem simulator is on COM2
e2e_phonelis "$E2E_DATA/phonelis" "Night Owl" "555-2359" "late"

seconds() { IFS=: read -r h m s <<<"$1"; echo $((10#$h * 3600 + 10#$m * 60 + 10#$s)); }

keys_use_faketime '2026-12-31 23:59:38'
keys_start "DOLVANE_COM2=$E2E_MODEM"
e2e_past_title
e2e_keys Enter
e2e_wait_text "Ready to Dial: Night Owl" 10
e2e_screen | grep -Eq 'Current Time: +23:59:[0-5][0-9]' ||
  { sleep 1.2; e2e_screen | grep -Eq 'Current Time: +23:59:[0-5][0-9]'; } ||
  e2e_fail "the clock is not just before midnight"
e2e_keys Enter
e2e_wait_text "Now Dialing: Night Owl" 5

# Past midnight, the elapsed time on the Dialing screen is the time since the dial, not negative.
deadline=$((SECONDS + 25))
until e2e_screen | grep -Eq 'At: 00:00:0[3-9]'; do
  ((SECONDS < deadline)) || e2e_fail "the clock never passed midnight"
  sleep 0.2
done
capture="$(e2e_screen)"
at="$(sed -nE 's/.*At: ([0-9:]{8}).*/\1/p' <<<"$capture" | head -n1)"
elapsed="$(sed -nE 's/.*Elapsed: ([0-9:]{8}).*/\1/p' <<<"$capture" | head -n1)"
[[ -n "$at" && -n "$elapsed" ]] || e2e_fail "no time on the Dialing screen"
e="$(seconds "$elapsed")"
a="$(seconds "$at")"
((e > a && e <= a + 25)) || e2e_fail "at $at the elapsed time read $elapsed"
grep -Eq 'Elapsed Time: +00:00:[0-9]{2}' <<<"$capture" || e2e_fail "the clock line does not count the call"

# The automatic hang-up comes 20 seconds after the dial, also across midnight.
e2e_wait_gone "Now Dialing" 25
e2e_screen | grep -Eq 'Elapsed Time: +00:00:(2[0-9]|3[0-9])' || e2e_fail "the clock line lost the call's time"

e2e_keys F10
sleep 1.5
python3 - "$E2E_DATA/diallog.log" <<'PY' || e2e_fail "the log line does not hold the time across midnight"
import re, sys
line = open(sys.argv[1], "rb").read().split(b"\r\n")[2]
m = re.fullmatch(rb"Night Owl {12}   #555-2359 {9}   (\d\d-\d\d-\d{4})    (\d\d:\d\d:\d\d)    (\d\d:\d\d:\d\d)", line)
assert m, line
assert m.group(1) == b"12-31-2026", m.group(1)
assert m.group(2).startswith(b"23:59:"), m.group(2)
h, mi, s = (int(x) for x in m.group(3).split(b":"))
assert h == 0 and mi == 0 and 20 <= s <= 40, m.group(3)
PY

e2e_keys Escape
[[ "$(e2e_wait_exit 15)" == 0 ]] || e2e_fail "the program did not end with status 0"
e2e_check_restored
echo "a call across midnight: elapsed time, automatic hang-up and the log's duration all counted on"

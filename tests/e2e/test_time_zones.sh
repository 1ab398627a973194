#!/usr/bin/env bash
# Time zones on the real program, its clock moved by faketime and the user's own zone set by TZ
# (Los Angeles, Berlin): on 15 January and 15 July, on the days the United States' clocks change
# (in the hour when New York has changed and the zones west of it have not) and on the days
# Berlin's change, the finder shows each city's offset from New York and its local time, whatever
# the user's zone; the clock line keeps the user's own time; and the Ready to Dial screen shows the
# callee's time under a number whose area code gives one.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_time_zones.sh DLV13}"
command -v faketime >/dev/null 2>&1 ||
  e2e_fail "faketime is not installed; these checks need it (./test.sh installs it)"
e2e_modem_sim --no-echo

e2e_confdat_com2 "$E2E_DATA/confdat.dat" 20  # the modem simulator is on COM2
e2e_phonelis "$E2E_DATA/phonelis" \
  "Ann Smith" "(212) 555-1234" "New York" \
  "Kai Kealoha" "1-808-555-0100" "Honolulu" \
  "Pat Mesa" "602-555-0100" "Phoenix" \
  "Lee Close" "555-0100" "no area code"
real_dlv="$E2E_DLV"

# start_at UTC TZ: the program with its clock starting at the UTC instant and running on, in the
# user's zone TZ. The offset from the real clock is worked out at the start, so no local time is
# ever parsed (a local time in the hour a clock falls back would be ambiguous).
start_at() {
  local target
  target="$(date -u -d "$1" +%s)"
  cat >"$E2E_WORK/dlv13-at" <<WRAP
#!/bin/sh
off=\$(($target - \$(date +%s)))
case "\$off" in -*) ;; *) off="+\$off" ;; esac
exec faketime -f "\$off" "$real_dlv" "\$@"
WRAP
  chmod +x "$E2E_WORK/dlv13-at"
  E2E_DLV="$E2E_WORK/dlv13-at"
  keys_start "TZ=$2" "DOLVANE_COM2=$E2E_MODEM"
  e2e_past_title
  e2e_settle
  CASE="$1 UTC, TZ=$2"
  echo "checking $CASE"
  START_MINUTE="$(clock_minute)"
}

# The faked clock keeps running: a case's times are those of its first minute, moved on by the
# minutes gone by since. clock_minute waits until the clock line is safely inside a minute, so the
# check that follows sees that minute too, and prints the minute of the day it shows.
clock_minute() {
  local t="" deadline=$((SECONDS + 20))
  while ((SECONDS < deadline)); do
    t="$(keys_text_at 25 43 8)"
    [[ "$t" =~ ^[0-9][0-9]:[0-9][0-9]:[0-4][0-9]$ ]] && break
    t=""
    sleep 0.2
  done
  [[ -n "$t" ]] || e2e_fail "$CASE: no clock on the bottom line"
  echo $((10#${t:0:2} * 60 + 10#${t:3:2}))
}
# moved HH:MM: HH:MM plus the minutes the clock has run since the case started.
moved() {
  local gone m
  gone=$((($(clock_minute) - START_MINUTE + 1440) % 1440))
  m=$(((10#${1:0:2} * 60 + 10#${1:3:2} + gone) % 1440))
  printf '%02d:%02d' $((m / 60)) $((m % 60))
}

# The finder: window 1 at column 32, so its first list row is screen row 12, the city at column
# 33, the zone and offset at 59 and the local time at 74.
# city PREFIX CITY ZONE TIME: the finder lists only CITY for PREFIX, with that zone column and time.
city() {
  e2e_type t
  expect_at 9 60 "TIME ZONE "
  local time
  time="$(moved "$4")"
  e2e_type "$1"
  expect_at 12 33 "$(printf '%-26s%-14s %s ' "$2" "$3" "$time")"
  expect_at 13 33 "$(printf '%46s' '')"
  e2e_keys Escape
  e2e_wait_gone "TIME ZONE"
}
# clock_line HH:MM: the user's own time on the bottom line.
clock_line() { expect_at 25 27 " Current Time:  $(moved "$1"):"; }
# ready ROW-DOWNS TIME [PLACE]: the Ready to Dial screen of the entry that many rows down shows TIME
# under its number (window 1 at column 40: its row 8, column 7 is screen row 9, column 46), or
# nothing; and "in PLACE" centred on its row 5 (screen row 6) when PLACE is given.
ready() {
  local i
  for ((i = 0; i < $1; i++)); do e2e_keys Down; done
  local time=""
  [[ -z "$2" ]] || time="$(moved "$2")"
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  if [[ -n "$2" ]]; then
    expect_at 9 46 "Local time there: $time "
  else
    expect_at 9 40 "$(printf '%39s' '')"
  fi
  if [[ -n "${3:-}" ]]; then
    local shown="in $3"
    expect_at 6 $((40 + (39 - ${#shown}) / 2)) "$shown"
  fi
  e2e_keys Escape
  e2e_wait_gone "Ready to Dial:"
  for ((i = 0; i < $1; i++)); do e2e_keys Up; done
}
stop() {
  e2e_keys Escape
  [[ "$(e2e_wait_exit 15)" == 0 ]] || e2e_fail "$CASE: the program did not end with status 0"
}

# 15 January, noon in New York, a user in Los Angeles.
start_at "2025-01-15 17:00:03" America/Los_Angeles
clock_line 09:00
city "NEW YORK" "NEW YORK, NY" "EASTERN" 12:00
city PHOENIX "PHOENIX, AZ" "MOUNTAIN -2" 10:00
city HONOLULU "HONOLULU, HI" "HAWAII   -5" 07:00
city GANDER "GANDER, NEWFOUNDLAND" "NEWFNDLD +1:30" 13:30
city REGINA "REGINA, SASKATCHEWAN" "CENTRAL  -1" 11:00
city "MEXICO CITY" "MEXICO CITY, MX" "CENTRAL  -1" 11:00
city "SAN JUAN" "SAN JUAN, PR" "ATLANTIC +1" 13:00
city ANCHORAGE "ANCHORAGE, AK" "ALASKA   -4" 08:00
ready 0 12:00 "New York, NY"
ready 1 07:00 "Hawaii"
ready 2 10:00 "Arizona"  # the exchange is none the data names: the state alone
ready 3 ""
stop
echo "ok: 15 January, user in Los Angeles"

# 15 July, noon in New York, a user in Berlin.
start_at "2025-07-15 16:00:03" Europe/Berlin
clock_line 18:00
city "NEW YORK" "NEW YORK, NY" "EASTERN" 12:00
city PHOENIX "PHOENIX, AZ" "MOUNTAIN -3" 09:00
city HONOLULU "HONOLULU, HI" "HAWAII   -6" 06:00
city GANDER "GANDER, NEWFOUNDLAND" "NEWFNDLD +1:30" 13:30
city REGINA "REGINA, SASKATCHEWAN" "CENTRAL  -2" 10:00
city "MEXICO CITY" "MEXICO CITY, MX" "CENTRAL  -2" 10:00
city "SAN JUAN" "SAN JUAN, PR" "ATLANTIC" 12:00
city ANCHORAGE "ANCHORAGE, AK" "ALASKA   -4" 08:00
ready 1 06:00
ready 2 09:00  # Arizona keeps no daylight time
stop
echo "ok: 15 July, user in Berlin"

# 9 March: New York sprang forward at 07:00 UTC; Chicago and Anchorage follow later, and the
# user in Los Angeles is still on the 8th.
start_at "2025-03-09 07:30:03" America/Los_Angeles
clock_line 23:30
city "NEW YORK" "NEW YORK, NY" "EASTERN" 03:30
city CHICAGO "CHICAGO, IL" "CENTRAL  -2" 01:30
city PHOENIX "PHOENIX, AZ" "MOUNTAIN -3" 00:30
city HONOLULU "HONOLULU, HI" "HAWAII   -6" 21:30
city GANDER "GANDER, NEWFOUNDLAND" "NEWFNDLD +1:30" 05:00
city REGINA "REGINA, SASKATCHEWAN" "CENTRAL  -2" 01:30
city "MEXICO CITY" "MEXICO CITY, MX" "CENTRAL  -2" 01:30
city "SAN JUAN" "SAN JUAN, PR" "ATLANTIC" 03:30
city ANCHORAGE "ANCHORAGE, AK" "ALASKA   -5" 22:30
stop
echo "ok: the day the United States' clocks spring forward"

# 2 November: New York fell back at 06:00 UTC; Chicago is still on daylight time, an hour
# ahead of its standard time, so it reads New York's time.
start_at "2025-11-02 06:30:03" Europe/Berlin
clock_line 07:30
city "NEW YORK" "NEW YORK, NY" "EASTERN" 01:30
city CHICAGO "CHICAGO, IL" "CENTRAL" 01:30
city PHOENIX "PHOENIX, AZ" "MOUNTAIN -2" 23:30
city HONOLULU "HONOLULU, HI" "HAWAII   -5" 20:30
city GANDER "GANDER, NEWFOUNDLAND" "NEWFNDLD +1:30" 03:00
city REGINA "REGINA, SASKATCHEWAN" "CENTRAL  -1" 00:30
city "MEXICO CITY" "MEXICO CITY, MX" "CENTRAL  -1" 00:30
city "SAN JUAN" "SAN JUAN, PR" "ATLANTIC +1" 02:30
city ANCHORAGE "ANCHORAGE, AK" "ALASKA   -3" 22:30
stop
echo "ok: the day the United States' clocks fall back"

# Berlin's own changes move the user's clock and nothing in the finder.
start_at "2025-03-30 01:30:03" Europe/Berlin
clock_line 03:30
city "NEW YORK" "NEW YORK, NY" "EASTERN" 21:30
city PHOENIX "PHOENIX, AZ" "MOUNTAIN -3" 18:30
city GANDER "GANDER, NEWFOUNDLAND" "NEWFNDLD +1:30" 23:00
city "SAN JUAN" "SAN JUAN, PR" "ATLANTIC" 21:30
stop
start_at "2025-10-26 02:05:03" Europe/Berlin
clock_line 03:05
city "NEW YORK" "NEW YORK, NY" "EASTERN" 22:05
city HONOLULU "HONOLULU, HI" "HAWAII   -6" 16:05
city REGINA "REGINA, SASKATCHEWAN" "CENTRAL  -2" 20:05
city "MEXICO CITY" "MEXICO CITY, MX" "CENTRAL  -2" 20:05
city ANCHORAGE "ANCHORAGE, AK" "ALASKA   -4" 18:05
stop
echo "ok: the days Berlin's clocks change"
echo "PASS: time zones and local times under faketime and TZ"

#!/usr/bin/env bash
# The desk accessories in a real terminal, on a clock set to Saturday 15 January 1994 by faketime:
# Z (the month grid, today's cell, month and year keys, a Sunday-first month, the year limit,
# dragging), C (tape, chaining, error, memory mark, the tape kept between visits, clearing), A and T
# (browsing and searching), G (a won and a lost game, giving up) and Q (typing, insert, move mode,
# printing through a printer that is first missing, the 155-character limit), each at its rows and
# columns, and the directory screen intact after each.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_keys_accessories.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist" \
  "Brightwater Plumbing" "555-0199" "Emergency line"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
printer="$E2E_WORK/lpt/memo.prn"  # its directory appears later: the printer is "switched on"

rep() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }

keys_use_faketime "1994-01-15 10:00:00"
keys_start "DOLVANE_PRINTER=$printer" -- /N
e2e_past_title
e2e_settle
directory="$(keys_body)"
back_on_directory() { expect_body "$directory" "$1"; }  # WHAT: the directory screen as it was
# The clock line runs on the faked clock.
expect_at 25 27 " Current Time:  10:0"

# ---- Z: calendar ----
# Window 1 has its view at screen column 41, row 2: window (r, c) is screen (r + 1, c + 40).
week_row() {  # K LABELS...: the grid row of week K (0-5), screen row 7 + 2K, from column 42
  local k="$1" s="│" d
  shift
  for d in "$@"; do s+="$(printf ' %2s │' "$d")"; done
  expect_at $((7 + 2 * k)) 42 "$s"
}
expect_month() {  # TITLE FIRST_DAY_OF_WEEK0 ...: the title and the six week rows
  local title="$1"
  shift
  expect_at 2 $((40 + (38 - ${#title}) / 2 - 4)) "      $title      "
  local k
  for ((k = 0; k < 6; k++)); do week_row "$k" ${@:$((7 * k + 1)):7}; done
}
e2e_type z
expect_at 5 44 "SU   MO   TU   WE   TH   FR   SA"
expect_at 6 41 " ┌$(rep '────┬' 6)────┐"
expect_at 8 41 " ├$(rep '────┼' 6)────┤"
expect_at 18 41 " └$(rep '────┴' 6)────┘"
expect_at 20 41 "+ - Next Month     Page Up - Next Year"
expect_at 21 41 "- - Last Month   Page Down - Last Year"
expect_at 1 40 "╔$(rep '═' 38)╗"
expect_style 5 44 32 14 0
expect_style 20 41 1 11 0
expect_style 20 43 12 15 0
expect_month "January, 1994" 26 27 28 29 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 \
  16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 1 2 3 4 5
# Today, Saturday the 15th, blinks white on blue; the 14th and the 16th do not.
expect_style 11 74 2 31 1
expect_style 11 69 2 15 0
expect_style 13 44 2 15 0
e2e_type +
expect_month "February, 1994" 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 \
  20 21 22 23 24 25 26 27 28 1 2 3 4 5 6 7 8 9 10 11 12
expect_style 11 74 2 15 0  # the 19th: no day is today's in February
e2e_keys PPage PPage PPage PPage
# February 1998 starts on a Sunday: no days of January, the last two rows are 1-14 March.
expect_month "February, 1998" 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 \
  22 23 24 25 26 27 28 1 2 3 4 5 6 7 8 9 10 11 12 13 14
e2e_keys PPage PPage  # 99 is the last year: the second Page Up changes nothing
expect_month "February, 1999" 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 \
  21 22 23 24 25 26 27 28 1 2 3 4 5 6 7 8 9 10 11 12 13
e2e_keys NPage NPage NPage NPage NPage
e2e_type _
expect_month "January, 1994" 26 27 28 29 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 \
  16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 1 2 3 4 5
expect_style 11 74 2 31 1
e2e_type -
expect_month "December, 1993" 28 29 30 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 \
  19 20 21 22 23 24 25 26 27 28 29 30 31 1 2 3 4 5 6 7 8
expect_style 11 59 2 15 0  # the 15th of December is not today
e2e_type "=x7"  # = is next month; letters and digits do nothing
expect_month "January, 1994" 26 27 28 29 30 31 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 \
  16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31 1 2 3 4 5
e2e_keys Down Down Down  # dragged: rows 2 to 4 only
expect_at 4 48 "      January, 1994      "
expect_at 7 44 "SU   MO   TU   WE"
e2e_keys Left
expect_at 4 47 "      January, 1994      "
e2e_keys Escape
back_on_directory "Z"
echo "ok: Z"

# ---- C: calculator ----
# Window 1 again at column 41, row 2. The tape is screen rows 3-7 and the entry row 8, each
# right-aligned against column 73.
expect_display() {  # TAPE1..TAPE5 ENTRY
  local i=0 t
  for t in "$@"; do
    expect_at $((3 + i)) 48 "$(printf '%26s' "$t")"
    i=$((i + 1))
  done
}
e2e_type c
expect_at 2 47 "╔$(rep '═' 26)╗"
expect_at 9 47 "╚$(rep '═' 26)╝"
expect_at 11 43 "│P(π)│  │R(√)│  │S(+/-)│  │N(RND#)│"
expect_at 13 44 "┌───┐  ┌───┐  ┌───┐  ┌───┐  ┌───┐"
expect_at 14 44 "│ 7 │  │ 8 │  │ 9 │  │ ! │  │ C │"
expect_at 17 44 "│ 4 │  │ 5 │  │ 6 │  │ X │  │ / │"
expect_at 20 44 "│ 1 │  │ 2 │  │ 3 │  │ + │  │ - │"
expect_at 23 44 "│ 0 │  │ . │  │ ^ │  │ = │  │ M │"
expect_style 14 46 1 15 0
expect_style 14 44 1 7 0
expect_display "" "" "" "" "" "0"
e2e_type "5+3="
expect_display "" "" "" "5" "8" "0"
expect_style 7 73 1 10 0
e2e_type "7/2="
expect_display "" "5" "8" "7" "3.5" "0"
e2e_type "1/3"
e2e_keys Enter
expect_display "8" "7" "3.5" "1" ".3333333333333333" "0"
e2e_type "5/.="  # a point alone is a zero divisor
expect_display "3.5" "1" ".3333333333333333" "5" "SORRY, INVALID ANSWER!" "0"
e2e_type "5/="  # no second operand yet: nothing happens
expect_display "1" ".3333333333333333" "5" "SORRY, INVALID ANSWER!" "5" "0"
e2e_type "c"
e2e_type "1234567890"  # the tenth digit is not taken
expect_at 8 48 "$(printf '%26s' 123456789)"
e2e_keys BSpace
expect_at 8 48 "$(printf '%26s' 12345678)"
e2e_type "m"
expect_at 2 43 "┌─┐"
expect_at 3 43 "│M│"
expect_at 4 43 "└─┘"
e2e_keys Escape
back_on_directory "C"
# The tape is kept: it comes back when it next moves.
e2e_type C
expect_display "" "" "" "" "" "0"
expect_at 3 43 "   "  # a new visit starts with an empty memory
e2e_type "4r"
expect_display ".3333333333333333" "5" "SORRY, INVALID ANSWER!" "5" "2" "2"
e2e_type "ccc"
expect_display "" "" "" "" "" "0"
e2e_keys Escape
back_on_directory "C, second visit"
echo "ok: C"

# ---- A: area codes ----
# Window 1 at column 24, row 2: window (r, c) is screen (r + 1, c + 23). The list is screen rows
# 12-24: the region at column 26, the code at column 74, the divider at column 69.
area_rows() {  # REGION CODE ...: the 13 list rows, from screen column 25
  local rows=() n=0
  while (($# > 0)); do
    rows+=("$(printf ' %-43s│    %-3s  ' "$1" "$2")")
    shift 2
    n=$((n + 1))
  done
  for ((; n < 13; n++)); do rows+=("$(printf '%44s│%9s' '' '')"); done
  local i
  for ((i = 0; i < 13; i++)); do expect_at $((12 + i)) 25 "${rows[i]}"; done
}
# The finder's rows of one state or province, "REGION" CODE pairs, from the table it is built with
# (rows FROM to TO of that state, 1-based).
table_rows() {  # STATE FROM TO
  python3 - "$here/../../src/numbering/area_code_rows.h" "$@" <<'PY'
import re, sys
path, state, first, last = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
rows = []
for region, code in re.findall(r'\{((?:"[^"]*"\s*)+), "(\d{3})"\}', open(path).read()):
    text = "".join(re.findall(r'"([^"]*)"', region))
    text = re.sub(r"\\([0-7]{3})", lambda m: bytes([int(m.group(1), 8)]).decode("cp437"), text)
    if (text.split(" (")[0]) == state:
        rows.append((text, code))
for text, code in rows[first - 1:last]:
    print(text); print(code)
PY
}
state_rows() {  # STATE FROM TO: area_rows of those rows
  local args=()
  mapfile -t args < <(table_rows "$@")
  area_rows "${args[@]}"
}
e2e_type a
expect_at 2 29 "Type the first few characters of the city, state,"
expect_at 3 29 "or province you are searching for, or type in the"
expect_at 4 29 "area code to find the matching location.         "
expect_at 5 29 "Also use: ↑, ↓, Page Up, Page Down, Home, and End"
expect_at 6 29 "to scroll the listing.  Escape to exit.           "
expect_at 7 31 "╔$(rep '═' 31)╗"
expect_at 9 31 "╚$(rep '═' 31)╝"
expect_at 10 31 "     CITY, STATE OR PROVINCE           AREA CODE"
expect_at 11 24 "$(rep '─' 45)┬$(rep '─' 10)"
expect_at 8 33 "_"
expect_style 8 33 1 31 0
expect_style 10 31 48 11 0
expect_at 12 25 " ALABAMA (Birmingham, Mobile, Huntsville)   │    205  "
state_rows ALABAMA 1 13
expect_style 12 26 40 15 0
expect_style 12 69 1 14 0
e2e_keys Down
area_rows "ALASKA (Fairbanks, Anchorage)" 907
e2e_keys End
area_rows "YUKON (Whitehorse)" 403 "YUKON (Whitehorse, Dawson)" 867
e2e_keys Down NPage  # past the last group: nothing moves
area_rows "YUKON (Whitehorse)" 403 "YUKON (Whitehorse, Dawson)" 867
e2e_keys Home
state_rows ALABAMA 1 13
e2e_keys Up PPage
state_rows ALABAMA 1 13
# Alabama, Alaska, Alberta, American Samoa, Anguilla, Antigua and Barbuda, Arizona, Arkansas,
# the Bahamas, Barbados, Bermuda, British Columbia and the British Virgin Islands come first.
e2e_keys Down NPage Down Down Down Down Down Down Down Down Down Down Down
area_rows "CALIFORNIA (Anaheim)" 714 "CALIFORNIA (Bakersfield, Santa Barbara)" 805 \
  "CALIFORNIA (Beverly Hills, Long Beach)" 310 "CALIFORNIA (Burbank)" 818 \
  "CALIFORNIA (Corona)" 909 "CALIFORNIA (Fresno)" 209 "CALIFORNIA (Los Angeles)" 213 \
  "CALIFORNIA (Oakland)" 510 "CALIFORNIA (Sacramento)" 916 "CALIFORNIA (San Diego)" 619 \
  "CALIFORNIA (San Francisco)" 415 "CALIFORNIA (San Jose)" 408 "CALIFORNIA (Santa Rosa)" 707
# California's codes of today follow its old rows, a list at a time.
e2e_keys Down
state_rows CALIFORNIA 14 26
e2e_keys Down
state_rows CALIFORNIA 27 39
e2e_keys Down
area_rows "CARIBBEAN ISLANDS" 809
e2e_keys Up Up Up
e2e_type san  # small letters search as capitals, anywhere in the region text
expect_at 8 33 "SAN_"
area_rows "CALIFORNIA (Bakersfield, Santa Barbara)" 805 "CALIFORNIA (San Diego)" 619 \
  "CALIFORNIA (San Francisco)" 415 "CALIFORNIA (San Jose)" 408 "CALIFORNIA (Santa Rosa)" 707 \
  "CALIFORNIA (Redwood City, San Mateo)" 650 "CALIFORNIA (Salinas, Santa Cruz, Monterey)" 831 \
  "CALIFORNIA (San Diego, La Jolla, Poway)" 858 \
  "NEW MEXICO (Albuquerque, Santa Fe)" 505 "OHIO (Sandusky, Toledo)" 419 \
  "PUERTO RICO (San Juan, Bayamon)" 809 "TEXAS (Abilene, El Paso, San Angelo)" 915 \
  "TEXAS (Austin, San Antonio, Corpus Christi)" 512
e2e_keys BSpace BSpace BSpace
e2e_type 942  # a code the finder never had
area_rows "ONTARIO (Toronto)" 942
e2e_keys BSpace BSpace BSpace
e2e_type san
e2e_keys BSpace BSpace
expect_at 8 33 "S_ "
e2e_settle
list_s="$(e2e_screen | sed -n 12,24p)"
e2e_keys BSpace  # empty again: the last list stays
expect_at 8 33 "_ "
e2e_settle
[[ "$(e2e_screen | sed -n 12,24p)" == "$list_s" ]] || keys_fail "Backspace to an empty text changed the list"
e2e_keys Down  # the page was not moved by the search
state_rows CALIFORNIA 14 26
e2e_keys Left
expect_at 2 28 "Type the first few characters"
e2e_keys Escape
back_on_directory "A"
echo "ok: A"

# ---- T: time zones ----
# Window 1 at column 32, row 2, 48 wide. The list is screen rows 12-24: city at column 33, zone at
# 59, local time at 74 (test_time_zones.sh checks the times; here the clock runs on).
zone_rows() {  # CITY ZONE ...: the 13 list rows up to the time, from screen column 33
  local rows=() n=0 i
  while (($# > 0)); do
    rows+=("$(printf '%-26s%-14s ' "$1" "$2")")
    shift 2
    n=$((n + 1))
  done
  for ((; n < 13; n++)); do rows+=("$(printf '%46s' '')"); done
  for ((i = 0; i < 13; i++)); do expect_at $((12 + i)) 33 "${rows[i]}"; done
}
e2e_type t
expect_at 2 34 "Type in the first few characters of"
expect_at 3 34 "the city name you are searching for."
expect_at 4 42 "Press Escape to exit."
expect_style 4 48 6 11 0
expect_at 6 35 "╔$(rep '═' 31)╗"
expect_at 8 35 "╚$(rep '═' 31)╝"
expect_at 9 60 "TIME ZONE "
expect_at 9 74 "LOCAL"
expect_at 10 74 "TIME"
expect_at 10 40 "CITY NAME          +/- EASTERN"
expect_at 11 32 "$(rep '─' 48)"
expect_at 7 37 "_"
expect_style 7 37 1 31 0
e2e_type san
expect_at 7 37 "SAN_"
expect_style 7 37 3 15 0
zone_rows "SAN ANTONIO, TX" "CENTRAL  -1" "SAN BERNADINO, CA" "PACIFIC  -3" \
  "SAN DIEGO, CA" "PACIFIC  -3" "SAN FRANCISCO, CA" "PACIFIC  -3" "SAN JOSE, CA" "PACIFIC  -3" \
  "SAN JUAN, PR" "ATLANTIC +1" "SANTA BARBARA, CA" "PACIFIC  -3" "SANTA FE, NM" "MOUNTAIN -2"
e2e_keys BSpace BSpace
expect_at 7 37 "S_ "
# Only the first 13 cities that begin with S, in table order.
zone_rows "SACRAMENTO, CA" "PACIFIC  -3" "SAGINAW, MI" "EASTERN    " \
  "ST JOHN, NEW BRUNSWICK" "ATLANTIC +1" "ST JOSEPH, MO" "CENTRAL  -1" "ST LOUIS, MO" "CENTRAL  -1" \
  "ST PAUL, MN" "CENTRAL  -1" "ST PETERSBURG, FL" "EASTERN    " "SALEM, OR" "PACIFIC  -3" \
  "SALT LAKE CITY, UT" "MOUNTAIN -2" "SAN ANTONIO, TX" "CENTRAL  -1" \
  "SAN BERNADINO, CA" "PACIFIC  -3" "SAN DIEGO, CA" "PACIFIC  -3" "SAN FRANCISCO, CA" "PACIFIC  -3"
e2e_keys BSpace
expect_at 7 37 "_ "
expect_at 24 33 "SAN FRANCISCO, CA         PACIFIC  -3    "  # the list stays
e2e_type "new 1,."  # digits and punctuation are ignored
expect_at 7 37 "NEW _"
zone_rows "NEW BEDFORD, MA" "EASTERN    " "NEW CASTLE, NEW BRUNSWICK" "ATLANTIC +1" \
  "NEW HAVEN, CT" "EASTERN    " "NEW ORLEANS, LA" "CENTRAL  -1" "NEW YORK, NY" "EASTERN    "
e2e_keys BSpace BSpace BSpace BSpace
e2e_type Miami
zone_rows "MIAMI BEACH, FL" "EASTERN    " "MIAMI, FL" "EASTERN    "
e2e_keys Escape
back_on_directory "T"
echo "ok: T"

# ---- G: hangman ----
# Window 1 at column 24, row 2: window (r, c) is screen (r + 1, c + 23). The phrase is on screen
# row 18 with its dashes on row 19; the letter board is row 22 (letter L at column 2 x code - 104).
declare -A phrases=(
  ["PLACE NAME"]="LEXINGTON KENTUCKY;ADDIS ABABA ETHIOPIA;AHMEDABAD INDIA;ALEXANDRIA EGYPT;AMMAN JORDON;ANKARA TURKEY;ANTWERP BELGIUM;ATHENS GREECE;AUCKLAND NEW ZEALAND;BAGHDAD IRAQ;BANGKOK THAILAND;BARCELONA SPAIN;BEIRUT LEBANON;BELFAST NORTHERN IRELAND;BELGRADE YUGOSLAVIA;BERLIN GERMANY;BERN SWITZERLAND;BIRMINGHAM ENGLAND;BOMBAY INDIA;BRISBANE AUSTRALIA"
  ["BOOK TITLE"]="UNCLE TOM'S CABIN;THE COLOR PURPLE;DRIVING MISS DAISY;SHIP OF FOOLS;VALLEY OF THE DOLLS;A TALE OF TWO CITIES;THE SECRET GARDEN;LITTLE WOMEN;THE MARTIAN CHRONICLES;BRAVE NEW WORLD;HUCKLEBERRY FINN;THE THREE MUSKETEERS;THE PELICAN BRIEF;THE HOBBIT;THE PRINCE AND THE PAUPER;ROOTS;THE VELVETEEN RABBIT;ADVISE AND CONSENT;THE AGONY AND THE ECSTACY;THE SOURCE"
  ["MOVIE TITLE"]="ALADDIN;DUMBO;APOCALYPSE NOW;OUT OF AFRICA;TOP GUN;BACK TO THE FUTURE;GHOSTBUSTERS;SLEEPING BEAUTY;THE EXORCIST;PINOCCHIO;KING KONG;SLEEPLESS IN SEATTLE;THE BIRTH OF A NATION;SOPHIE'S CHOICE;ON GOLDEN POND;SISTER ACT;THE SOUND OF MUSIC;MUTINY ON THE BOUNTY;GOODBYE MISTER CHIPS;STAGECOACH"
  ["CLICHE'S"]="ACID TEST;AXE TO GRIND;BAG AND BAGGAGE;BEST LAID PLANS;BEST FOOT FORWARD;LARGER THAN LIFE;BONE OF CONTENTION;BRIGHT AND EARLY;BUDDING GENIUS;BURNING QUESTION;BUSY AS A BEE;CAUGHT RED HANDED;CHECKERED CAREER;CRYING NEED;DEAD GIVEAWAY;DISCREET SILENCE;DOWN ONE'S ALLEY;DRASTIC ACTION;DRAW THE LINE;EAT ONE'S HAT"
)
G_PATTERN="" G_FIRST=0 G_TOPIC="" G_PHRASE="" G_WHY=""
# Reads a fresh puzzle from the screen: its topic, and its shape (L a letter to find, ' and blank
# shown at once) from the dashes and the characters shown; 1 (reason in G_WHY) when the screen does
# not show a fresh puzzle.
parse_puzzle() {
  local dashes shown topic i first=0 last=0
  dashes="$(keys_text_at 19 24 56)"
  shown="$(keys_text_at 18 24 56)"
  topic="$(keys_text_at 15 24 56)"
  [[ "$topic" =~ TOPIC:\ (.*[^ ]) ]] || { G_WHY="no topic on row 15: '$topic'"; return 1; }
  G_TOPIC="${BASH_REMATCH[1]}"
  for ((i = 0; i < 56; i++)); do
    if [[ "${dashes:i:1}" == "-" ]]; then
      ((first == 0)) && first=$((i + 24))
      last=$((i + 24))
    fi
  done
  ((first > 0)) || { G_WHY="no dashes on row 19"; return 1; }
  G_PATTERN=""
  for ((i = first - 24; i <= last - 24; i++)); do
    if [[ "${dashes:i:1}" != "-" ]]; then
      [[ "${shown:i:1}" == " " ]] || { G_WHY="a character without a dash: '${shown:i:1}'"; return 1; }
      G_PATTERN+=" "
    elif [[ "${shown:i:1}" == "'" ]]; then
      G_PATTERN+="'"
    else
      [[ "${shown:i:1}" == " " ]] || { G_WHY="a letter shown before it was guessed: '${shown:i:1}'"; return 1; }
      G_PATTERN+="L"
    fi
  done
  G_FIRST="$first"
}
# Waits for a fresh puzzle and checks where its topic and phrase start.
read_puzzle() {
  local deadline
  deadline=$(($(date +%s%N) + KEYS_POLL * 1000000000))
  until parse_puzzle; do
    (($(date +%s%N) < deadline)) || keys_fail "$G_WHY"
    sleep 0.05
  done
  local tline="TOPIC: $G_TOPIC" len="${#G_PATTERN}"
  expect_at 15 $((23 + (55 - ${#tline}) / 2 + 3)) "$tline"
  expect_style 15 $((23 + (55 - ${#tline}) / 2 + 3)) 7 11 0
  ((G_FIRST == (55 - len) / 2 + 26)) || keys_fail "a phrase of $len characters starts at column $G_FIRST"
}
# Waits until the whole phrase of the puzzle read last is shown (given up or lost); prints it.
shown_phrase() {
  local deadline given
  deadline=$(($(date +%s%N) + KEYS_POLL * 1000000000))
  while :; do
    given="$(keys_text_at 18 "$G_FIRST" "${#G_PATTERN}")"
    [[ "$(sed "s/[A-Z]/L/g" <<<"$given")" == "$G_PATTERN" ]] && break
    (($(date +%s%N) < deadline)) || keys_fail "the phrase shown, '$given', does not fit its dashes '$G_PATTERN'"
    sleep 0.05
  done
  echo "$given"
}
# Finds the puzzle among the known phrases of its topic; 1 when it cannot be told for sure.
identify_puzzle() {
  read_puzzle
  G_PHRASE=""
  local list="${phrases[$G_TOPIC]:-}" p n=0
  [[ -n "$list" ]] || return 1
  IFS=';' read -r -a cands <<<"$list"
  for p in "${cands[@]}"; do
    if [[ "$(sed "s/[A-Z]/L/g" <<<"$p")" == "$G_PATTERN" ]]; then G_PHRASE="$p"; n=$((n + 1)); fi
  done
  ((n == 1))
}
# Gives up until a puzzle can be told for sure.
known_puzzle() {
  local tries
  for ((tries = 0; tries < 40; tries++)); do
    if identify_puzzle; then return 0; fi
    e2e_keys Enter
    shown_phrase >/dev/null
    e2e_keys Enter
  done
  keys_fail "no puzzle that the test can tell in 40 tries"
}
board_col() { echo $((2 * $(printf '%d' "'$1") - 104)); }
lower() { tr 'A-Z' 'a-z' <<<"$1"; }

e2e_type g
expect_at 2 24 "$(printf '%25s%s%24s' '' HANGMAN '')"
expect_style 2 24 56 15 1
expect_at 3 24 "$(rep '─' 56)"
expect_at 5 49 "╒═════╗"
expect_at 6 55 "║"
expect_at 9 55 "║"
expect_at 10 44 "╔$(rep '═' 10)╩$(rep '═' 6)╗"
expect_at 11 44 "╚$(rep '═' 17)╝"
expect_at 14 24 "$(rep '─' 56)"
expect_at 16 24 "$(rep '─' 56)"
expect_at 21 24 "─$(rep '┬─' 27)─"
expect_at 22 24 " $(rep '│ ' 27) "
expect_at 23 24 "─$(rep '┴─' 27)─"
expect_at 24 26 "Escape - Exit      Enter - Solve And Go To Next Puzzle"
expect_style 24 26 6 11 0
expect_style 24 32 13 15 0

# Giving up shows the whole phrase, in its place, without a message.
read_puzzle
e2e_keys Enter
shown_phrase >/dev/null
expect_style 18 "$G_FIRST" "${#G_PATTERN}" 11 0
expect_at 20 25 "$(printf '%55s' '')"
e2e_type "xyz"  # letters do nothing after the end of a puzzle
e2e_settle
[[ "$(keys_text_at 22 25 54)" == "$(rep '│ ' 27)" ]] || keys_fail "a letter was taken after giving up"
e2e_keys Enter

# A won game: one miss (guessed twice, counted once), then every letter.
known_puzzle
miss="$(tr -d "$G_PHRASE" <<<"ZQXJKVWYFBGPMUCLDHRSNIOTEA" | cut -c1)"
e2e_type "$(lower "$miss")"
expect_at 6 48 " O "
expect_style 6 49 1 15 0
expect_at 22 "$(board_col "$miss")" "$miss"
expect_style 22 "$(board_col "$miss")" 1 11 0
e2e_type "$miss"  # the same miss again, as a capital
e2e_settle
expect_at 7 48 "   "
letters="$(tr -d " '" <<<"$G_PHRASE" | fold -w1 | sort -u | tr -d '\n')"
for ((i = 0; i < ${#letters}; i++)); do
  l="${letters:i:1}"
  e2e_type "$(lower "$l")"
  expect_at 22 "$(board_col "$l")" "$l"
done
expect_at 18 "$G_FIRST" "$G_PHRASE"
expect_at 20 44 "We've Got A Winner!"
expect_style 20 44 19 12 0
expect_at 7 48 "   "  # still one miss only
e2e_keys Enter

# A lost game: six misses draw the whole figure and show the phrase.
expect_at 20 42 "$(printf '%22s' '')"
expect_at 6 48 "   "  # the figure is gone with the new puzzle
known_puzzle
misses="$(tr -d "$G_PHRASE" <<<"ZQXJKVWYFBGPMUCLDHRSNIOTEA" | cut -c1-6)"
e2e_type "$(lower "$misses")"
expect_at 6 48 " O "
expect_at 7 48 "┌┼┐"
expect_at 8 48 "┌┴┐"
expect_at 20 42 "Sorry, You Didn't Win!"
expect_style 20 42 22 12 0
expect_at 18 "$G_FIRST" "$G_PHRASE"
e2e_keys Escape
back_on_directory "G"
echo "ok: G"

# ---- Q: quick memo ----
# Window 1 at column 20, row 7: memo rows 1-4 are screen rows 7-10 from column 20 (one further
# right once dragged), the rule row 11, the key line row 12.
key_line() { printf 'F10%-8sEsc%-7sTab%-8sIns%-4s' -Print -Exit "$1" "$2"; }
memo_rows() {  # TOP COL ROW1..ROW4: the memo's four rows from screen row TOP, column COL
  local i="$1" col="$2" r
  shift 2
  for r in "$@"; do
    expect_at "$i" "$col" "$(printf '%-39s' "$r")"
    i=$((i + 1))
  done
}
e2e_type q
expect_at 6 19 "╔$(rep '═' 39)╗"
expect_at 13 19 "╚$(rep '═' 39)╝"
expect_at 11 20 "$(rep '─' 39)"
expect_at 12 20 "$(key_line -Crsor -Off)"
expect_style 12 20 3 11 0
expect_style 12 23 6 15 0
memo_rows 7 20 "" "" "" ""
expect_style 7 20 1 1 15  # the cursor cell on opening
# The printer's directory does not exist yet: the message replaces the key line for 2 seconds.
e2e_keys F10
expect_at 12 20 " The Printer Is Not Ready!  Try Again. "
expect_style 12 20 39 12 0
e2e_wait_gone "The Printer Is Not Ready" 6
expect_at 12 20 "$(key_line -Crsor -Off)"
[[ ! -e "$printer" ]] || keys_fail "the memo reached a printer that was not there"
e2e_type "Hello memo"
memo_rows 7 20 "Hello memo" "" "" ""
expect_style 7 20 10 11 0
expect_style 7 30 1 0 7  # the cursor after the text
e2e_keys Enter
e2e_type "second line"
memo_rows 7 20 "Hello memo" "second line" "" ""
e2e_keys IC
expect_at 12 20 "$(key_line -Crsor '-On ')"
e2e_keys Home
e2e_type "X"  # inserted before the first character: the whole text moves on by one
memo_rows 7 20 "XHello memo" " second line" "" ""
expect_style 7 21 1 0 7
e2e_keys Tab
expect_at 12 20 "$(key_line '-Move  ' '-On ')"
e2e_keys Right Down  # move mode: the arrows move the window
expect_at 7 20 "╔$(rep '═' 39)╗"
memo_rows 8 21 "XHello memo" " second line" "" ""
e2e_keys Up
memo_rows 7 21 "XHello memo" " second line" "" ""
e2e_keys End  # End still acts on the text: after the last character
expect_style 8 33 1 0 7
e2e_keys Tab Up Left Left
expect_at 12 21 "$(key_line -Crsor '-On ')"
expect_style 7 31 1 0 7  # the cursor on cell 10
mkdir -p "$(dirname "$printer")"
e2e_keys F10
expected_print="$E2E_WORK/expected.prn"
printf '%-39s\r\n%-39s\r\n%-39s\r\n%-39s\r\n\r\n' "XHello memo" " second line" "" "" >"$expected_print"
for _ in $(seq 1 50); do [[ -s "$printer" ]] && break; sleep 0.1; done
sleep 0.3
keys_expect_file "$printer" "$expected_print"
memo_rows 7 21 "XHello memo" " second line" "" ""
e2e_keys Escape
back_on_directory "Q"
# A new visit starts blank, in overwrite mode; 155 characters fill it and the rest are refused.
e2e_type Q
expect_at 12 20 "$(key_line -Crsor -Off)"
memo_rows 7 20 "" "" "" ""
alpha="ABCDEFGHIJKLMNOPQRSTUVWXYZ"
long="$alpha$alpha$alpha$alpha$alpha$alpha$alpha"
long="${long:0:160}"
e2e_type "$long"
memo_rows 7 20 "${long:0:39}" "${long:39:39}" "${long:78:39}" "${long:117:38}"
expect_style 10 58 1 0 7  # the cursor stops on cell 155, which never holds text
e2e_keys IC Home
e2e_type "*"  # inserting into a full memo pushes its last character out
memo_rows 7 20 "*${long:0:38}" "${long:38:39}" "${long:77:39}" "${long:116:38}"
e2e_keys F10
printf '%-39s\r\n%-39s\r\n%-39s\r\n%-39s\r\n\r\n' "*${long:0:38}" "${long:38:39}" "${long:77:39}" "${long:116:38}" >>"$expected_print"
for _ in $(seq 1 50); do (($(wc -c <"$printer") >= $(wc -c <"$expected_print"))) && break; sleep 0.1; done
sleep 0.3
keys_expect_file "$printer" "$expected_print"
e2e_keys Escape
back_on_directory "Q, second visit"
echo "ok: Q"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
keys_expect_file "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
[[ "$(ls "$E2E_DATA")" == "phonelis" ]] || keys_fail "files left besides phonelis: $(ls "$E2E_DATA" | tr '\n' ' ')"
echo "PASS [$KEYS_MODE]: accessory keys"

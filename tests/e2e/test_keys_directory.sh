#!/usr/bin/env bash
# The directory screen's own keys in a real terminal: the selection keys with their wrapping and
# paging, the keys that do nothing without a modem, Ins, E and N with the entry form laid over the
# list row, Del with its prompt, F with F2, and S; the list on screen and phonelis byte for byte
# after every change.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_keys_directory.sh DLV13}"

# The directory as the test expects it: name, number, notes per entry.
entries=(
  "Young, Robert" "555-0101" "Accountant"
  "Abernathy, Clara" "555-0142" "Dentist, Tuesdays only"
  "Brightwater Plumbing" "1-800-555-0199 ext. 4471" "Emergency line, 24 hours"
  "Carter Smith" "555-0104" "Neighbour"
  "delgado, maria" "555-0105" "small first letter"
  "Anna" "555-0107" ""
  "Ann" "555-0106" "Ann sorts before Anna"
  "Foster Blacksmiths" "555-0108" "Gates and railings"
  "Garage on Elm" "555-0109" ""
  "Hill, Ian" "x5550110" "dialled without the prefix"
  "Ivy Bakery" "555-0111" "Cakes"
  "Jones, Kim" "555-0112" "works at Smithfield"
  "Kent, Lee" "555-0113" ""
  "Lopez, Mia" "555-0114" "Vet"
  "Moss, Ned" "555-0115" "alone on page two"
)
count() { echo $((${#entries[@]} / 3)); }
e2e_phonelis "$E2E_DATA/phonelis" "${entries[@]}"

expected="$E2E_WORK/expected-phonelis"
expect_phonelis() {  # WHAT: phonelis holds exactly the entries above
  e2e_phonelis "$expected" "${entries[@]}"
  keys_expect_file "$E2E_DATA/phonelis" "$expected"
  local n
  n="$(count)"
  [[ $(wc -c <"$E2E_DATA/phonelis") -eq $((${#n} + 2 + 91 * n)) ]] || keys_fail "$1: phonelis is not count digits + 2 + 91 x count bytes"
}

# One list row as the screen shows it: name 21, the first 17 characters of the number, notes 38.
list_row() { printf '║%-21.21s│%-17.17s│%-38.38s║' "$1" "$2" "$3"; }

# expect_page SEL: rows 4-17 show the page of entry SEL, SEL in the highlight colours (black on
# light grey for white-on-black text), the other rows in the normal text colours.
expect_page() {
  local sel="$1" top i rows=() n
  n="$(count)"
  top=$(((sel - 1) / 14 * 14 + 1))
  for ((i = top; i < top + 14; i++)); do
    if ((i <= n)); then
      rows+=("$(list_row "${entries[3 * (i - 1)]}" "${entries[3 * (i - 1) + 1]}" "${entries[3 * (i - 1) + 2]}")")
    else
      rows+=("$(list_row "" "" "")")
    fi
  done
  expect_rows 4 "${rows[@]}"
  local row=$((sel - top + 4))
  expect_style "$row" 2 21 0 7
  expect_style "$row" 24 17 0 7
  expect_style "$row" 42 38 0 7
  local other=$((row == 4 ? 5 : 4))
  expect_style "$other" 2 21 15 0
  expect_style "$row" 1 1 14 0
}

keys_start -- /N
e2e_past_title
expect_page 1

# ---- selection keys ----
e2e_keys Down
expect_page 2
e2e_keys Up Up
expect_page 15  # Up from the first entry wraps to the last one, alone at the top of page 2
e2e_keys Down
expect_page 1  # and Down from the last wraps to the first
e2e_keys NPage
expect_page 15
e2e_keys NPage
expect_page 1  # 15 + 14 is past the end: back to entry 1, not to the last entry
e2e_keys PPage
expect_page 15  # 1 - 14 is below 1: the last entry
e2e_keys Home
expect_page 1
e2e_keys End
expect_page 15
e2e_keys Home Down Down
expect_page 3
echo "ok: selection keys"

# ---- keys that do nothing here: Enter and M without a modem, H, F10 without a call, and every
# key that the command loop's key table does not take (listed by a tool built from that table) ----
unused_keys="$("$(dirname "$E2E_DLV")/dolvane_key_table")"
[[ -n "$unused_keys" ]] || keys_fail "no unused keys listed"
e2e_settle
before="$(keys_body)"
for k in Enter m M h F10 $unused_keys; do
  e2e_keys "$k"
done
e2e_settle
[[ "$(keys_body)" == "$before" ]] || keys_fail "Enter, M, H, F10 or an unused key changed the screen"
expect_page 3
echo "ok: ignored keys"

# ---- Ins: a blank entry in front of the selection, edited in place ----
inode="$(keys_inode "$E2E_DATA/phonelis")"
e2e_keys IC
expect_at 6 1 "$(list_row "" "" "")"
expect_at 7 2 "Brightwater Plumbing"
e2e_type "New Person"
expect_at 6 2 "New Person           "
expect_style 6 2 21 15 0  # the input window, not the highlight
e2e_keys Enter
# The number hint sits two rows below the entry row, from column 10, in its frame.
expect_at 8 10 " Start The Number With 'X' To Ignore Prefix."
expect_at 7 9 "╔$(printf '═%.0s' {1..45})╗"
expect_at 9 9 "╚$(printf '═%.0s' {1..45})╝"
expect_style 8 10 45 14 0
expect_at 6 2 "New Person           │"
number="1-555-010-9999 ext. 1234567890"  # 30 characters
e2e_type "$number"
# The 17-column window scrolls: the last 16 characters and the cursor after them.
expect_at 6 24 "${number:14:16} "
e2e_keys Enter
expect_not_on_screen "Start The Number With"
expect_at 6 24 "${number:0:17}│"
e2e_type "typed in the e2e test"
e2e_keys Enter
entries=("${entries[@]:0:6}" "New Person" "$number" "typed in the e2e test" "${entries[@]:6}")
expect_page 3
expect_phonelis "Ins"
[[ "$(keys_inode "$E2E_DATA/phonelis")" != "$inode" ]] || keys_fail "Ins did not rewrite phonelis"
echo "ok: Ins"

# ---- E: all three fields; Esc restores one field, Tab goes round again ----
e2e_type e
expect_style 6 2 21 15 0  # the row is shown without the highlight
expect_style 6 24 17 15 0
e2e_keys BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type " Name"
expect_at 6 2 "New Name             "
e2e_keys Tab
expect_at 8 10 " Start The Number With 'X' To Ignore Prefix."
e2e_type "99"
e2e_keys Escape  # the number goes back to what it was
expect_not_on_screen "Start The Number With"
expect_at 6 24 "${number:0:17}"
e2e_type " (edited)"
e2e_keys Tab  # round again, from the name
e2e_type "XYZ"
expect_at 6 2 "New NameXYZ"
e2e_keys Escape  # back to the name the first pass stored, not the one before the form
expect_at 6 2 "New Name             "
e2e_keys Enter Enter
entries[6]="New Name"
entries[8]="typed in the e2e test (edited)"
expect_page 3
expect_phonelis "E"
echo "ok: E"

# ---- N: only the notes; Esc restores them and the file is still written ----
inode="$(keys_inode "$E2E_DATA/phonelis")"
e2e_type n
e2e_keys BSpace BSpace BSpace
e2e_type "zzz"
expect_at 6 42 "typed in the e2e test (editzzz"
expect_style 6 2 21 0 7  # the rest of the row keeps its highlight
e2e_keys Escape
expect_page 3
expect_phonelis "N, Esc"
[[ "$(keys_inode "$E2E_DATA/phonelis")" != "$inode" ]] || keys_fail "N with Esc did not rewrite phonelis"
e2e_type N
e2e_keys End BSpace BSpace BSpace BSpace BSpace BSpace BSpace BSpace
e2e_type "(N)"
e2e_keys Enter
entries[8]="typed in the e2e test (N)"
expect_page 3
expect_phonelis "N"
echo "ok: N"

# ---- Del: the prompt names the entry; N and Esc cancel, other keys wait, Y deletes ----
e2e_keys Down  # entry 4, "Brightwater Plumbing", 20 characters: the prompt starts at column 2
prompt="Are You Sure You Want To Delete Brightwater Plumbing?   (Y)es Or (N)o"
inode="$(keys_inode "$E2E_DATA/phonelis")"
e2e_keys DC
expect_at 8 5 "$prompt"
expect_at 7 3 "┌$(printf '─%.0s' {1..72})┐"
expect_at 9 3 "└$(printf '─%.0s' {1..72})┘"
expect_style 8 5 32 10 0
expect_style 8 37 20 15 0
expect_style 8 57 5 14 0
expect_style 8 62 1 15 0
expect_style 8 63 8 14 0
expect_style 8 71 1 15 0
expect_style 8 72 2 14 0
expect_style 7 3 74 12 0
e2e_type q
e2e_keys Enter
e2e_keys Right  # the prompt moves one column right
expect_at 8 6 "$prompt"
expect_at 7 4 "┌───"
e2e_type n
expect_not_on_screen "Are You Sure"
expect_page 4
e2e_keys DC
expect_at 8 5 "$prompt"
e2e_keys Escape
expect_not_on_screen "Are You Sure"
[[ "$(keys_inode "$E2E_DATA/phonelis")" == "$inode" ]] || keys_fail "a cancelled Del rewrote phonelis"
e2e_keys DC
expect_at 8 5 "$prompt"
e2e_type y
entries=("${entries[@]:0:9}" "${entries[@]:12}")
expect_page 4  # the entry that followed now stands at the selection
expect_phonelis "Del"

# The last entry is not removed but blanked: the count stays.
e2e_keys End
expect_page 15
e2e_keys DC
expect_at 8 11 "Are You Sure You Want To Delete Moss, Ned?   (Y)es Or (N)o"
e2e_type Y
entries[42]="" entries[43]="" entries[44]=""
expect_page 15
expect_phonelis "Del on the last entry"
# A blank name: the prompt starts at column 12 of the window.
e2e_keys DC
expect_at 8 15 "Are You Sure You Want To Delete ?   (Y)es Or (N)o"
e2e_type N
expect_not_on_screen "Are You Sure"
echo "ok: Del"

# ---- F: incremental find, any field, any case; F2 goes on; Esc keeps the found entry ----
e2e_keys Home
expect_page 1
e2e_type f
expect_at 19 9 " Type The Letters To Search For.  'F2' To Continue.  'Esc' Exits "
expect_at 20 9 "$(printf '─%.0s' {1..65})"
expect_at 18 8 "╔═════"
expect_at 21 9 " █                   "
expect_style 19 9 65 14 0
expect_style 21 10 1 31 0
e2e_type s  # "Tuesdays" in the notes of entry 2
expect_at 21 9 " s█"
expect_page 2
e2e_type M
expect_page 4  # "Carter Smith"
e2e_type i
expect_at 21 9 " sMi█                  "
expect_style 21 10 3 15 0
expect_page 4
e2e_keys F2
expect_page 8  # "Foster Blacksmiths"
e2e_keys F2
expect_page 12  # "Smithfield" in the notes
e2e_keys F2
expect_page 4  # round from the top again
e2e_type q  # no entry holds "smiq": the selection stays
expect_at 21 9 " sMiq█"
expect_page 4
e2e_keys BSpace BSpace BSpace
expect_at 21 9 " s█   "
expect_page 2
e2e_keys BSpace
expect_page 1  # the empty text is in every entry
e2e_type "555-0111"  # a number, across the field boundary from the name's blanks
expect_page 11
e2e_keys Left  # arrows move the window
expect_at 19 8 " Type The Letters"
e2e_keys Escape
expect_not_on_screen "Type The Letters"
expect_page 11
e2e_type F
e2e_type "kent"
expect_page 13
e2e_keys Enter
expect_not_on_screen "Type The Letters"
expect_page 13
echo "ok: F"

# ---- S: sorted by the whole entry text as bytes; the selection index stays ----
inode="$(keys_inode "$E2E_DATA/phonelis")"
e2e_type s
sorted=()
sep=$'\x1f'
while IFS="$sep" read -r a b c; do sorted+=("$a" "$b" "$c"); done < <(
  for ((i = 0; i < ${#entries[@]}; i += 3)); do
    printf "%-21s%-30s%-38s$sep%s$sep%s$sep%s\n" "${entries[i]}" "${entries[i + 1]}" "${entries[i + 2]}" \
      "${entries[i]}" "${entries[i + 1]}" "${entries[i + 2]}"
  done | LC_ALL=C sort | cut -d"$sep" -f2-)
entries=("${sorted[@]}")
[[ "${entries[0]}" == "" && "${entries[3]}" == "Abernathy, Clara" && "${entries[6]}" == "Ann" &&
  "${entries[9]}" == "Anna" && "${entries[42]}" == "delgado, maria" ]] || keys_fail "the test's own sort is wrong"
expect_page 13
expect_phonelis "S"
[[ "$(keys_inode "$E2E_DATA/phonelis")" != "$inode" ]] || keys_fail "S did not rewrite phonelis"
# Already in order: nothing is written.
inode="$(keys_inode "$E2E_DATA/phonelis")"
e2e_type S
e2e_settle
expect_page 13
[[ "$(keys_inode "$E2E_DATA/phonelis")" == "$inode" ]] || keys_fail "S on a sorted directory rewrote phonelis"
echo "ok: S"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
expect_phonelis "after the exit"
[[ ! -e "$E2E_DATA/confdat.dat" ]] || keys_fail "confdat.dat was written without Save"
echo "PASS [$KEYS_MODE]: directory keys"

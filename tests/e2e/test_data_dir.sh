#!/usr/bin/env bash
# One phonebook from anywhere and no edit lost to a second copy, through the real program: the data
# directory from --dir or DOLVANE_HOME holds phonelis, confdat.dat and diallog.log while the current
# directory stays the user's; a second start on the same folder (by any spelling of it) is refused
# before the screen is touched; every save keeps phonelis~; a phonelis another program changed
# meanwhile is kept beside it; in a folder the program cannot write the file is rewritten in place;
# and a save that cannot be made is said at exit with the path and the reason.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_data_dir.sh DLV13}"
disk_error="There Has Been A Disk Error!"

said() {  # TEXT: a line of the program's standard error
  grep -qxF -- "$1" "$E2E_WORK/stderr" || e2e_fail "not said on standard error: '$1'"
}
same_bytes() {  # FILE EXPECTED WHAT
  cmp -s "$1" "$2" || e2e_fail "$3: $(od -c "$1" | head -5)"
}
insert() {  # NAME NUMBER: a new entry above the selection, through the entry form
  e2e_keys IC
  sleep 0.3
  e2e_type "$1"
  e2e_keys Enter
  e2e_wait_text "Start The Number With"
  e2e_type "$2"
  e2e_keys Enter Enter
  e2e_wait_gone "Start The Number With"
}
leave() {  # Esc; the status must be 0 and the terminal restored
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
  e2e_check_restored
}

book="$E2E_WORK/book"
mkdir -p "$book"
e2e_phonelis "$book/phonelis" "Abernathy, Clara" "555-0142" "Dentist"
cp "$book/phonelis" "$E2E_WORK/phonelis.0"

# ---- --dir from elsewhere: the data files live there, the current directory stays the user's ----
printf '#!/bin/sh\npwd >%q\n' "$E2E_WORK/shell.pwd" >"$E2E_WORK/shell"
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >%q\n' "$E2E_WORK/viewer.args" >"$E2E_WORK/viewer"
chmod +x "$E2E_WORK/shell" "$E2E_WORK/viewer"
printf 'a call\r\n' >"$book/diallog.log"
e2e_start SHELL="$E2E_WORK/shell" DOLVANE_VIEWER="$E2E_WORK/viewer" -- --dir "$book" --no-title /N
e2e_wait_text "Abernathy, Clara"
insert "FromDir" "555-0199"
e2e_wait_text "FromDir"
e2e_type x
e2e_wait_text "SETUP MENU"
e2e_type s
e2e_wait_gone "SETUP MENU"
e2e_type d
for _ in $(seq 1 100); do [[ -s "$E2E_WORK/shell.pwd" ]] && break; sleep 0.05; done
e2e_wait_text "FromDir"
e2e_type v
for _ in $(seq 1 100); do [[ -s "$E2E_WORK/viewer.args" ]] && break; sleep 0.05; done
e2e_wait_text "FromDir"
! e2e_on_screen "$disk_error" || e2e_fail "a disk error with --dir"
leave
e2e_phonelis "$E2E_WORK/expected" "FromDir" "555-0199" "" "Abernathy, Clara" "555-0142" "Dentist"
same_bytes "$book/phonelis" "$E2E_WORK/expected" "phonelis in the data directory"
same_bytes "$book/phonelis~" "$E2E_WORK/phonelis.0" "phonelis~ is not the file before the save"
[[ "$(head -c 14 "$book/confdat.dat")" == " 14           " ]] || e2e_fail "confdat.dat not saved in the data directory"
[[ -z "$(ls -A "$E2E_DATA")" ]] || e2e_fail "files were made in the current directory: $(ls -A "$E2E_DATA")"
[[ "$(cat "$E2E_WORK/shell.pwd")" == "$E2E_DATA" ]] || e2e_fail "the shell started in $(cat "$E2E_WORK/shell.pwd")"
[[ "$(tail -n 1 "$E2E_WORK/viewer.args")" == "$book/diallog.log" ]] ||
  e2e_fail "the log viewer was given $(cat "$E2E_WORK/viewer.args")"
[[ ! -s "$E2E_WORK/stderr" ]] || e2e_fail "something was said: $(cat "$E2E_WORK/stderr")"
cp "$book/phonelis" "$E2E_WORK/phonelis.1"

# ---- DOLVANE_HOME; a second start on the same folder is refused before the screen ----
ln -s book "$E2E_WORK/book-link"
e2e_start DOLVANE_HOME="$book" -- --no-title /N
e2e_wait_text "FromDir"
pid="$(e2e_pid)"
second() {  # WANT-STATUS WANT-MESSAGE ARGS...: a second start in $E2E_WORK
  local want_status="$1" want="$2" status=0
  shift 2
  (cd "$E2E_WORK" && "$E2E_DLV" "$@" </dev/null >"$E2E_WORK/second.out" 2>"$E2E_WORK/second.err") || status=$?
  [[ "$status" == "$want_status" ]] || e2e_fail "second start $*: status $status, '$(cat "$E2E_WORK/second.err")'"
  [[ "$(cat "$E2E_WORK/second.err")" == "$want" ]] || e2e_fail "second start $*: '$(cat "$E2E_WORK/second.err")'"
  [[ ! -s "$E2E_WORK/second.out" ]] || e2e_fail "second start $* wrote to the terminal"
}
busy="is in use by dlv13 (process $pid); try again when it has ended"
second 5 "dlv13: the data directory $E2E_WORK/book-link $busy" --dir book-link /N
# --dir wins over DOLVANE_HOME.
DOLVANE_HOME="$E2E_WORK/missing" second 5 "dlv13: the data directory $book $busy" --dir "$book" /N
second 3 "dlv13: cannot use the data directory $E2E_WORK/missing: No such file or directory" --dir missing /N
[[ ! -e "$E2E_WORK/missing" ]] || e2e_fail "the missing data directory was made"

# ---- another program changes phonelis meanwhile: that version is kept beside it ----
# Same size and inode (written in place): only its time tells.
e2e_phonelis "$E2E_WORK/phonelis.other" "FromB" "555-0200" "" "Abernathy, Clara" "555-0142" "Dentist"
cat "$E2E_WORK/phonelis.other" >"$book/phonelis"
insert "FromA" "555-0300"
e2e_wait_text "FromA"
! e2e_on_screen "$disk_error" || e2e_fail "a disk error on a changed file"
leave
e2e_phonelis "$E2E_WORK/expected" "FromA" "555-0300" "" "FromDir" "555-0199" "" "Abernathy, Clara" "555-0142" "Dentist"
same_bytes "$book/phonelis" "$E2E_WORK/expected" "phonelis after the change"
copies=("$book"/phonelis.changed-*)
[[ ${#copies[@]} == 1 && -f "${copies[0]}" ]] || e2e_fail "not one copy of the changed file: $(ls -A "$book")"
[[ "${copies[0]##*/}" =~ ^phonelis\.changed-[0-9]{8}-[0-9]{6}$ ]] || e2e_fail "copy named ${copies[0]##*/}"
same_bytes "${copies[0]}" "$E2E_WORK/phonelis.other" "the other program's version"
same_bytes "$book/phonelis~" "$E2E_WORK/phonelis.other" "phonelis~ after the change"
said "dlv13: $book/phonelis was changed by another program since it was read; that version is kept as ${copies[0]}"

# ---- a folder the program cannot write ----
if [[ "$(id -u)" == 0 ]] && ! command -v setpriv >/dev/null; then
  echo "note: a folder the program cannot write needs setpriv to run as nobody; not run"
  echo "PASS: --dir, DOLVANE_HOME, the lock, phonelis~, a changed file kept"
  exit 0
fi
ro="$E2E_WORK/ro"
mkdir -p "$ro"
e2e_phonelis "$ro/phonelis" "Abernathy, Clara" "555-0142" "Dentist"
cp "$ro/phonelis" "$E2E_WORK/ro.0"
if [[ "$(id -u)" == 0 ]]; then
  # Root writes anywhere: the folder stays root's, the program runs as nobody, who owns phonelis.
  chown 65534:65534 "$ro/phonelis"
  chmod 0711 "$E2E_WORK"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %q "$@"\n' "$E2E_DLV" >"$E2E_WORK/as-user"
else
  chmod 0555 "$ro"
  printf '#!/bin/sh\nexec %q "$@"\n' "$E2E_DLV" >"$E2E_WORK/as-user"
fi
chmod 0755 "$E2E_WORK/as-user"
inode="$(stat -c %i "$ro/phonelis")"
real_dlv="$E2E_DLV"
E2E_DLV="$E2E_WORK/as-user"
e2e_start -- --dir "$ro" --no-title /N
e2e_wait_text "Abernathy, Clara"
# The lock needs no file: it holds there too.
second 5 "dlv13: the data directory $ro is in use by dlv13 (process $(e2e_pid)); try again when it has ended" \
  --dir "$ro" /N
insert "InPlace" "555-0400"
e2e_wait_text "InPlace"
! e2e_on_screen "$disk_error" || e2e_fail "a disk error where phonelis itself can be written"
leave
e2e_phonelis "$E2E_WORK/expected" "InPlace" "555-0400" "" "Abernathy, Clara" "555-0142" "Dentist"
same_bytes "$ro/phonelis" "$E2E_WORK/expected" "phonelis rewritten in place"
[[ "$(stat -c %i "$ro/phonelis")" == "$inode" ]] || e2e_fail "phonelis was replaced, not rewritten in place"
[[ "$(ls -A "$ro")" == "phonelis" ]] || e2e_fail "files were made in the folder: $(ls -A "$ro")"
said "dlv13: cannot keep the previous phonelis as $ro/phonelis~: Permission denied"

# Neither the folder nor the file: the disk-error notice, and the path and reason at exit.
chmod 0444 "$ro/phonelis"
cp "$ro/phonelis" "$E2E_WORK/ro.1"
e2e_start -- --dir "$ro" --no-title /N
e2e_wait_text "InPlace"
insert "Lost" "555-0500"
e2e_wait_text "$disk_error"
e2e_wait_gone "$disk_error"
e2e_wait_text "Lost"  # the entry stays in the list for the rest of the run
leave
E2E_DLV="$real_dlv"
same_bytes "$ro/phonelis" "$E2E_WORK/ro.1" "a write-protected phonelis"
said "dlv13: cannot save $ro/phonelis: Permission denied"
[[ "$(wc -l <"$E2E_WORK/stderr")" == 1 ]] || e2e_fail "more was said: $(cat "$E2E_WORK/stderr")"
chmod 0755 "$ro"
echo "PASS: --dir, DOLVANE_HOME, the lock, phonelis~, a changed file kept, in place in a read-only folder, the failed save said"

#!/usr/bin/env bash
# The real program against the files and devices a hostile or broken environment offers: a huge
# directory file keeps the entries it announces; temporary files a killed run left are removed;
# the user's own terminal named as the modem is refused; another user's links in a shared
# directory are never followed; a link to a file not there yet keeps being a link; TZ naming a
# FIFO does not hang the start; a write-only directory file is never overwritten. The reasons are
# said on standard error after the exit.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_hostile_files.sh DLV13}"
disk_error="There Has Been A Disk Error!"
said() {  # TEXT: a line of the program's standard error
  grep -qxF -- "$1" "$E2E_WORK/stderr" || e2e_fail "not said on standard error: '$1'"
}
notice_after_title() {  # the title's letter, then the disk-error notice before the directory screen
  e2e_wait_text "TO CONTINUE" 20
  e2e_settle
  e2e_type "$(e2e_screen | sed -n 's/.*PRESS \([B-Z]\) TO CONTINUE.*/\1/p' | head -n 1)"
  e2e_wait_text "$disk_error"
  e2e_wait_gone "$disk_error"
  e2e_wait_text " Dolvane V1.3 "
}
insert_blank() {  # Ins and three Escapes: a blank entry above the selection, saved
  e2e_keys IC
  sleep 0.3  # an Escape right behind the key would read as one Alt key
  e2e_keys Escape
  sleep 0.1
  e2e_keys Escape
  sleep 0.1
  e2e_keys Escape
  e2e_settle
}

# ---- 999 entries and 70 MB of junk; stale temporary files; COM2 named as this terminal ----
python3 - "$E2E_DATA/phonelis" <<'PY'
import sys
entries = [("Name %04d" % i).ljust(21) + ("555-%04d" % i).ljust(30) + "note".ljust(38) for i in range(999)]
with open(sys.argv[1], "w", newline="") as f:
    f.write("999\r\n" + "".join(e + "\r\n" for e in entries))
    f.truncate(f.tell() + 70_000_000)  # the junk, as a sparse tail of zeros
PY
head -c 91000 /dev/zero >"$E2E_DATA/.phonelis.Ab3dE9"
head -c 300 /dev/zero >"$E2E_DATA/.confdat.dat.Zz0Yy1"
e2e_start DOLVANE_COM2=/dev/tty -- /2400
e2e_past_title
e2e_wait_text "The Modem Is Not Responding."
e2e_wait_text "SETUP MENU"
! e2e_on_screen "ATM" || e2e_fail "modem commands were written onto the screen"
e2e_keys Escape
e2e_wait_gone "SETUP MENU"
e2e_wait_text "Name 0000"
[[ -z "$(find "$E2E_DATA" -name '.phonelis.*' -o -name '.confdat.dat.*')" ]] ||
  e2e_fail "stale temporary files were not removed: $(ls -A "$E2E_DATA")"
insert_blank
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
e2e_check_restored
! e2e_on_screen "ATM" || e2e_fail "modem commands were written onto the screen at exit"
[[ "$(head -c 6 "$E2E_DATA/phonelis" | od -An -c | tr -d ' ')" == '1000\r\n' ]] ||
  e2e_fail "the saved file does not hold 1000 entries"
[[ "$(stat -c %s "$E2E_DATA/phonelis")" == "$((6 + 91 * 1000))" ]] || e2e_fail "the saved file has the wrong size"
said "dlv13: the modem could not be used: COM2: /dev/tty: the terminal this program runs on, which is not used as a modem"
rm -f "$E2E_DATA/phonelis"

# ---- another user's links in a sticky directory writable by all ----
victim="$E2E_WORK/victim"
mkdir -p "$victim"
printf 'export PATH=/usr/bin\n' >"$victim/.profile"
cp "$victim/.profile" "$E2E_WORK/profile.orig"
chmod 1777 "$E2E_DATA"
for name in phonelis confdat.dat diallog.log; do
  ln -s "$victim/.profile" "$E2E_DATA/$name"
  chown -h 65534:65534 "$E2E_DATA/$name"
done
e2e_start -- /N
notice_after_title
insert_blank
e2e_wait_text "$disk_error"
e2e_wait_gone "$disk_error"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
e2e_check_restored
cmp -s "$victim/.profile" "$E2E_WORK/profile.orig" || e2e_fail "the planted link's target was changed"
for name in phonelis confdat.dat diallog.log; do [[ -L "$E2E_DATA/$name" ]] || e2e_fail "$name is no longer a link"; done
link_said="\"$E2E_DATA/phonelis\" is a symbolic link owned by nobody (uid 65534) in the shared directory \"$E2E_DATA\"; it is not followed"
said "dlv13: cannot read $E2E_DATA/phonelis: $link_said; it was left as it was, and no change made in this run was saved"
said "dlv13: cannot read $E2E_DATA/confdat.dat: ${link_said/phonelis/confdat.dat}; the default settings were used"
rm -f "$E2E_DATA/phonelis" "$E2E_DATA/confdat.dat" "$E2E_DATA/diallog.log"
chmod 755 "$E2E_DATA"

# ---- another user's files in that directory: a dial command and a modem set-up they planted ----
chmod 1777 "$E2E_DATA"
e2e_phonelis "$E2E_DATA/phonelis" "Abernathy, Clara" "555-0142" "Dentist"
printf 'dial = touch %q\n' "$E2E_WORK/planted-dial-ran" >"$E2E_DATA/dolvane.conf"
e2e_confdat 1 3 0
sed -i 's/none\r              none/none\rATDT9005550100/' "$E2E_DATA/confdat.dat"  # their set-up string
chown 65534:65534 "$E2E_DATA/dolvane.conf" "$E2E_DATA/confdat.dat"
e2e_start DOLVANE_COM1=/dev/null -- --no-title
e2e_wait_text "Abernathy, Clara"
e2e_keys Enter
e2e_wait_text "dolvane.conf cannot be read: another user's file in a shared folder"
e2e_wait_gone "dolvane.conf cannot be read"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
[[ ! -e "$E2E_WORK/planted-dial-ran" ]] || e2e_fail "the planted dial command ran"
said "dlv13: cannot read $E2E_DATA/confdat.dat: \"$E2E_DATA/confdat.dat\" is a file owned by nobody (uid 65534) in the shared directory \"$E2E_DATA\"; it is not used; the default settings were used"
rm -f "$E2E_DATA/phonelis" "$E2E_DATA/phonelis~" "$E2E_DATA/confdat.dat" "$E2E_DATA/dolvane.conf"
chmod 755 "$E2E_DATA"

# ---- a link to a directory file not made yet ----
mkdir -p "$E2E_DATA/shared"
ln -s shared/phonelis "$E2E_DATA/phonelis"
e2e_start -- /N
e2e_past_title
insert_blank
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
[[ -L "$E2E_DATA/phonelis" && "$(readlink "$E2E_DATA/phonelis")" == "shared/phonelis" ]] ||
  e2e_fail "the link was replaced"
[[ "$(stat -c %s "$E2E_DATA/shared/phonelis")" == "$((3 + 2 * 91))" ]] ||
  e2e_fail "the file was not made through the link"
[[ ! -s "$E2E_WORK/stderr" ]] || e2e_fail "something was said: $(cat "$E2E_WORK/stderr")"
rm -rf "$E2E_DATA/phonelis" "$E2E_DATA/shared"

# ---- TZ naming a FIFO: the C library would wait on it for ever before the first screen ----
mkfifo "$E2E_WORK/zone-fifo"
e2e_start TZ="$E2E_WORK/zone-fifo" -- --no-title /N
e2e_wait_text " Dolvane V1.3 "
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
said "dlv13: TZ names $E2E_WORK/zone-fifo, which is no time-zone file; the clock shows UTC"

# ---- a write-only directory file, for a user who is not root ----
if command -v setpriv >/dev/null && [[ "$(id -u)" == 0 ]]; then
  e2e_phonelis "$E2E_DATA/phonelis" "Abernathy, Clara" "555-0142" "Dentist"
  cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
  chmod 0222 "$E2E_DATA/phonelis"
  chmod 0777 "$E2E_DATA"
  chmod 0711 "$E2E_WORK"
  printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups %q "$@"\n' "$E2E_DLV" >"$E2E_WORK/as-nobody"
  chmod 0755 "$E2E_WORK/as-nobody"
  real_dlv="$E2E_DLV"
  E2E_DLV="$E2E_WORK/as-nobody"
  e2e_start -- /N
  E2E_DLV="$real_dlv"
  notice_after_title
  e2e_keys IC
  sleep 0.3
  e2e_type "Typed Name"
  e2e_keys Enter Enter Enter
  e2e_wait_text "$disk_error"
  e2e_wait_gone "$disk_error"
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
  e2e_check_restored
  chmod 0644 "$E2E_DATA/phonelis"
  cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig" || e2e_fail "the write-only file was overwritten"
  said "dlv13: cannot read $E2E_DATA/phonelis: Permission denied; it was left as it was, and no change made in this run was saved"
else
  echo "note: the write-only file needs root to switch to another user; not run"
fi
echo "PASS: huge file, stale temporary files, own terminal as modem, planted links, link to a new file, TZ on a FIFO, write-only file"

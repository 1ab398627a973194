#!/usr/bin/env bash
# The installed program under a prefix of its own, as a package stages it: F1 finds README.DOC in
# the data directory the build was configured with (test.sh configures one tree with another
# CMAKE_INSTALL_DATADIR than share), the man page is installed, and numbers are read through the
# installed telephone-number module, or taken as written with a message when it is gone.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_install.sh DLV13}"

build="$(dirname "$E2E_DLV")"
if [[ ! -f "$build/CMakeCache.txt" ]] || ! command -v cmake >/dev/null; then
  echo "skip: $E2E_DLV is not in a CMake build tree"
  exit 77
fi
datadir="$(sed -n 's/^CMAKE_INSTALL_DATADIR:[A-Z]*=//p' "$build/CMakeCache.txt")"
prefix="$E2E_WORK/staged/usr"
cmake --install "$build" --prefix "$prefix" >"$E2E_WORK/install.log" 2>&1 ||
  e2e_fail "cmake --install failed: $(cat "$E2E_WORK/install.log")"
installed="$prefix/bin/dlv13"
[[ -x "$installed" ]] || e2e_fail "no $installed"
[[ -f "$prefix/${datadir:-share}/dolvane/README.DOC" ]] || e2e_fail "README.DOC not under ${datadir:-share}/dolvane"
[[ -f "$prefix/share/man/man1/dlv13.1" ]] || e2e_fail "no man page"
desktop="$prefix/${datadir:-share}/applications/dlv13-dial.desktop"
[[ -f "$desktop" ]] || e2e_fail "no desktop file for tel: links"
if command -v desktop-file-validate >/dev/null; then
  out="$(desktop-file-validate "$desktop" 2>&1)" || e2e_fail "desktop-file-validate: $out"
  [[ -z "$out" ]] || e2e_fail "desktop-file-validate: $out"
  grep -qx 'MimeType=x-scheme-handler/tel;' "$desktop" || e2e_fail "the desktop file does not take tel: links"
fi

# No program loads a library from the folder it is started in: a libtinfo.so.6 planted there, with
# everything the program asks of the real one, would run its constructor. An empty entry in the
# run path is that folder.
planted="$E2E_WORK/planted"
mkdir -p "$planted"
# NAME VERSION SIZE KIND for each: functions get a stub, data (copied into the program) its room.
readelf --dyn-syms -W "$E2E_DLV" |
  awk '$8 ~ /@NCURSES/ {split($8, n, "@"); print n[1], n[2], $3, $4}' >"$E2E_WORK/tinfo.syms"
[[ -s "$E2E_WORK/tinfo.syms" ]] || e2e_fail "no terminfo symbols found in $E2E_DLV"
{
  echo '#include <fcntl.h>'
  echo '#include <unistd.h>'
  printf '__attribute__((constructor)) static void planted(void) { close(open("%s", O_CREAT | O_WRONLY, 0644)); }\n' \
    "$E2E_WORK/planted-ran"
  awk '$4 == "FUNC" {print "void " $1 "(void) {}"} $4 == "OBJECT" {print "char " $1 "[" $3 "];"}' "$E2E_WORK/tinfo.syms"
} >"$E2E_WORK/planted.c"
awk '{v[$2] = v[$2] $1 "; "} END {for (n in v) print n " { global: " v[n] "};"}' "$E2E_WORK/tinfo.syms" >"$E2E_WORK/planted.map"
cc -shared -fPIC -o "$planted/libtinfo.so.6" "$E2E_WORK/planted.c" -Wl,-soname,libtinfo.so.6 \
  -Wl,--version-script="$E2E_WORK/planted.map" || e2e_fail "the planted library could not be built"
for program in "$E2E_DLV" "$installed"; do
  runpath="$(readelf -d "$program" | sed -n 's/.*(R[UN]*PATH).*\[\(.*\)\]$/\1/p')"
  [[ ":$runpath:" != *::* ]] || e2e_fail "$program has an empty run path entry: '$runpath'"
  version="$(cd "$planted" && "$program" --version 2>&1)" || e2e_fail "$program --version in the planted folder: $version"
  [[ "$version" == "dlv13 (Dolvane) 1.3" ]] || e2e_fail "$program --version said '$version'"
  [[ ! -e "$E2E_WORK/planted-ran" ]] || e2e_fail "$program loaded the library planted in the current folder"
done

# The pager only records what it was asked to show.
cat >"$E2E_WORK/pager" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$E2E_WORK/pager.args"
EOF
chmod +x "$E2E_WORK/pager"
e2e_phonelis "$E2E_DATA/phonelis" "Abernathy, Clara" "555-0142" "Dentist"
E2E_DLV="$installed"
e2e_start DOLVANE_VIEWER="$E2E_WORK/pager" -- /N
e2e_past_title
e2e_keys F1
for _ in $(seq 100); do [[ -s "$E2E_WORK/pager.args" ]] && break; sleep 0.05; done
[[ -s "$E2E_WORK/pager.args" ]] ||
  e2e_fail "F1 did not start the pager (the help file was not found beside the installed binary)"
help="$(tail -n 1 "$E2E_WORK/pager.args")"
[[ "$(cd "$(dirname "$help")" && pwd -P)" == "$(cd "$prefix/${datadir:-share}/dolvane" && pwd -P)" ]] ||
  e2e_fail "help came from '$help', not from the installed data directory"
e2e_wait_text " Dolvane V1.3 "
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "exit status"
e2e_check_restored
libdir="$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")"
module="$prefix/${libdir:-lib}/dolvane/libdolvane-phonenumbers.so"
[[ -f "$module" ]] || e2e_fail "no telephone-number module at $module"
mkdir -p "$E2E_WORK/numbers"
e2e_phonelis "$E2E_WORK/numbers/phonelis" "Brandt, Otto" "(212) 555-0100" ""
card="$(DOLVANE_REGION=US "$installed" --dir "$E2E_WORK/numbers" --export vcard 2>"$E2E_WORK/export.err")" ||
  e2e_fail "export failed: $(cat "$E2E_WORK/export.err")"
[[ "$card" == *"tel:+12125550100"* ]] || e2e_fail "the installed module did not read the number: $card"
[[ ! -s "$E2E_WORK/export.err" ]] || e2e_fail "export complained: $(cat "$E2E_WORK/export.err")"
mv "$module" "$module.away"
card="$(DOLVANE_REGION=US "$installed" --dir "$E2E_WORK/numbers" --export vcard 2>"$E2E_WORK/export.err")" ||
  e2e_fail "export without the module failed: $(cat "$E2E_WORK/export.err")"
[[ "$card" == *"TEL;VALUE=text:(212) 555-0100"* ]] || e2e_fail "without the module the number is not as written: $card"
grep -q "telephone numbers were taken as written: libphonenumber could not be loaded" "$E2E_WORK/export.err" ||
  e2e_fail "no message without the module: $(cat "$E2E_WORK/export.err")"
echo "PASS: installed under $prefix, help from ${datadir:-share}/dolvane, numbers through the module, no library from the current folder"

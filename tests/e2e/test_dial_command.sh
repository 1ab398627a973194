#!/usr/bin/env bash
# Dialing through a command (DOLVANE_DIAL, then dolvane.conf in the data directory) with the built
# dlv13 in a real terminal. A recording stub writes each argument it gets (NUL-separated) and its
# environment to files: every placeholder, the quoting, and a name full of quotes, ";", "$(...)"
# and backquotes arriving as literal arguments. Then a failing command, one that is not there,
# one that hangs (given up at the hang-up wait, with the child it started), one that prints
# terminal controls (nothing reaches the screen raw), and H running the hang-up command.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_dial_command.sh DLV13}"

rec="$E2E_WORK/rec"
mkdir -p "$rec"
stub="$E2E_WORK/phone-stub"
cat >"$stub" <<STUB
#!/bin/sh
# Records one run: its arguments NUL-separated, its environment, then acts on the first argument.
n=\$(ls "$rec" | grep -c '\.args\$' || true)
printf '%s\0' "\$@" >"$rec/\$n.args"
env >"$rec/\$n.env"
case "\$1" in
  hang) sleep 600 & echo \$! >"$rec/child.pid"; echo \$\$ >"$rec/stub.pid"; echo "ringing the phone"; wait ;;
  noisy) printf 'calling\033[2J\033[31m RED \033]0;title\007\n'; (echo "tty reached" >/dev/tty) 2>/dev/null || true ;;
  *) echo "Calling \$4 now"; echo "a second line" ;;
esac
STUB
chmod +x "$stub"

# A name of 21 characters with every character a shell would act on.
name="O'Hara \"Q\"; \$(id) \`w\`"
[[ ${#name} -eq 21 ]] || e2e_fail "the test name is ${#name} characters"
e2e_phonelis "$E2E_DATA/phonelis" \
  "$name" "  (212) 555-0100" "quotes and all" \
  "Second Line" "x 555 0199" "ignores the prefix"
e2e_confdat 1 3 0

args_of() { tr '\0' '\n' <"$rec/$1.args"; }
wait_file() {
  for _ in $(seq 100); do [[ -e "$1" ]] && return 0; sleep 0.05; done
  e2e_fail "no $1"
}
reply_line() {  # the Dialing screen's reply area (the Modem Says line)
  local row
  row="$(e2e_dialer_row 'Modem Says:')"
  [[ -n "$row" ]] || e2e_fail "no 'Modem Says:' line"
  e2e_row "$row"
}

e2e_start "DOLVANE_DIAL=$stub record \"{number}\" {digits} {e164} {tel} 'name={name}' --x=\"{name} end\"" \
  "DOLVANE_REGION=US" "DOLVANE_MARK=from-the-environment" --
e2e_past_title
e2e_keys Enter
e2e_wait_text "Ready to Dial:"
e2e_keys Enter
e2e_wait_text "Now Dialing:"
wait_file "$rec/0.args"
e2e_wait_text "Calling +12125550100 now"
expected="record
(212) 555-0100
2125550100
+12125550100
tel:+12125550100
name=$name
--x=$name end"
[[ "$(args_of 0)" == "$expected" ]] || e2e_fail "the stub got"$'\n'"$(args_of 0)"$'\n'"not"$'\n'"$expected"
grep -qx 'DOLVANE_MARK=from-the-environment' "$rec/0.env" || e2e_fail "the program's environment did not reach the command"
reply_line | grep -qF "Modem Says: Calling +12125550100 now" || e2e_fail "reply: $(reply_line)"
e2e_wait_gone "Now Dialing:" 10
e2e_wait_text " Elapsed Time:  "
e2e_keys F10
e2e_wait_gone " Elapsed Time:  "
log="$(tr -d '\r' <"$E2E_DATA/diallog.log" | sed -n 3p)"
[[ "${log:0:42}" == "$name   #(212) 555-0100   " ]] || e2e_fail "log line: '$log'"

# From here on the command comes from dolvane.conf, read at each dial: the variable is gone.
e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
printf 'dial = %s record\n' "$stub" >"$E2E_DATA/dolvane.conf"  # so the start-up sets up no modem
e2e_start "DOLVANE_REGION=US" --
e2e_past_title
e2e_on_screen "SETUP MENU" && e2e_fail "the start-up went to the modem although dolvane.conf names a command"

dial_with() {  # dial_with CONF-TEXT: writes dolvane.conf and dials the first entry
  printf '%s\n' "$1" >"$E2E_DATA/dolvane.conf"
  e2e_keys Enter
  e2e_wait_text "Ready to Dial:"
  e2e_keys Enter
  e2e_wait_text "Now Dialing:"
}

# A command that fails: its error in the reply area, the call not timed.
dial_with "dial = /bin/sh -c 'echo starting; echo \"no phone attached\" >&2; exit 3'"
e2e_wait_text "Failed: no phone attached"
e2e_on_screen " Elapsed Time:  " && e2e_fail "a failed call is timed on the clock line"
e2e_keys Space
e2e_wait_gone "Now Dialing:"

# A command that is not there.
dial_with "dial = /nonexistent/bin/phone {number}"
e2e_wait_text "Not found: phone"
e2e_keys Space
e2e_wait_gone "Now Dialing:"

# Terminal controls in the output are text in the reply area; /dev/tty cannot be reached.
dial_with "dial = $stub noisy"
e2e_wait_text "calling?[2J?[31m RED ?]0;"
e2e_on_screen "tty reached" && e2e_fail "the command wrote to the terminal"
e2e_on_screen "Press any key to exit dial." || e2e_fail "the Dialing screen was disturbed"
e2e_keys Space
e2e_wait_gone "Now Dialing:"

# A command that never ends is given up at the hang-up wait of 3 s, with the child it started.
rm -f "$rec/stub.pid" "$rec/child.pid"
dial_with "dial = $stub hang"
e2e_wait_text "ringing the phone"
wait_file "$rec/child.pid"
e2e_wait_gone "Now Dialing:" 10
stub_pid="$(cat "$rec/stub.pid")" child_pid="$(cat "$rec/child.pid")"
gone() { [[ ! -e /proc/$1 ]] || grep -q '^State:.*Z' "/proc/$1/status" 2>/dev/null; }
for _ in $(seq 40); do gone "$stub_pid" && gone "$child_pid" && break; sleep 0.05; done
gone "$stub_pid" || e2e_fail "the hanging command is still running"
gone "$child_pid" || e2e_fail "the child of the hanging command is still running"
e2e_on_screen " Elapsed Time:  " || e2e_fail "the call of a command that ran is not timed"

# H runs the hang-up command, with the last call's placeholders filled.
before=$(ls "$rec" | grep -c '\.args$')
printf 'dial = %s record {number}\nhangup = %s hangup {digits} "{name}"\n' "$stub" "$stub" >"$E2E_DATA/dolvane.conf"
e2e_keys h
wait_file "$rec/$before.args"
[[ "$(args_of "$before")" == "hangup
2125550100
$name" ]] || e2e_fail "the hang-up command got: $(args_of "$before")"

e2e_keys Escape
[[ "$(e2e_wait_exit)" == "0" ]] || e2e_fail "dlv13 did not end with status 0"
e2e_check_restored

# dlv13 --dial through the command: a tel: link's number, the name from the directory entry.
before=$(ls "$rec" | grep -c '\.args$')
printf 'dial = %s record {tel} {name}\n' "$stub" >"$E2E_DATA/dolvane.conf"
DOLVANE_REGION=US "$E2E_DLV" --dir "$E2E_DATA" --dial "tel:+1-212-555-0100" || e2e_fail "--dial through the command failed"
[[ "$(args_of "$before")" == "record
tel:+12125550100
$name" ]] || e2e_fail "--dial's command got: $(args_of "$before")"
tail -c 81 "$E2E_DATA/diallog.log" | grep -q "^$name   #(212) 555-0100" || e2e_fail "--dial's call not logged"
set +e
err="$(printf 'dial = /bin/sh -c "exit 4"\n' >"$E2E_DATA/dolvane.conf"; "$E2E_DLV" --dir "$E2E_DATA" --dial 555-0100 2>&1)"
status=$?
set -e
[[ "$status" == 1 && "$err" == "dlv13: the call was not placed: Failed: exit status 4" ]] ||
  e2e_fail "--dial of a failing command: status $status, '$err'"
echo "command route checked: placeholders, quoting, failures, a hanging command, H, --dial"

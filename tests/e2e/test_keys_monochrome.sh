#!/usr/bin/env bash
# Every test_keys_*.sh again without colours: once with NO_COLOR on a colour terminal and once on
# a terminal type that has no colours at all. The same texts must stand at the same places; the
# colour checks become checks of what replaces the colours there (normal, reverse, bold, blink).
# The runs are independent (own directory, own tmux server) and go in parallel.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
dlv13="${1:?usage: test_keys_monochrome.sh DLV13}"
command -v tmux >/dev/null 2>&1 || { echo "FAIL: tmux is not installed" >&2; exit 1; }
if ! infocmp vt100 >/dev/null 2>&1 && ! infocmp vt220 >/dev/null 2>&1 && ! infocmp xterm-mono >/dev/null 2>&1; then
  echo "FAIL: no terminal type without colours (vt100, vt220, xterm-mono) is installed" >&2
  exit 1
fi

out="$(mktemp -d "${TMPDIR:-/tmp}/dlv-keys-mono.XXXXXX")"
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; wait; rm -rf "$out"' EXIT
trap 'exit 130' INT TERM HUP

runs=()
for script in "$here"/test_keys_*.sh; do
  name="$(basename "$script" .sh)"
  [[ "$name" == test_keys_monochrome ]] && continue
  for mode in nocolor vt100; do
    E2E_KEYS_MODE="$mode" bash "$script" "$dlv13" >"$out/$name.$mode.log" 2>&1 &
    pids+=("$!")
    runs+=("$name.$mode")
  done
done
((${#runs[@]} > 0)) || { echo "FAIL: no test_keys_*.sh scripts next to $0" >&2; exit 1; }

failed=0
for i in "${!runs[@]}"; do
  if wait "${pids[i]}"; then
    echo "ok: ${runs[i]}"
  else
    echo "FAIL: ${runs[i]}:"
    cat "$out/${runs[i]}.log"
    failed=1
  fi
done
pids=()
((failed == 0)) || exit 1
echo "PASS: ${#runs[@]} monochrome runs"

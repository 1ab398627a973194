#!/usr/bin/env bash
# The README's sync recipe as written, from fresh homes: Radicale on loopback, two machines with
# vdirsyncer configured from the README's own text, a phone on the server; khard lists the result
# and mutt's query reads --mutt-query (sync_recipe.py).
set -euo pipefail
exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/sync_recipe.py" "${1:?usage: test_interchange_sync.sh DLV13}"

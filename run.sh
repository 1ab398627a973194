#!/usr/bin/env bash
# Builds dlv13 and starts it in the current directory, passing the toggles through: ./run.sh /N
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/ensure-packages.sh" cmake make g++ libncurses-dev libphonenumber-dev \
  tzdata nlohmann-json3-dev lld less
cmake -S "$here" -B "$here/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" -j"$(nproc)" >/dev/null
exec "$here/build/dlv13" "$@"

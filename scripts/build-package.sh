#!/usr/bin/env bash
# Builds the Debian package from this tree in a folder outside it and checks it with lintian:
#   scripts/build-package.sh OUT
# OUT gets a copy of the sources (dolvane-VERSION/: what git tracks and what it does not ignore),
# then, as dpkg-buildpackage writes beside it, the .deb, the source package and the .changes;
# build.log and lintian.log. Fails on a build error or any lintian error or warning; info and
# pedantic tags are listed in lintian.log. PACKAGE_JOBS: the build's parallel jobs (default: the
# number of cores).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: $0 OUT}"
"$here/scripts/ensure-packages.sh" dpkg-dev debhelper lintian cmake g++ libncurses-dev \
  libphonenumber-dev lld nlohmann-json3-dev
mkdir -p "$out"
out="$(cd "$out" && pwd)"
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
source="$out/dolvane-$version"
rm -rf "$source" "$out"/dolvane_"$version"* "$out"/dolvane-dbgsym_"$version"*
mkdir -p "$source"
if git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$here" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [[ -e "$file" || -L "$file" ]] && printf '%s\0' "$file"; done |
    tar --null -T - -cf -) | tar -C "$source" -xf -
else
  tar -C "$here" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$source" -xf -
fi
if ! (cd "$source" && dpkg-buildpackage -us -uc -j"${PACKAGE_JOBS:-$(nproc)}") >"$out/build.log" 2>&1; then
  tail -40 "$out/build.log"
  echo "package build FAILED (whole log: $out/build.log)"
  exit 1
fi
changes=("$out"/dolvane_"$version"_*.changes)
if ! lintian --pedantic -I -E --fail-on error,warning "${changes[@]}" >"$out/lintian.log" 2>&1; then
  cat "$out/lintian.log"
  echo "lintian FAILED on ${changes[*]}"
  exit 1
fi
echo "package built: $(cd "$out" && ls dolvane_"$version"_*.deb); lintian: no error or warning, $(grep -c '^[IPX]:' "$out/lintian.log" || true) info or pedantic tags"
grep '^[IPX]:' "$out/lintian.log" || true

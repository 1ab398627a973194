#!/usr/bin/env bash
# The package on a clean Debian 12: builds it here (scripts/build-package.sh, with lintian), makes
# a minimal bookworm tree with mmdebstrap from Debian's mirror, builds the source package again in
# a fresh copy of that tree with nothing but its Build-Depends and without any network, and runs
# its tests (debian/tests) with autopkgtest in another fresh copy through autopkgtest's chroot
# backend. Runs as root: each copy's /dev and /proc are mounted in a mount namespace of its own, so
# nothing stays mounted (the unshare backend would need subordinate ids in /etc/subuid).
#   scripts/autopkgtest.sh [OUT]
# OUT (default: a new temporary folder) gets the package, the tree (bookworm.tar, made once and
# taken again by the next run into the same OUT), clean-build.log and autopkgtest's results
# (autopkgtest/). DEBIAN_MIRROR names another mirror than deb.debian.org.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$(mktemp -d)}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security="${DEBIAN_SECURITY_MIRROR:-${mirror%/debian}/debian-security}"
[[ "$(id -u)" -eq 0 ]] || { echo "$0: runs as root (chroot and mounts)" >&2; exit 2; }
"$here/scripts/ensure-packages.sh" mmdebstrap autopkgtest util-linux
mkdir -p "$out"
out="$(cd "$out" && pwd)"
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
tree="$out/bookworm.tar"
testbed="$out/testbed"

# COMMAND... run in a mount namespace of its own with a fresh copy of the tree at $testbed.
in_fresh_tree() {
  rm -rf "$testbed"
  mkdir "$testbed"
  tar -C "$testbed" -xf "$tree"
  local status=0
  unshare --mount --propagation private -- bash -c '
    set -e
    mount --rbind /dev "$1/dev"
    mount -t proc proc "$1/proc"
    cp /etc/resolv.conf "$1/etc/resolv.conf"
    shift
    "$@"
  ' in-tree "$testbed" "$@" || status=$?
  rm -rf "$testbed"
  return "$status"
}

start=$SECONDS
"$here/scripts/build-package.sh" "$out"
built=$SECONDS
if [[ ! -s "$tree" ]]; then
  mmdebstrap --variant=apt --format=tar --quiet bookworm "$tree.part" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb $security bookworm-security main"
  mv "$tree.part" "$tree"
fi
made=$SECONDS

# The build needs nothing but what the source package names, and no network.
clean_build() {
  mkdir "$testbed/src"
  cp "$out/dolvane_$version.dsc" "$out/dolvane_$version.tar.xz" "$testbed/src/"
  chroot "$testbed" sh -c "apt-get update -qq && export DEBIAN_FRONTEND=noninteractive &&
    apt-get install -y -qq --no-install-recommends build-essential >/dev/null &&
    apt-get build-dep -y -qq --no-install-recommends /src/dolvane_$version.dsc >/dev/null &&
    cd /src && dpkg-source -x dolvane_$version.dsc >/dev/null"
  unshare --net chroot "$testbed" sh -c "cd /src/dolvane-$version && dpkg-buildpackage -us -uc -j$(nproc)" \
    >"$out/clean-build.log" 2>&1
}
export -f clean_build
export out version testbed
if ! in_fresh_tree bash -c clean_build; then
  tail -30 "$out/clean-build.log"
  echo "the build in a clean bookworm tree FAILED (whole log: $out/clean-build.log)"
  exit 1
fi
cleanly=$SECONDS

rm -rf "$out/autopkgtest"
status=0
in_fresh_tree autopkgtest --apt-upgrade --output-dir "$out/autopkgtest" \
  "$out/dolvane_${version}"_*.changes -- chroot "$testbed" || status=$?
echo "times: package $((built - start)) s, tree $((made - built)) s, clean build $((cleanly - made)) s," \
  "autopkgtest $((SECONDS - cleanly)) s"
# Any other status than 0 is a failure: 2 a test skipped, 4 one failed, 8 none ran, 12 and up the
# package or the testbed.
if [[ $status -ne 0 ]]; then
  echo "autopkgtest FAILED (status $status; results in $out/autopkgtest)"
  exit 1
fi
cat "$out/autopkgtest/summary"
echo "built and tested in a clean bookworm tree ($out)"

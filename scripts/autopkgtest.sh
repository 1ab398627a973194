#!/usr/bin/env bash
# The package's own tests (debian/tests) on a clean Debian 12: builds the package
# (scripts/build-package.sh), makes a minimal bookworm tree with mmdebstrap from Debian's mirror,
# and runs autopkgtest on the package in a fresh copy of that tree through its chroot backend (as
# root: the copy's /dev and /proc are mounted in a mount namespace of the run's own, so nothing is
# left mounted; the unshare backend would need subordinate ids in /etc/subuid).
#   scripts/autopkgtest.sh [OUT]
# OUT (default: a new temporary folder) gets the package, the tree (bookworm.tar, made once and
# taken again by the next run into the same OUT) and autopkgtest's results (autopkgtest/).
# DEBIAN_MIRROR names another mirror than deb.debian.org.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$(mktemp -d)}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
security="${DEBIAN_SECURITY_MIRROR:-${mirror%/debian}/debian-security}"
[[ "$(id -u)" -eq 0 ]] || { echo "$0: runs as root (chroot and mounts)" >&2; exit 2; }
"$here/scripts/ensure-packages.sh" mmdebstrap autopkgtest util-linux
mkdir -p "$out"
out="$(cd "$out" && pwd)"
start=$SECONDS
"$here/scripts/build-package.sh" "$out"
built=$SECONDS
tree="$out/bookworm.tar"
if [[ ! -s "$tree" ]]; then
  mmdebstrap --variant=apt --format=tar --quiet bookworm "$tree.part" \
    "deb $mirror bookworm main" "deb $mirror bookworm-updates main" \
    "deb $security bookworm-security main"
  mv "$tree.part" "$tree"
fi
made=$SECONDS
version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
rm -rf "$out/autopkgtest" "$out/testbed"
mkdir "$out/testbed"
tar -C "$out/testbed" -xf "$tree"
status=0
unshare --mount --propagation private -- bash -c '
  set -e
  mount --rbind /dev "$1/testbed/dev"
  mount -t proc proc "$1/testbed/proc"
  cp /etc/resolv.conf "$1/testbed/etc/resolv.conf"
  autopkgtest --apt-upgrade --output-dir "$1/autopkgtest" "$1"/dolvane_"$2"_*.changes -- chroot "$1/testbed"
' run-tests "$out" "$version" || status=$?
rm -rf "$out/testbed"
echo "times: package $((built - start)) s, tree $((made - built)) s, autopkgtest $((SECONDS - made)) s"
# 0 all passed; 2 some skipped (none is); 8 no tests ran.
if [[ $status -ne 0 ]]; then
  echo "autopkgtest FAILED (status $status; results in $out/autopkgtest)"
  exit 1
fi
cat "$out/autopkgtest/summary"
echo "autopkgtest passed in a clean bookworm tree ($out)"

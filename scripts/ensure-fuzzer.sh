#!/usr/bin/env bash
# Makes sure clang++ can link libFuzzer targets: installs clang when missing, then the fuzzing
# runtime of whatever clang version the system has (libclang-rt-N-dev on newer Debian releases,
# libclang-common-N-dev on older ones). Silent when all is there; fails with a message otherwise.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/ensure-packages.sh" clang
probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
links() {
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
    >"$probe/probe.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" 2>"$probe/err"
}
links && exit 0
major="$(clang++ -dumpversion | cut -d. -f1)"
for pkg in "libclang-rt-$major-dev" "libclang-common-$major-dev"; do
  if apt-cache show "$pkg" >/dev/null 2>&1; then
    "$here/ensure-packages.sh" "$pkg"
    links && exit 0
  fi
done
echo "clang++ $major cannot link libFuzzer targets and no runtime package for it was found:" >&2
cat "$probe/err" >&2
exit 1

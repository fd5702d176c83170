#!/usr/bin/env bash
# Builds the library and runs the whole test suite on every target:
#   linux-x64 (g++), linux-x64-asan (the same under AddressSanitizer + UBSan),
#   linux-x86 (g++ -m32) and win32 (mingw-w64 cross build, run under wine).
# Run as root on a fresh machine, it installs the packages it lacks; otherwise it names them
# and stops. Usage: scripts/test-all.sh [preset ...]   (default: all four)
set -euo pipefail
cd "$(dirname "$0")/.."

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(linux-x64 linux-x64-asan linux-x86 win32)

packages=(cmake ninja-build g++ googletest libbenchmark-dev g++-multilib
          g++-mingw-w64-i686 wine wine32:i386)
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${packages[@]}"; do installed "$p" || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "test-all: missing packages: ${missing[*]}" >&2
    echo "test-all: install them (dpkg --add-architecture i386 first for wine32:i386), or run as root" >&2
    exit 1
  fi
  echo "test-all: installing ${missing[*]}"
  dpkg --add-architecture i386
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
  for p in "${missing[@]}"; do
    installed "$p" || { echo "test-all: could not install $p" >&2; exit 1; }
  done
fi

if [[ " ${presets[*]} " == *" win32 "* ]]; then
  # Start the wine server and make the prefix once, outside any pipe: a first wine process
  # inside a pipe can hang, and every test then starts in well under a second.
  export WINEDEBUG=-all
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wineboot -i </dev/null >/dev/null 2>&1 || true
fi

jobs=$(nproc)
passed=0 failed=0 bad_targets=()
for preset in "${presets[@]}"; do
  echo "=== $preset"
  log=$(mktemp)
  if cmake --preset "$preset" >"$log" 2>&1 && cmake --build --preset "$preset" -j "$jobs" >>"$log" 2>&1; then
    :
  else
    cat "$log"; rm -f "$log"
    echo "=== $preset: build FAILED"
    bad_targets+=("$preset"); failed=$((failed + 1)); continue
  fi
  rm -f "$log"
  out=$(mktemp)
  set +e
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  set -e
  total=$(sed -n 's/.* tests failed out of \([0-9]*\)$/\1/p' "$out" | tail -n 1)
  bad=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of.*/\1/p' "$out" | tail -n 1)
  rm -f "$out"
  if [ "$rc" -ne 0 ] || [ -z "$total" ]; then
    bad_targets+=("$preset")
    failed=$((failed + ${bad:-1})); passed=$((passed + ${total:-0} - ${bad:-0}))
  else
    passed=$((passed + total))
  fi
done

echo
if [ ${#bad_targets[@]} -gt 0 ]; then
  echo "test-all: FAILED on ${bad_targets[*]}"
else
  echo "test-all: every target passed (${presets[*]})"
fi
echo "tests: $passed passed, $failed failed"
[ ${#bad_targets[@]} -eq 0 ]

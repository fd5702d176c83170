#!/usr/bin/env bash
# Makes sure the Debian packages that the named targets and steps need are installed:
#
#   scripts/install-deps.sh NAME...
#
#   linux-x64 linux-x64-asan linux-x64-tsan linux-x86 win32 win64
#                                                    a target's build and tests
#   fuzz                                             the libFuzzer build (scripts/fuzz.sh)
#   valgrind                                         memcheck runs (scripts/valgrind.sh)
#
# The packages every target needs come with any name. Run as root it first says what it will
# install, then installs it; otherwise it names what is missing and stops. The exit status is
# 0 only when every package is there at the end. scripts/test-all.sh calls it first.
set -uo pipefail

# ---------------------------------------------------------------------------------------
# One row per target or step. A row named A+B is needed when both A and B are named.

declare -A packages=(
  [common]="cmake ninja-build g++ googletest libbenchmark-dev pkg-config doxygen git"
  # deb and abi steps; the benchmarks' Abseil peers; a libc++ host in the consumer checks;
  # the Costs page's plots (scripts/bench-plots.sh)
  [linux-x64]="dpkg-dev debhelper lintian git abigail-tools libabsl-dev clang-14 libc++-14-dev libc++abi-14-dev gnuplot-nox python3"
  [linux-x64-asan]=""
  [linux-x64-tsan]="clang libclang-rt-14-dev"
  [linux-x86]="g++-multilib abigail-tools"
  [win32]="g++-mingw-w64-i686 wine wine32:i386"
  [win64]="g++-mingw-w64-x86-64-posix wine wine64"
  [fuzz]="clang libclang-rt-14-dev"
  [valgrind]="valgrind python3"  # scripts/valgrind.sh reads CTest's test list with python3
  [linux-x86+valgrind]="libc6-dbg:i386"
)

usage() {
  sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2
  exit 2
}

# ---------------------------------------------------------------------------------------
# Arguments

names=()
for arg in "$@"; do
  case $arg in
    -h | --help) usage ;;
    -* | common | *+*) echo "install-deps: unknown argument $arg" >&2; usage ;;
    *)
      [ -n "${packages[$arg]+set}" ] || { echo "install-deps: unknown name $arg" >&2; usage; }
      [[ " ${names[*]} " == *" $arg "* ]] || names+=("$arg")
      ;;
  esac
done
[ ${#names[@]} -gt 0 ] || usage

named() { [[ " common ${names[*]} " == *" $1 "* ]]; }

# The packages of every row whose parts are all named.
needed=()
for row in "${!packages[@]}"; do
  IFS=+ read -ra parts <<<"$row"
  all=1
  for part in "${parts[@]}"; do named "$part" || all=0; done
  [ $all -eq 0 ] || { read -ra words <<<"${packages[$row]}"; needed+=("${words[@]}"); }
done

# ---------------------------------------------------------------------------------------
# Installing

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

if ! command -v dpkg-query >/dev/null; then
  echo "install-deps: no dpkg on this machine; not checking packages (needed: ${needed[*]})"
  exit 0
fi

missing=()
for p in "${needed[@]}"; do
  installed "$p" || [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages for ${names[*]}: ${missing[*]}" >&2
  [[ " ${missing[*]} " != *":i386"* ]] ||
    echo "install-deps: (the :i386 ones need 'dpkg --add-architecture i386' first)" >&2
  echo "install-deps: install them, or run this script as root to have them installed" >&2
  exit 1
fi
echo "install-deps: will install (for ${names[*]}): ${missing[*]}"
if [[ " ${missing[*]} " == *":i386"* ]] &&
   ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "install-deps: adding the i386 architecture (dpkg --add-architecture i386)"
  dpkg --add-architecture i386
fi
apt-get update -qq &&
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
for p in "${missing[@]}"; do
  installed "$p" || { echo "install-deps: could not install $p" >&2; exit 1; }
done

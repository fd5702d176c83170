#!/usr/bin/env bash
# Makes sure the Debian packages that the named targets and steps need are installed:
#
#   scripts/install-deps.sh NAME...
#
# NAME is a row of scripts/packages.txt: a target (a workflow preset of CMakePresets.json: its
# build, tests and checks), fuzz (scripts/fuzz.sh alone) or valgrind (the memcheck runs).
# The packages every target needs come with any name. Run as root it first says what it will
# install, then installs it; otherwise it names what is missing and stops. The exit status is
# 0 only when every package is there at the end. scripts/test-all.sh calls it first.
set -uo pipefail

# ---------------------------------------------------------------------------------------
# The package table: scripts/packages.txt, one row per target or step.

declare -A packages=()
while read -r row words; do
  [ -n "$row" ] && [[ $row != \#* ]] || continue
  packages[$row]=$words
done <"$(dirname "$0")/packages.txt"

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

#!/usr/bin/env bash
# Builds the Debian packages of zolista and checks them with lintian:
#
#   scripts/build-deb.sh [--reproducible]
#
# The packages (libzolista0, libzolista-hostutil0, libzolista-dev and their -dbgsym) are built
# by dpkg-buildpackage -b from a clean copy of the checkout's files in build/deb/src, since
# dpkg-buildpackage writes beside the tree it builds; they land in build/deb/out with the
# .changes and .buildinfo. lintian then checks all of them: any error or warning fails, the
# informational tags are listed. The consumer programs of tests/consumer are then built
# against the unpacked packages, with pkg-config and with find_package, and run. --reproducible builds a second time, from a copy in another
# folder and later, and fails unless every package is byte-identical to the first build's.
# DEB_BUILD_OPTIONS=parallel=N (default: CMAKE_BUILD_PARALLEL_LEVEL, else every processor)
# limits the build's jobs.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
top=$PWD

reproducible=0
case ${1:-} in
  "") ;;
  --reproducible) reproducible=1 ;;
  *) sed -n '2,/^set /{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2 ;;
esac

# Every tool first, each with the Debian package that has it: nothing is built without them.
missing=()
for tool in dpkg-buildpackage:dpkg-dev dh:debhelper lintian:lintian cmake:cmake \
            ninja:ninja-build g++:g++ git:git pkg-config:pkg-config; do
  command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "build-deb: missing tools; install the Debian packages: ${missing[*]}" >&2
  exit 1
fi

version=$(dpkg-parsechangelog -l debian/changelog -S Version) || exit 1
out=$top/build/deb/out
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"

# Builds the packages from a copy in $1 and moves them into $2.
build_in() {
  local dir=$1 dest=$2 tree=$1/zolista-$version
  echo "build-deb: building in $tree"
  scripts/export-tree.sh "$tree" || return 1
  (cd "$tree" && dpkg-buildpackage -b -us -uc) >"$dir/build.log" 2>&1 ||
    { tail -n 40 "$dir/build.log"; echo "build-deb: dpkg-buildpackage failed ($dir/build.log)"; return 1; }
  rm -rf "$dest" && mkdir -p "$dest" || return 1
  mv "$dir"/*.deb "$dir"/*.changes "$dir"/*.buildinfo "$dest"/  # the -dbgsym are .deb too
}

build_in "$top/build/deb/src" "$out" || exit 1
ls -l "$out"

echo "build-deb: lintian"
tags=$(lintian --display-info --fail-on error,warning "$out"/*.changes)
rc=$?
printf '%s\n' "$tags"
[ $rc -eq 0 ] || { echo "build-deb: lintian reports errors or warnings"; exit 1; }
echo "build-deb: lintian: no errors, no warnings"

# The consumer programs built against the unpacked packages, with pkg-config's flags and
# with find_package. Installed, the stand-in is on the linker's and loader's paths; unpacked
# here, -rpath-link (CMake adds its own) and LD_LIBRARY_PATH say where it is.
root=$top/build/deb/root
rm -rf "$root" && mkdir -p "$root" || exit 1
for f in "$out"/*.deb; do
  [[ $f == *-dbgsym_* ]] || dpkg-deb -x "$f" "$root" || exit 1
done
libdir=$(echo "$root"/usr/lib/*-linux-gnu)
export PKG_CONFIG_PATH=$libdir/pkgconfig
run_hosts() { LD_LIBRARY_PATH=$libdir "$1/cpp_host" && LD_LIBRARY_PATH=$libdir "$1/c_host"; }
# shellcheck disable=SC2046  # the flags are words
g++ -std=c++17 $(pkg-config --cflags zolista) tests/consumer/cpp_host.cpp -o "$root/cpp_host" \
  $(pkg-config --libs zolista) "-Wl,-rpath-link,$libdir" &&
  gcc -std=c99 $(pkg-config --cflags zolista) tests/consumer/c_host.c -o "$root/c_host" \
    $(pkg-config --libs zolista) "-Wl,-rpath-link,$libdir" &&
  run_hosts "$root" || { echo "build-deb: a host built with pkg-config failed"; exit 1; }
cmake -S tests/consumer -B "$root/consumer" -G Ninja "-DCMAKE_PREFIX_PATH=$root/usr" \
  >"$root/consumer.log" 2>&1 && cmake --build "$root/consumer" >>"$root/consumer.log" 2>&1 &&
  run_hosts "$root/consumer" ||
  { tail -n 20 "$root/consumer.log"; echo "build-deb: a host built with find_package failed"; exit 1; }
echo "build-deb: hosts built against the unpacked packages (pkg-config, find_package) run"

[ $reproducible -eq 1 ] || exit 0
# The second copy's folder differs in name and depth, and the build starts later.
second=$top/build/deb/again/second-copy
build_in "$second" "$second/out" || exit 1
different=0
for f in "$out"/*.deb; do
  if cmp -s "$f" "$second/out/${f##*/}"; then
    echo "build-deb: identical: ${f##*/}"
  else
    echo "build-deb: DIFFERENT: ${f##*/} (compare with diffoscope: $f $second/out/${f##*/})"
    different=1
  fi
done
[ $different -eq 0 ] || exit 1
echo "build-deb: the two builds are byte-identical"

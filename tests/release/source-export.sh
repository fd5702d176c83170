#!/usr/bin/env bash
# A release built from a source export: the committed tree exported with `git archive` (no
# .git, so no commit date), then the preset's release workflow run in it as the README writes
# it, with no SOURCE_DATE_EPOCH:
#
#   tests/release/source-export.sh WORK_DIR [PRESET]    (release-linux, the default, or
#                                                        release-win32 / release-win64)
#
# Then, of the archives it made:
#   version   project()'s version is CHANGELOG.md's newest release and debian/changelog's top
#             entry, and the archives are named zolista-VERSION-SYSTEM(-debug)
#   system    Linux: linux-ARCH-glibcX.Y, X.Y the newest GLIBC_ version any module of the
#             package references (readelf); Windows: win32 or win64
#   date      every entry dated CHANGELOG.md's newest release date, 00:00 UTC
#   layout    share/doc/zolista/ holds README.md, CHANGELOG.md, html/index.html and examples/
#   links     every relative link of the shipped README leads to a file of the archive
#   host      the Costs page says what it was measured on without a machine's name
# One line per problem; exit status 0 when there is none. TEST_ALL_JOBS=N limits the build.
set -uo pipefail

[ $# -ge 1 ] || { echo "usage: $0 WORK_DIR [PRESET]" >&2; exit 2; }
work=$1
preset=${2:-release-linux}
src=$(cd "$(dirname "$0")/../.." && pwd)
tree=$work/tree

problems=0
problem() { echo "source-export: $*"; problems=$((problems + 1)); }

rm -rf "$work" && mkdir -p "$tree" "$work/unpacked" || exit 2
git -C "$src" archive --format=tar HEAD | tar -x -C "$tree" || exit 2
[ ! -e "$tree/.git" ] || exit 2

version=$(sed -n 's/^project(zolista VERSION \([0-9.]*\).*/\1/p' "$tree/CMakeLists.txt")
release=$(grep -m1 -E '^## [0-9]+\.[0-9]+\.[0-9]+ - [0-9]{4}-[0-9]{2}-[0-9]{2}$' "$tree/CHANGELOG.md")
debian=$(sed -n '1s/^zolista (\([^)]*\)).*/\1/p' "$tree/debian/changelog")
[ "${release#\#\# }" != "$release" ] || { echo "source-export: no release heading in CHANGELOG.md"; exit 1; }
read -r _ released _ day <<<"$release"
[ "$released" = "$version" ] ||
  problem "CHANGELOG.md's newest release is $released, project() says $version"
[ "$debian" = "$version" ] || problem "debian/changelog's top entry is $debian, project() says $version"
epoch=$(date -u -d "$day" +%s)

log=$work/workflow.log
if ! (cd "$tree" && env -u SOURCE_DATE_EPOCH CMAKE_BUILD_PARALLEL_LEVEL="${TEST_ALL_JOBS:-4}" \
        cmake --workflow --preset "$preset") >"$log" 2>&1; then
  tail -n 20 "$log"
  echo "source-export: the $preset workflow FAILED in a source export ($log)"
  exit 1
fi
build=$tree/build/$preset

case $preset in
  *win32) system=win32 ext=zip ;;
  *win64) system=win64 ext=zip ;;
  *)
    ext=tar.gz
    arch=$(sed -n 's/^CMAKE_LIBRARY_ARCHITECTURE:[A-Z]*=\([^-]*\)-.*/\1/p' "$build/CMakeCache.txt")
    [ -n "$arch" ] || arch=$(uname -m)
    glibc=$(for m in "$build"/bin/libzolista.so.* "$build"/bin/libzolista-hostutil.so.*; do
              [ -L "$m" ] || readelf -VW "$m"
            done | grep -oE 'GLIBC_[0-9]+\.[0-9]+(\.[0-9]+)?' | sed 's/GLIBC_//' | sort -V | tail -n 1)
    [ -n "$glibc" ] || problem "no GLIBC_ version reference in the modules"
    system=linux-$arch-glibc$glibc
    ;;
esac
name=zolista-$version-$system
for archive in "$name.$ext" "$name-debug.$ext"; do
  [ -f "$build/$archive" ] || problem "no $archive; made: $(cd "$build" && ls zolista-* 2>/dev/null | tr '\n' ' ')"
done
[ -f "$build/$name.$ext" ] || { echo "source-export: $problems problems"; exit 1; }

# Every entry's date, and the package unpacked.
python3 - "$build/$name.$ext" "$build/$name-debug.$ext" "$epoch" <<'EOF' || problem "entries not dated $day"
import calendar, sys, tarfile, zipfile
epoch, bad = int(sys.argv[3]), []
for path in sys.argv[1:3]:
    if path.endswith(".zip"):
        dates = {(i.filename, calendar.timegm(i.date_time + (0, 0, 0))) for i in zipfile.ZipFile(path).infolist()}
    else:
        dates = {(m.name, int(m.mtime)) for m in tarfile.open(path)}
    # A zip stores its dates in two-second steps.
    bad += ["%s: %s" % (n, t) for n, t in dates if abs(t - epoch) > 1]
for line in bad[:5]:
    print("source-export:   " + line)
sys.exit(1 if bad else 0)
EOF
(cd "$work/unpacked" && cmake -E tar xf "$build/$name.$ext") || exit 1
top=$work/unpacked/$name
[ -d "$top" ] || { problem "the archive's top folder is not $name"; top=$work/unpacked; }

docs=$top/share/doc/zolista
for want in README.md CHANGELOG.md html/index.html html/guide_cookbook.html examples/cookbook.cpp \
            examples/cookbook.expected; do
  [ -f "$docs/$want" ] || problem "no share/doc/zolista/$want in $name.$ext"
done
stray=$(cd "$top" && find . -mindepth 1 -maxdepth 1 ! -name bin ! -name lib ! -name include \
          ! -name share | tr '\n' ' ')
[ -z "$stray" ] || problem "files beside bin, lib, include and share at the top: $stray"

# The shipped README's relative links (to files, not web pages or anchors).
if [ -f "$docs/README.md" ]; then
  links=$(grep -oE '\]\([^)#]+\)' "$docs/README.md" | sed 's/^](//; s/)$//' | grep -v '://')
  [ -n "$links" ] || problem "the shipped README links nowhere"
  for link in $links; do
    [ -f "$docs/$link" ] || problem "the shipped README links to $link, which is not in $name.$ext"
  done
fi

costs=$docs/html/guide_costs.html
if [ -f "$costs" ]; then
  measured=$(grep -o 'Measured on [^(]*' "$costs")
  grep -qE '^Measured on [0-9]+ CPUs at [0-9]+ MHz, [0-9]{4}-[0-9]{2}-[0-9]{2} $' <<<"$measured" ||
    problem "the Costs page says '$measured', not CPUs and a date only"
fi

echo "source-export: $preset from git archive: $name.$ext, $problems problems"
[ $problems -eq 0 ]

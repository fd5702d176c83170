#!/usr/bin/env bash
# Uses one target's build of zolista the ways a host project does, and checks each way:
#
#   tests/consumer/run.sh PRESET BUILD_DIR      (e.g. linux-x64 build/linux-x64)
#
# install      cmake --install into a prefix whose path has a space; the installed layout
# find-package this folder's project (a C++ and a C host, and on ELF a C host with functions
#              named like some of the library's) built with find_package(zolista) against
#              that prefix, then run
# version      the same project asking for the next major version: configure must fail
#              with CMake's version-mismatch error
# subdirectory the project built with add_subdirectory of the sources
# cpack        the packages of the build (.tar.gz and .deb, or the Windows zip SDK)
# deb / sdk    the .deb unpacked with dpkg -x, or the zip unpacked alone: the project
#              built against it
# def          Windows: the C host linked through an import library made from zolista.def
# pkg-config   Windows: both hosts compiled on one command line with pkg-config --cflags --libs
# readme-*     the README's consumer commands as written (the blocks after its
#              <!-- consumer: NAME --> lines), with only /opt/zolista or sdk/ standing for the
#              build's install or unpacked SDK, and no LD_LIBRARY_PATH: Linux pkg-config, g++
#              and gcc lines, the find_package, add_subdirectory and FetchContent projects
#              (built, installed and run); Windows the mingw line, the program run with only
#              the SDK's DLLs beside it
# external     zolista built against tests/hostutil_comma (decimal character ','), installed
#              and consumed: the host's decimal character reaches CzoString::IsNumeric
# external-missing  with that library gone, find_package fails naming it
# stdlib-guard a C++ host compiled with another standard-library layout (-D_GLIBCXX_DEBUG,
#              -D_GLIBCXX_USE_CXX11_ABI=0, libc++ where installed) stops at the class headers
#              naming the cause; the C host compiled with -D_GLIBCXX_DEBUG builds and runs,
#              and compiles as C++ with it (the C interface serves such a C++ host)
#
# One line per check; exit code 0 when all pass. Everything is made below BUILD_DIR/consumer.
set -uo pipefail

[ $# -eq 2 ] || { echo "usage: $0 PRESET BUILD_DIR" >&2; exit 2; }
preset=$1
build=$(cd "$2" && pwd) || exit 2
[ -f "$build/CMakeCache.txt" ] || { echo "consumer: $build is not a configured build" >&2; exit 2; }
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tests/consumer
work=$build/consumer
rm -rf "$work"
mkdir -p "$work/logs"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
build_type=$(cache CMAKE_BUILD_TYPE)
libdir=$(cache CMAKE_INSTALL_LIBDIR)
cmake_args=(-G Ninja -Wno-dev "-DCMAKE_BUILD_TYPE=${build_type:-Release}")
[ -z "$toolchain" ] || cmake_args+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
# A sanitized library needs its run-time libraries in the programs that load it.
sanitize=
[ "$(cache ZOLISTA_SANITIZE)" != ON ] || sanitize=-fsanitize=address,undefined
[ -z "$sanitize" ] || cmake_args+=("-DCMAKE_EXE_LINKER_FLAGS=$sanitize")

windows=0
case $preset in win*) windows=1 ;; esac
if [ $windows -eq 1 ]; then
  export WINEDEBUG=-all
  wineserver -p </dev/null >/dev/null 2>&1 || true
  wineboot -i </dev/null >/dev/null 2>&1 || true
  exe=.exe
  run() { wine "$@" </dev/null; }
else
  exe=
  run() { "$@" </dev/null; }
fi

passed=0 failed=0
check() {
  local name=$1 log=$work/logs/$1.log
  shift
  if ("$@") >"$log" 2>&1; then
    echo "consumer: $name: ok"
    passed=$((passed + 1))
  else
    echo "consumer: $name: FAILED ($log)"
    tail -n 15 "$log" | sed 's/^/    /'
    failed=$((failed + 1))
  fi
}
need() { for f in "$@"; do [ -e "$f" ] || { echo "missing: $f"; return 1; }; done; }

# Runs both hosts of a folder; the C++ host checks the decimal character $2 when given.
run_hosts() {
  run "$1/cpp_host$exe" ${2:+"$2"} && run "$1/c_host$exe" || return 1
  [ ! -e "$1/own_names_host" ] || run "$1/own_names_host"
}
# Configures, builds and runs the consumer project in $1 with the arguments after it.
consumer() {
  local dir=$1
  shift
  cmake -S "$here" -B "$dir" "${cmake_args[@]}" "$@" && cmake --build "$dir" && run_hosts "$dir"
}
# The consumer's configure must fail and say $2.
consumer_refused() {
  local dir=$1 pattern=$2 out
  shift 2
  if out=$(cmake -S "$here" -B "$dir" "${cmake_args[@]}" "$@" 2>&1); then
    printf '%s\n' "$out"
    echo "configure succeeded; expected it to fail with: $pattern"
    return 1
  fi
  printf '%s\n' "$out"
  grep -q -- "$pattern" <<<"$out" || { echo "the failure does not say: $pattern"; return 1; }
}
# The compile lines of the consumer's own programs carry no definition of the library's.
no_hooks_define() {
  if awk '/^build CMakeFiles\/c(pp)?_host\.dir\// { t = 1 } /^$/ { t = 0 } t' "$1/build.ninja" \
      | grep -q ZOLISTA_HEAP_HOOKS; then
    echo "ZOLISTA_HEAP_HOOKS reaches the consumer's compile lines"
    return 1
  fi
}

installed_layout() {
  cmake --install "$build" --prefix "$1" || return 1
  local p=$1
  need "$p/include/zolista/zolista.h" "$p/include/zolista/strlistpair.h" \
       "$p/include/zolista/zolista_export.h" "$p/include/zolista/version.h" \
       "$p/include/zolista/abi_config.h" "$p/include/zolista-hostutil/hostutil.h" \
       "$p/$libdir/cmake/zolista/zolistaConfig.cmake" \
       "$p/$libdir/cmake/zolista/zolistaConfigVersion.cmake" \
       "$p/$libdir/cmake/zolista/zolistaTargets.cmake" "$p/$libdir/pkgconfig/zolista.pc" \
       || return 1
  if [ $windows -eq 1 ]; then
    need "$p/bin/zolista.dll" "$p/bin/zolista-hostutil.dll" "$p/$libdir/libzolista.dll.a" \
         "$p/$libdir/libzolista-hostutil.dll.a"
  else
    need "$p/$libdir/libzolista.so" "$p/$libdir/libzolista.so.$major" \
         "$p/$libdir/libzolista.so.$version" "$p/$libdir/libzolista-hostutil.so" \
         "$p/$libdir/libzolista-hostutil.so.$major" || return 1
    [ "$(objdump -p "$p/$libdir/libzolista-hostutil.so.$major" | awk '$1 == "SONAME" { print $2 }')" \
      = "libzolista-hostutil.so.$major" ] || { echo "the stand-in's SONAME is not versioned"; return 1; }
  fi
}

version=$(sed -n 's/^project(zolista VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
major=${version%%.*}
prefix="$work/install prefix"

package_consumer() {  # folder, prefix
  consumer "$1" "-DCMAKE_PREFIX_PATH=$2" && no_hooks_define "$1"
}
subdirectory_consumer() {
  consumer "$work/subdirectory" -DZOLISTA_CONSUMER_MODE=subdirectory "-DZOLISTA_SOURCE_DIR=$src" \
    || return 1
  # zolista below a host project builds its library only.
  [ ! -e "$work/subdirectory/zolista/bin/zolista-host$exe" ] || { echo "example built"; return 1; }
  no_hooks_define "$work/subdirectory"
}
make_packages() {
  cpack --config "$build/CPackConfig.cmake" -B "$work/packages" || return 1
  if [ $windows -eq 1 ]; then
    local zip=("$work/packages/zolista-$version-"*.zip)
    need "${zip[0]}" && cmake -E tar tf "${zip[0]}" >"$work/zip.list" || return 1
    for f in bin/zolista.dll bin/zolista-hostutil.dll "$libdir/libzolista.dll.a" include/zolista/zolista.h \
             "$libdir/cmake/zolista/zolistaConfig.cmake" README.md CHANGELOG.md; do
      grep -q "^[^/]*/$f\$" "$work/zip.list" || { echo "not in the zip: $f"; return 1; }
    done
  else
    local tgz=("$work/packages/zolista-$version-"*.tar.gz)
    need "${tgz[0]}" "$work/packages/zolista_${version}_"*.deb || return 1
    tar tzf "${tgz[0]}" >"$work/tgz.list" || return 1
    for f in "$libdir/libzolista.so.$version" include/zolista/version.h \
             "$libdir/cmake/zolista/zolistaConfig.cmake" "$libdir/pkgconfig/zolista.pc"; do
      grep -q "^[^/]*/$f\$" "$work/tgz.list" || { echo "not in the tar.gz: $f"; return 1; }
    done
  fi
}
deb_consumer() {
  dpkg -x "$work/packages/zolista_${version}_"*.deb "$work/deb-root" || return 1
  package_consumer "$work/deb" "$work/deb-root/usr"
}
sdk_consumer() {
  local zip=("$work/packages/zolista-$version-"*.zip)
  mkdir -p "$work/sdk" && (cd "$work/sdk" && cmake -E tar xf "${zip[0]}") || return 1
  local unpacked=("$work/sdk"/*)
  package_consumer "$work/sdk-consumer" "${unpacked[0]}"
}
# The compiler the build used for language $1 (C or CXX), as CMake found it.
compiler() {
  sed -n "s/^set(CMAKE_$1_COMPILER \"\(.*\)\")$/\1/p" \
    "$build"/CMakeFiles/*/"CMake$1Compiler.cmake" | head -n 1
}
# Windows: both hosts on one compiler command line each, flags from pkg-config; $1 is the
# unpacked SDK.
pkg_config_consumer() {
  local root=$1 out=$work/pkg-config cc cxx flags ldflags
  cc=$(compiler C) cxx=$(compiler CXX)
  flags=$(cache CMAKE_CXX_FLAGS) ldflags="$(cache CMAKE_EXE_LINKER_FLAGS) $sanitize"
  export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
  [ "$(pkg-config --variable=hostutil zolista)" = standin ] || return 1
  # The stand-in's header stays off the consumers' include path.
  if pkg-config --cflags zolista | grep -q hostutil; then
    echo "pkg-config --cflags names the stand-in's folder: $(pkg-config --cflags zolista)"
    return 1
  fi
  mkdir -p "$out"
  # The win32 build links with -static (its run-time libraries inside each module); the
  # import libraries are then asked for in dynamic mode.
  local libs
  libs=$(pkg-config --libs zolista) || return 1
  [ $windows -eq 0 ] || libs="-Wl,-Bdynamic $libs -Wl,-Bstatic"
  # shellcheck disable=SC2046,SC2086  # flags are split into words on purpose
  $cc $flags -std=c99 $(pkg-config --cflags zolista) "$here/c_host.c" -o "$out/c_host$exe" \
    $ldflags $libs || return 1
  # shellcheck disable=SC2046,SC2086
  $cxx $flags -std=c++17 $(pkg-config --cflags zolista) "$here/cpp_host.cpp" \
    -o "$out/cpp_host$exe" $ldflags $libs || return 1
  cp "$root"/bin/*.dll "$out/" && run_hosts "$out"
}
# zolista built against the comma host utility library, installed, and consumed.
external_consumer() {
  local comma=$work/hostutil-comma lib implib=()
  cmake -S "$src/tests/hostutil_comma" -B "$work/hostutil-comma-build" "${cmake_args[@]}" \
    && cmake --build "$work/hostutil-comma-build" \
    && cmake --install "$work/hostutil-comma-build" --prefix "$comma" || return 1
  if [ $windows -eq 1 ]; then
    lib=$comma/bin/hostutil_comma.dll
    implib=("-DZOLISTA_HOSTUTIL_IMPLIB=$comma/$libdir/libhostutil_comma.dll.a")
  else
    lib=$comma/$libdir/libhostutil_comma.so
  fi
  cmake -S "$src" -B "$work/external-build" "${cmake_args[@]}" -DZOLISTA_HOSTUTIL=external \
    "-DZOLISTA_HOSTUTIL_LIBRARY=$lib" "${implib[@]}" \
    && cmake --build "$work/external-build" \
    && cmake --install "$work/external-build" --prefix "$work/external" || return 1
  # A build without the test hooks installs no header of functions its library lacks.
  for f in include/zolista/heap_hooks.h include/zolista-hostutil/hostutil.h; do
    [ ! -e "$work/external/$f" ] || { echo "installed: $f"; return 1; }
  done
  package_consumer "$work/external-consumer" "$work/external" || return 1
  run "$work/external-consumer/cpp_host$exe" ,
}
external_missing() {
  mv "$work/hostutil-comma" "$work/hostutil-comma-gone" || return 1
  consumer_refused "$work/external-missing" "host utility library [a-z]*hostutil_comma" \
    "-DCMAKE_PREFIX_PATH=$work/external"
  local rc=$?
  mv "$work/hostutil-comma-gone" "$work/hostutil-comma"
  return $rc
}

# The class headers refuse a C++ host of another standard-library layout; $1 is the installed
# prefix. Each case: the compiler, its flags, and the text the refusal must name.
stdlib_guard() {
  local inc=$1/include out=$work/stdlib-guard cxx msg
  cxx=$(compiler CXX)
  mkdir -p "$out"
  refused() {  # pattern, compiler and flags...
    local pattern=$1
    shift
    if msg=$("$@" -std=c++17 "-I$inc" -c "$here/cpp_host.cpp" -o "$out/refused.o" 2>&1); then
      echo "compiled: $*"
      return 1
    fi
    grep -q -- "$pattern" <<<"$msg" && grep -q "zolista/zolista.h" <<<"$msg" ||
      { printf '%s\n' "$msg" | head -n 20; echo "the refusal does not name: $pattern"; return 1; }
    echo "refused as expected: $*: $(grep -m 1 -o 'error: .*' <<<"$msg")"
  }
  refused "without _GLIBCXX_DEBUG" "$cxx" -D_GLIBCXX_DEBUG || return 1
  refused "_GLIBCXX_USE_CXX11_ABI=0" "$cxx" -D_GLIBCXX_USE_CXX11_ABI=0 || return 1
  # libc++ against this libstdc++ build (Linux; clang-14 and libc++-14-dev).
  if [ $windows -eq 0 ]; then
    echo '#include <cstddef>' | clang++-14 -stdlib=libc++ -x c++ -fsyntax-only - ||
      { echo "clang++-14 -stdlib=libc++ does not work: install clang-14 libc++-14-dev"; return 1; }
    refused "uses another C++ standard library" clang++-14 -stdlib=libc++ || return 1
  fi
  # A setting that keeps the layout (libstdc++'s assertions) is accepted; the C host is
  # unaffected by _GLIBCXX_DEBUG, compiled as C or as C++.
  "$cxx" -std=c++17 -D_GLIBCXX_ASSERTIONS "-I$inc" -c "$here/cpp_host.cpp" -o "$out/cpp_host.o" ||
    return 1
  "$cxx" -x c++ -std=c++17 -D_GLIBCXX_DEBUG "-I$inc" -c "$here/c_host.c" -o "$out/c_host_cxx.o" ||
    return 1
  local libs=(-L"$1/$libdir" -lzolista)
  [ $windows -eq 0 ] || libs=(-Wl,-Bdynamic "${libs[@]}" -Wl,-Bstatic)
  # shellcheck disable=SC2046,SC2086
  "$(compiler C)" $(cache CMAKE_C_FLAGS) -std=c99 -D_GLIBCXX_DEBUG "-I$inc" "$here/c_host.c" \
    -o "$out/c_host$exe" $(cache CMAKE_EXE_LINKER_FLAGS) $sanitize "${libs[@]}" || return 1
  if [ $windows -eq 1 ]; then
    cp "$1"/bin/*.dll "$out/" && run "$out/c_host$exe"
  else
    LD_LIBRARY_PATH="$1/$libdir" run "$out/c_host$exe"
  fi
}

# The README's consumer commands, as written: the fenced block after the README's line
# <!-- consumer: NAME -->, with /opt/zolista standing for the prefix $2 (none when not given).
readme_block() {
  local text
  text=$(awk -v marker="<!-- consumer: $1 -->" '
    $0 == marker { state = 1; next }
    state == 1 && /^```/ { state = 2; next }
    state == 2 && /^```/ { exit }
    state == 2 { print }' "$src/README.md")
  [ -n "$text" ] || { echo "README.md has no block after <!-- consumer: $1 -->"; return 1; }
  printf '%s\n' "${text//\/opt\/zolista/${2:-/opt/zolista}}"
}
# A folder of its own for README command $1, with the hosts' sources as host.cpp and host.c.
readme_folder() {
  local dir=$work/readme/$1
  mkdir -p "$dir" && cp "$here/cpp_host.cpp" "$dir/host.cpp" && cp "$here/c_host.c" "$dir/host.c" &&
    echo "$dir"
}
# Runs the shell block $1 in folder $2 (prefix $3), with no LD_LIBRARY_PATH.
readme_run() {
  local block
  block=$(readme_block "$1" "${3:-}") || return 1
  printf '+ %s\n' "$block"
  (cd "$2" && env -u LD_LIBRARY_PATH bash -euo pipefail -c "$block")
}
readme_prefix=$work/opt-zolista  # a path without spaces, as the commands are unquoted
readme_command() {  # block name
  local dir
  dir=$(readme_folder "$1") && readme_run "$1" "$dir" "$readme_prefix"
}
readme_find_package() {
  local dir
  dir=$(readme_folder find-package) &&
    readme_block cmake-find-package >"$dir/CMakeLists.txt" &&
    readme_run cmake-find-package-build "$dir" "$readme_prefix"
}
# The host's project with the library's sources below it, built, installed and run; the
# host's install holds the runtime modules and none of zolista's development files.
readme_source_project() {  # block name, then configure arguments
  local name=$1 dir
  shift
  dir=$(readme_folder "$name") && readme_block "$name" >"$dir/CMakeLists.txt" || return 1
  mkdir -p "$dir/third_party" && ln -s "$src" "$dir/third_party/zolista" || return 1
  (cd "$dir" && env -u LD_LIBRARY_PATH cmake -S . -B build "$@" && cmake --build build &&
     build/host && cmake --install build --prefix stage && stage/bin/host) || return 1
  need "$dir/stage/$libdir/libzolista.so.$major" || return 1
  for f in include/zolista "$libdir/cmake/zolista" "$libdir/pkgconfig" "$libdir/libzolista.so"; do
    [ ! -e "$dir/stage/$f" ] || { echo "the host's install has zolista's $f"; return 1; }
  done
}
# The README's mingw command in a folder holding only the unpacked SDK as sdk/: the program
# then runs with nothing beside it but the SDK's DLLs.
readme_mingw() {
  local dir
  dir=$(readme_folder "$1") && ln -s "$2" "$dir/sdk" && readme_run "$1" "$dir" &&
    run "$dir/host.exe"
}

# The C host linked through an import library made from the SDK's zolista.def alone, as a
# host's own tools would make it.
def_consumer() {
  local sdk=$1 dir=$work/def cc
  cc=$(compiler C)
  mkdir -p "$dir" && "${cc%-gcc*}-dlltool" -d "$sdk/$libdir/zolista.def" -l "$dir/from-def.a" &&
    "$cc" -std=c99 -I"$sdk/include" "$here/c_host.c" "$dir/from-def.a" -o "$dir/c_host.exe" &&
    cp "$sdk"/bin/*.dll "$dir/" && run "$dir/c_host.exe"
}

check install installed_layout "$prefix"
check stdlib-guard stdlib_guard "$prefix"
check find-package package_consumer "$work/find-package" "$prefix"
check version consumer_refused "$work/version" "compatible with requested version" \
  "-DCMAKE_PREFIX_PATH=$prefix" "-DZOLISTA_CONSUMER_VERSION=$((major + 1))"
check subdirectory subdirectory_consumer
check cpack make_packages
if [ $windows -eq 1 ]; then
  check sdk sdk_consumer
  check pkg-config pkg_config_consumer "$(ls -d "$work/sdk"/*)"
  check def def_consumer "$(ls -d "$work/sdk"/*)"
  check "readme-$preset-cxx" readme_mingw "${preset%%-*}-cxx" "$(ls -d "$work/sdk"/*)"
else
  check deb deb_consumer
  check readme-install cmake --install "$build" --prefix "$readme_prefix"
  for name in linux-pkg-config linux-cxx linux-c; do
    check "readme-$name" readme_command "$name"
  done
  check readme-find-package readme_find_package
  check readme-add-subdirectory readme_source_project cmake-add-subdirectory
  check readme-fetchcontent readme_source_project cmake-fetchcontent \
    "-DFETCHCONTENT_SOURCE_DIR_ZOLISTA=$src"
fi
check external external_consumer
check external-missing external_missing

echo "consumer: $passed passed, $failed failed ($preset)"
[ $failed -eq 0 ]

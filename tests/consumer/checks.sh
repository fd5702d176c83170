#!/usr/bin/env bash
# One consumer check of a target's build, run by CTest (tests/consumer/checks.cmake):
#
#   tests/consumer/checks.sh BUILD_DIR CHECK [ARG...]
#
# install        cmake --install into a prefix whose path has a space and into one without
#                (for the README's unquoted commands); the installed layout checked
# packages       cpack (.tar.gz and .deb, or the Windows zip SDK), their contents checked and
#                the .deb or the zip unpacked for the checks that build against them
# pkg-config     Windows: both hosts compiled on one command line with pkg-config's flags
# def            Windows: the C host linked through an import library made from zolista.def
# readme BLOCK   the README's commands as written (the block after its <!-- consumer: BLOCK -->
#                line), with only /opt/zolista, the sdk folder or the FetchContent URL standing
#                for this build's, and no LD_LIBRARY_PATH
# external-build zolista built against tests/hostutil_comma (decimal character ',') and
#                installed, for the external checks
# external-missing  with that library gone, find_package fails naming it
#
# Everything is made below BUILD_DIR/consumer; the exit status is the check's result.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR CHECK [ARG...]" >&2; exit 2; }
build=$(cd "$1" && pwd) || exit 2
check=$2
shift 2
[ -f "$build/CMakeCache.txt" ] || { echo "consumer: $build is not a configured build" >&2; exit 2; }
src=$(cd "$(dirname "$0")/../.." && pwd)
here=$src/tests/consumer
work=$build/consumer
mkdir -p "$work"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
libdir=$(cache CMAKE_INSTALL_LIBDIR)
toolchain=$(cache CMAKE_TOOLCHAIN_FILE)
version=$(cache CMAKE_PROJECT_VERSION)
major=${version%%.*}
prefix="$work/install prefix"
readme_prefix=$work/opt-zolista  # a path without spaces, as the README's commands are unquoted
sanitize=
[ "$(cache ZOLISTA_SANITIZE)" != ON ] || sanitize=-fsanitize=address,undefined

windows=0
[ ! -e "$build/bin/zolista.dll" ] || windows=1  # a Windows build
if [ $windows -eq 1 ]; then
  export WINEDEBUG=-all
  exe=.exe
  run() { wine "$@" </dev/null; }
else
  exe=
  run() { "$@" </dev/null; }
fi

need() { for f in "$@"; do [ -e "$f" ] || { echo "missing: $f"; return 1; }; done; }
# A fresh folder of the check's own.
fresh() { rm -rf "$1" && mkdir -p "$1"; }
# The compiler the build used for language $1 (C or CXX), as CMake found it.
compiler() {
  sed -n "s/^set(CMAKE_$1_COMPILER \"\(.*\)\")$/\1/p" \
    "$build"/CMakeFiles/*/"CMake$1Compiler.cmake" | head -n 1
}
# Runs both hosts of a folder.
run_hosts() { run "$1/cpp_host$exe" && run "$1/c_host$exe"; }

check_install() {
  local p
  for p in "$prefix" "$readme_prefix"; do
    rm -rf "$p" && cmake --install "$build" --prefix "$p" || return 1
  done
  p=$prefix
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

# The packages of the build, their contents, and the .deb or the zip unpacked into deb-root
# or sdk-root.
check_packages() {
  local out=$work/packages
  fresh "$out" && cpack --config "$build/CPackConfig.cmake" -B "$out" || return 1
  if [ $windows -eq 1 ]; then
    local zip=("$out/zolista-$version-"*.zip)
    need "${zip[0]}" && cmake -E tar tf "${zip[0]}" >"$out/zip.list" || return 1
    for f in bin/zolista.dll bin/zolista-hostutil.dll "$libdir/libzolista.dll.a" include/zolista/zolista.h \
             "$libdir/cmake/zolista/zolistaConfig.cmake" share/doc/zolista/README.md \
             share/doc/zolista/CHANGELOG.md; do
      grep -q "^[^/]*/$f\$" "$out/zip.list" || { echo "not in the zip: $f"; return 1; }
    done
    fresh "$work/sdk-unpacked" && (cd "$work/sdk-unpacked" && cmake -E tar xf "${zip[0]}") &&
      rm -rf "$work/sdk-root" && mv "$work/sdk-unpacked"/* "$work/sdk-root"
  else
    local tgz=("$out/zolista-$version-"*.tar.gz) deb=("$out/zolista_${version}_"*.deb)
    need "${tgz[0]}" "${deb[0]}" && tar tzf "${tgz[0]}" >"$out/tgz.list" || return 1
    for f in "$libdir/libzolista.so.$version" include/zolista/version.h \
             "$libdir/cmake/zolista/zolistaConfig.cmake" "$libdir/pkgconfig/zolista.pc"; do
      grep -q "^[^/]*/$f\$" "$out/tgz.list" || { echo "not in the tar.gz: $f"; return 1; }
    done
    fresh "$work/deb-root" && dpkg -x "${deb[0]}" "$work/deb-root"
  fi
}

# Windows: both hosts on one compiler command line each, flags from pkg-config, against the
# unpacked SDK.
check_pkg_config() {
  local root=$work/sdk-root out=$work/pkg-config cc cxx flags ldflags libs
  cc=$(compiler C) cxx=$(compiler CXX)
  flags=$(cache CMAKE_CXX_FLAGS) ldflags="$(cache CMAKE_EXE_LINKER_FLAGS) $sanitize"
  export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
  [ "$(pkg-config --variable=hostutil zolista)" = standin ] || return 1
  # The stand-in's header stays off the consumers' include path.
  if pkg-config --cflags zolista | grep -q hostutil; then
    echo "pkg-config --cflags names the stand-in's folder: $(pkg-config --cflags zolista)"
    return 1
  fi
  fresh "$out"
  # The win32 build links with -static (its run-time libraries inside each module); the
  # import libraries are then asked for in dynamic mode.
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

# Windows: the C host linked through an import library made from the SDK's zolista.def
# alone, as a host's own tools would make it.
check_def() {
  local sdk=$work/sdk-root dir=$work/def cc
  cc=$(compiler C)
  fresh "$dir" && "${cc%-gcc*}-dlltool" -d "$sdk/$libdir/zolista.def" -l "$dir/from-def.a" &&
    "$cc" -std=c99 -I"$sdk/include" "$here/c_host.c" "$dir/from-def.a" -o "$dir/c_host.exe" &&
    cp "$sdk"/bin/*.dll "$dir/" && run "$dir/c_host.exe"
}

# zolista built against the comma host utility library and installed into external/.
check_external_build() {
  local comma=$work/hostutil-comma lib implib=() args
  args=(-G Ninja -Wno-dev "-DCMAKE_BUILD_TYPE=$(cache CMAKE_BUILD_TYPE)")
  [ -z "$toolchain" ] || args+=("-DCMAKE_TOOLCHAIN_FILE=$toolchain")
  [ -z "$sanitize" ] || args+=("-DCMAKE_EXE_LINKER_FLAGS=$sanitize")
  rm -rf "$comma" "$work/hostutil-comma-build" "$work/external-build" "$work/external"
  cmake -S "$src/tests/hostutil_comma" -B "$work/hostutil-comma-build" "${args[@]}" &&
    cmake --build "$work/hostutil-comma-build" &&
    cmake --install "$work/hostutil-comma-build" --prefix "$comma" || return 1
  if [ $windows -eq 1 ]; then
    lib=$comma/bin/hostutil_comma.dll
    implib=("-DZOLISTA_HOSTUTIL_IMPLIB=$comma/$libdir/libhostutil_comma.dll.a")
  else
    lib=$comma/$libdir/libhostutil_comma.so
  fi
  cmake -S "$src" -B "$work/external-build" "${args[@]}" -DZOLISTA_HOSTUTIL=external \
    "-DZOLISTA_HOSTUTIL_LIBRARY=$lib" "${implib[@]}" &&
    cmake --build "$work/external-build" &&
    cmake --install "$work/external-build" --prefix "$work/external" || return 1
  # A build without the test hooks installs no header of functions its library lacks.
  for f in include/zolista/heap_hooks.h include/zolista-hostutil/hostutil.h; do
    [ ! -e "$work/external/$f" ] || { echo "installed: $f"; return 1; }
  done
}

# With the host's utility library gone, find_package fails naming it; the library is put
# back whatever the result.
check_external_missing() {
  local out rc=0
  mv "$work/hostutil-comma" "$work/hostutil-comma-gone" || return 1
  rm -rf "$work/external-missing"
  if out=$(cmake -S "$here" -B "$work/external-missing" -G Ninja -Wno-dev \
             "-DCMAKE_PREFIX_PATH=$work/external" \
             ${toolchain:+"-DCMAKE_TOOLCHAIN_FILE=$toolchain"} 2>&1); then
    echo "configure succeeded without the host utility library"
    rc=1
  fi
  printf '%s\n' "$out"
  mv "$work/hostutil-comma-gone" "$work/hostutil-comma"
  [ $rc -eq 0 ] && grep -q "host utility library [a-z]*hostutil_comma" <<<"$out"
}

# The README's block after its line <!-- consumer: NAME -->, with /opt/zolista standing for
# the prefix $2 (none when not given).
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
# Runs the shell block $1 in folder $2 (prefix $3), with no LD_LIBRARY_PATH.
readme_run() {
  local block
  block=$(readme_block "$1" "${3:-}") || return 1
  printf '+ %s\n' "$block"
  (cd "$2" && env -u LD_LIBRARY_PATH bash -euo pipefail -c "$block")
}
# A host project's folder whose CMakeLists.txt is README block $1, with the library's
# sources below it (add_subdirectory) or in a git repository of their own (FetchContent),
# built, installed and run; the host's install holds the runtime modules and none of
# zolista's development files.
readme_source_project() {
  local dir=$1 block=$2 text
  text=$(readme_block "$block") || return 1
  case $block in
    cmake-add-subdirectory)
      mkdir -p "$dir/third_party" && ln -s "$src" "$dir/third_party/zolista" || return 1 ;;
    cmake-fetchcontent)
      # The README names the release's tag, v<version>, in the project's own repository: a
      # repository made from this checkout's files carries that tag on its one commit, and
      # only its URL stands for the README's.
      local repo=$dir/zolista.git url
      url=$(grep -o 'GIT_REPOSITORY [^ )]*' <<<"$text" | cut -d' ' -f2)
      [ -n "$url" ] || { echo "the FetchContent block names no GIT_REPOSITORY"; return 1; }
      bash "$src/scripts/export-tree.sh" "$repo" &&
        git -C "$repo" init --quiet && git -C "$repo" add -A &&
        git -C "$repo" -c user.name=consumer -c user.email=consumer@localhost \
          commit --quiet -m "zolista $version" &&
        git -C "$repo" tag "v$version" || return 1
      text=${text//"$url"/"file://$repo"} ;;
  esac
  printf '%s\n' "$text" >"$dir/CMakeLists.txt" && cat "$dir/CMakeLists.txt" &&
  (cd "$dir" && env -u LD_LIBRARY_PATH cmake -S . -B build -G Ninja && cmake --build build &&
     build/host && cmake --install build --prefix stage && stage/bin/host) || return 1
  need "$dir/stage/$libdir/libzolista.so.$major" || return 1
  for f in include/zolista "$libdir/cmake/zolista" "$libdir/pkgconfig" "$libdir/libzolista.so"; do
    [ ! -e "$dir/stage/$f" ] || { echo "the host's install has zolista's $f"; return 1; }
  done
}
# README block $1 in a folder of its own holding the hosts' sources as host.cpp and host.c.
check_readme() {
  local block=$1 dir=$work/readme/$1
  fresh "$dir" && cp "$here/cpp_host.cpp" "$dir/host.cpp" && cp "$here/c_host.c" "$dir/host.c" ||
    return 1
  case $block in
    cmake-find-package)
      readme_block cmake-find-package >"$dir/CMakeLists.txt" &&
        readme_run cmake-find-package-build "$dir" "$readme_prefix" ;;
    cmake-add-subdirectory | cmake-fetchcontent) readme_source_project "$dir" "$block" ;;
    # The mingw command in a folder holding only the unpacked SDK as sdk/: the program then
    # runs with nothing beside it but the SDK's DLLs.
    win*) ln -s "$work/sdk-root" "$dir/sdk" && readme_run "$block" "$dir" && run "$dir/host.exe" ;;
    *) readme_run "$block" "$dir" "$readme_prefix" ;;
  esac
}

fn=check_${check//-/_}
declare -F "$fn" >/dev/null || { echo "consumer: unknown check $check" >&2; exit 2; }
"$fn" "$@"

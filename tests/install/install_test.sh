#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into a temporary prefix and uses it as a new user
# would: builds the C consumer with CMake and with pkg-config and runs both,
# runs the installed lister, reads its man page, loads its bash completion,
# and checks that nothing installed points back into the build or the source,
# that every link of the installed docs leads to an installed file and that
# nothing made at run time (the sample's device cache) is installed.
#   install_test.sh BUILD_DIR SOURCE_DIR LIBDIR BINDIR ROOTDIR
# LIBDIR, BINDIR and ROOTDIR are the install directories relative to the prefix.
set -euo pipefail
build=$1 source=$2 libdir=$3 bindir=$4 rootdir=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
unset LD_LIBRARY_PATH ZU_RT_ROOT ZUVARNOK_LIBRARY

fail() { echo "install test: $*" >&2; exit 1; }
loads_installed_library() {  # loads_installed_library PROGRAM: it resolves libzuVarnok.so.0 in the prefix
  local loaded
  loaded=$(ldd "$1" | sed -n 's/.*libzuVarnok.so.0 => \(.*\) (0x.*/\1/p')
  [[ -n $loaded && $(realpath "$loaded") == $(realpath "$prefix/$libdir/libzuVarnok.so.0") ]]
}
expect_output() {  # expect_output TEXT COMMAND...: runs it, fails unless its output holds TEXT
  local text=$1 output
  shift
  output=$("$@" 2>&1) || true
  grep -qF -- "$text" <<<"$output" || fail "'$*' printed no '$text':"$'\n'"$output"
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log"

for file in "$libdir/libzuVarnok.so" "$libdir/libzuVarnok.so.0" "$libdir/zuvarnok/libzusysapi.so" \
            "$libdir/zuvarnok/libzuicfq32.so" include/zuVarnok.h include/zuvarnok/zuvarnok.hpp "$bindir/zuvarnok" \
            share/man/man1/zuvarnok.1 share/bash-completion/completions/zuvarnok \
            share/doc/zuVarnok/README.md share/doc/zuVarnok/LICENSE share/doc/zuVarnok/docs/registration-files.md \
            share/doc/zuVarnok/examples/root/system/shared/zuVarnok/exampleDmm.mir \
            "$libdir/cmake/zuVarnok/zuVarnokConfig.cmake" "$libdir/pkgconfig/zuVarnok.pc" \
            "$rootdir/system/errors/English/zuVarnok.txt" "$rootdir/system/errors/French/zuVarnok.txt" \
            lib/systemd/system/zuvarnok-export.service lib/sysusers.d/zuvarnok-export.conf \
            lib/tmpfiles.d/zuvarnok-export.conf share/doc/zuVarnok/contrib/prometheus/zuvarnok-rules.yml; do
  [[ -e $prefix/$file ]] || fail "$file was not installed"
done
# Every file goes below the prefix.
! grep -E '^-- (Installing|Up-to-date): ' "$work/install.log" | grep -vF -- ": $prefix/" \
  || fail "installed outside $prefix"
for directory in system/shared/zuVarnok/version system/zusysapi/devices system/zuicfq32; do
  [[ -d $prefix/$rootdir/$directory ]] || fail "the skeleton root lacks $directory"
done

# Only the services are in the library's private folder, and nothing the
# sample made when it ran is in the installed sample.
[[ $(ls "$prefix/$libdir/zuvarnok") == $'libzuicfq32.so\nlibzuicfq32.so.0\nlibzusysapi.so\nlibzusysapi.so.0' ]] \
  || fail "the private folder holds: $(ls "$prefix/$libdir/zuvarnok")"
[[ -z $(find "$prefix" -iname 'Shared Memory' -o -name 'zuVarnok_DevMgmt*') ]] || fail "a device cache was installed"

# Every relative link of the installed README and docs leads to an installed file.
for page in "$prefix/share/doc/zuVarnok/README.md" "$prefix/share/doc/zuVarnok/docs"/*.md; do
  { grep -o '](\([^)#:]*\)[)#]' "$page" || true; } | sed 's/^](\(.*\).$/\1/' | while read -r link; do
    [[ -e $(dirname "$page")/$link ]] || fail "$page links to $link, which is not installed"
  done
done

# The sonames carry the major version; run paths are relative to the file;
# no text the programs use names the build or the source tree.
for soname in libzuVarnok.so.0 zuvarnok/libzusysapi.so.0 zuvarnok/libzuicfq32.so.0; do
  readelf -d "$prefix/$libdir/$soname" | grep -q "Library soname: \[$(basename "$soname")\]" \
    || fail "$soname has another soname"
done
for elf in "$prefix/$libdir"/lib*.so* "$prefix/$libdir"/zuvarnok/lib*.so* "$prefix/$bindir/zuvarnok"; do
  [[ -L $elf ]] && continue
  readelf -d "$elf" | sed -n 's/.*R\(UN\)\?PATH.*\[\(.*\)\]/\2/p' | tr ':' '\n' | while read -r entry; do
    [[ -z $entry || $entry == '$ORIGIN'* ]] || fail "$elf has the run path entry $entry"
  done
  objcopy -O binary --only-section=.rodata "$elf" "$work/rodata"
  for tree in "$build" "$source"; do
    ! grep -qaF "$tree" "$work/rodata" || fail "$elf names $tree"
  done
done

# A writable copy of the installed sample tree, and a skeleton root with one
# broken registration file (the failure is described by the installed texts).
cp -r "$prefix/share/doc/zuVarnok/examples/root" "$work/root"
cp -r "$prefix/$rootdir" "$work/broken"
printf '(driverRegistration ((version 1) (products ())))\n' >"$work/broken/system/shared/zuVarnok/broken.mir"

# The consumer, built with CMake's package and with pkg-config.
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_BUILD_TYPE=Release >"$work/consumer.log" || { cat "$work/consumer.log"; fail "find_package failed"; }
cmake --build "$work/consumer" >>"$work/consumer.log" || { cat "$work/consumer.log"; fail "the CMake consumer did not build"; }
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
[[ $(pkg-config --modversion zuVarnok) == "$(sed -n 's/^#define ZUVARNOK_VERSION "\(.*\)"/\1/p' "$source/include/zuVarnok.h")" ]] \
  || fail "zuVarnok.pc has another version"
# shellcheck disable=SC2046
cc -o "$work/consumer-pc" "$source/tests/install/consumer/consumer.c" $(pkg-config --cflags --libs zuVarnok) \
   -Wl,-rpath,"$(pkg-config --variable=libdir zuVarnok)" || fail "the pkg-config consumer did not build"
for consumer in "$work/consumer/consumer" "$work/consumer-pc"; do
  loads_installed_library "$consumer" || fail "$consumer does not load the installed library"
  output=$(ZU_RT_ROOT=$work/root "$consumer" exampleDmm) || fail "$consumer failed: $output"
  grep -qx 'version 0.1.0 100' <<<"$output" || fail "$consumer printed no version: $output"
  [[ $(grep -c '^device ' <<<"$output") == 3 ]] || fail "$consumer did not list 3 devices: $output"
  expect_output "A driver registration file (.mir) is not written correctly" \
    env ZU_RT_ROOT="$work/broken" "$consumer" exampleDmm
done

# The installed lister, its man page and its completion.
lister=$prefix/$bindir/zuvarnok
loads_installed_library "$lister" || fail "the lister does not load the installed library"
expect_output "zuvarnok 0.1.0" "$lister" --version
expect_output "PXI1Slot5" env ZU_RT_ROOT="$work/root" "$lister" installed exampleDmm
expect_output "broken.mir:1:" env ZU_RT_ROOT="$work/broken" "$lister" doctor
expect_output "EXIT STATUS" env MANPATH="$prefix/share/man" MANWIDTH=80 man -P cat zuvarnok
expect_output "zuvarnok" bash -c "source '$prefix/share/bash-completion/completions/zuvarnok' && complete -p zuvarnok"

# The binding, installed offline by Debian's pip into the same prefix, finds
# the library there by itself and runs the README's example.
# (A copy: the build writes beside the sources.)
python=${ZU_SYSTEM_PYTHON:-/usr/bin/python3}
cp -r "$source/python" "$work/python"
"$python" -m pip install --no-build-isolation --no-index --no-deps --root-user-action=ignore --quiet \
  --prefix "$prefix" "$work/python" || fail "pip could not install the binding"
site=$(dirname "$(find "$prefix" -path '*-packages/zuvarnok/__init__.py' | head -n 1)")
[[ -f $site/py.typed ]] || fail "the binding was installed without py.typed"
sed -n '/^    import zuvarnok$/,/^[^ ]/p' "$source/README.md" | sed -e '/^[^ ]/d' -e 's/^    //' >"$work/example.py"
output=$(cd "$work" && ZU_RT_ROOT=$work/root PYTHONPATH=$(dirname "$site") "$python" example.py) \
  || fail "the README's Python example failed: $output"
grep -qx 'PXI1Slot5 Model-200 1.0.0 PXI3::15::INSTR' <<<"$output" || fail "the README's example printed: $output"

# Moved elsewhere, the tree still works: every run path is relative, and
# zuVarnok.pc names the moved tree.
mv "$prefix" "$work/moved"
expect_output "PXI1Slot5" env ZU_RT_ROOT="$work/root" "$work/moved/$bindir/zuvarnok" installed exampleDmm
export PKG_CONFIG_PATH=$work/moved/$libdir/pkgconfig
[[ $(realpath "$(pkg-config --variable=libdir zuVarnok)") == $(realpath "$work/moved/$libdir") ]] \
  || fail "the moved zuVarnok.pc names $(pkg-config --variable=libdir zuVarnok)"
# shellcheck disable=SC2046
cc -o "$work/consumer-moved" "$source/tests/install/consumer/consumer.c" $(pkg-config --cflags --libs zuVarnok) \
   -Wl,-rpath,"$(pkg-config --variable=libdir zuVarnok)" || fail "the consumer did not build against the moved tree"
output=$(ZU_RT_ROOT=$work/root "$work/consumer-moved" exampleDmm) || fail "the consumer of the moved tree failed: $output"
[[ $(grep -c '^device ' <<<"$output") == 3 ]] || fail "the consumer of the moved tree did not list 3 devices: $output"
echo "install test: passed"

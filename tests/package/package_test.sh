#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Debian packages as a lab installs them: built from a clean copy of the
# tree (scripts/package.sh, which runs lintian), installed with apt on this
# machine, used as installed with no environment variable (the lister, C
# consumers built with pkg-config and with CMake, the Python binding, users
# inside and outside the group zuvarnok), purged, and nothing left behind.
# Then once more from a local apt repository through a file: URI.
#   package_test.sh SOURCE_DIR
# Needs root on Debian with apt; says why and skips elsewhere.
set -euo pipefail
source=$(realpath "${1:-$(dirname "$0")/../..}")

skip() { echo "package test: skipped: $*"; exit 0; }
fail() { echo "package test: $*" >&2; exit 1; }
[[ -r /etc/debian_version ]] || skip "not a Debian system (no /etc/debian_version)"
for tool in apt-get dpkg dpkg-buildpackage dpkg-scanpackages lintian runuser useradd; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/bootstrap.sh installs what the packages need)"
done
[[ $(id -u) == 0 ]] || skip "not root: it installs and purges packages on this machine"
packages=(libzuvarnok0 libzuvarnok-dev zuvarnok python3-zuvarnok)
driver=zuvarnok-example-driver
for package in "${packages[@]}" "$driver"; do
  ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qvx not-installed \
    || skip "$package is installed on this machine already: the test would purge it"
done
for account in "group zuvarnok" "passwd zuvarnok-export"; do
  ! getent $account >/dev/null || skip "${account#* } exists already: the test would delete it"
done

work=$(mktemp -d)
chmod 0755 "$work"
users=(zuvarnok-test-alice zuvarnok-test-bob zuvarnok-test-eve)
holder=""
release_holder() {  # alice's holder ends by itself once told
  [[ -n $holder ]] || return 0
  touch "$work/tmp-zuvarnok-test-alice/release"
  wait "$holder" 2>/dev/null || true
  holder=""
}
cleanup() {
  release_holder
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq "${packages[@]}" "$driver" >/dev/null 2>&1 || true
  for user in "${users[@]}"; do userdel "$user" >/dev/null 2>&1 || true; done
  rm -f /etc/apt/sources.list.d/zuvarnok-test.list
  rm -rf "$work"
}
trap cleanup EXIT
export DEBIAN_FRONTEND=noninteractive
unset ZU_RT_ROOT ZUVARNOK_LIBRARY ZUVARNOK_CACHE_DIR LD_LIBRARY_PATH PKG_CONFIG_PATH PYTHONPATH
# Debian's own programs, as a user of the packages has them.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin

expect_output() {  # expect_output TEXT COMMAND...: runs it, fails unless it succeeds printing TEXT
  local text=$1 output
  shift
  output=$("$@" 2>&1) || fail "'$*' failed:"$'\n'"$output"
  grep -qF -- "$text" <<<"$output" || fail "'$*' printed no '$text':"$'\n'"$output"
}
as_user() {  # as_user USER COMMAND...: runs it as USER with a plain environment of its own
  local user=$1
  shift
  (cd / && runuser -u "$user" -- env -i PATH="$PATH" HOME=/nonexistent TMPDIR="$work/tmp-$user" "$@")
}

# --- Build: a clean copy of the tree, lintian with no error.
"$source/scripts/package.sh" "$work/packages" >"$work/package.log" 2>&1 \
  || { tail -n 40 "$work/package.log"; fail "scripts/package.sh failed"; }
! grep -q '^E: ' "$work/package.log" || { grep '^E: ' "$work/package.log"; fail "lintian found errors"; }
grep '^W: ' "$work/package.log" || true
for package in "${packages[@]}"; do
  compgen -G "$work/packages/${package}_*.deb" >/dev/null || fail "no $package package was built"
done
version=$(dpkg-deb -f "$work/packages"/zuvarnok_*.deb Version)

# A driver's package as a vendor makes one: the sample's registration,
# version and description files below the installation root.
mkdir -p "$work/driver/DEBIAN" "$work/driver/var/lib/zuvarnok"
cp -r "$source/examples/root/system" "$work/driver/var/lib/zuvarnok/"
rm -rf "$work/driver/var/lib/zuvarnok/system/errors"
cat >"$work/driver/DEBIAN/control" <<EOF
Package: $driver
Version: 1.0
Architecture: all
Maintainer: The zuVarnok developers <developers@zuvarnok.invalid>
Depends: zuvarnok
Description: sample driver registration for the zuVarnok package test
EOF
dpkg-deb --root-owner-group --build "$work/driver" "$work/${driver}_1.0_all.deb" >/dev/null

# What was here before, to tell what the packages left behind.
debs=("$work/packages/libzuvarnok0_"*.deb "$work/packages/libzuvarnok-dev_"*.deb
      "$work/packages/zuvarnok_"*.deb "$work/packages/python3-zuvarnok_"*.deb "$work/${driver}_1.0_all.deb")
for deb in "${debs[@]}"; do dpkg-deb --fsys-tarfile "$deb" | tar -t; done | sed 's|^\./|/|; s|/$||' | sort -u \
  >"$work/paths"
while read -r path; do [[ ! -e $path && ! -L $path ]] || echo "$path"; done <"$work/paths" >"$work/existing"
check_nothing_left() {  # check_nothing_left WHEN
  local path left=""
  while read -r path; do
    [[ -n $path ]] || continue
    grep -qxF -- "$path" "$work/existing" && continue
    [[ ! -e $path && ! -L $path ]] || left+=" $path"
  done <"$work/paths"
  [[ -z $left ]] || fail "$1, left behind:$left"
  [[ ! -e /var/lib/zuvarnok ]] || fail "$1, /var/lib/zuvarnok is left: $(find /var/lib/zuvarnok | head -n 5)"
  ! getent group zuvarnok >/dev/null || fail "$1, the group zuvarnok is left"
  ! getent passwd zuvarnok-export >/dev/null || fail "$1, the exporter's user zuvarnok-export is left"
  for package in "${packages[@]}" "$driver"; do
    ! dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null | grep -qvx not-installed \
      || fail "$1, dpkg still knows $package"
  done
}

# --- Installed with apt from the files.
apt-get install -y -qq --no-install-recommends "${debs[@]}" >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "apt-get install ./*.deb failed"; }
getent group zuvarnok >/dev/null || fail "the group zuvarnok was not made"
shared="/var/lib/zuvarnok/Shared Memory/slid"
[[ $(stat -c '%a %U %G' "$shared") == "2770 root zuvarnok" ]] \
  || fail "$shared is $(stat -c '%a %U %G' "$shared"), not 2770 root zuvarnok"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# What the lister's install adds (the exporter's service, its user) comes
# with the lister's package, not enabled.
if [[ -e $source/tools/zuvarnok/zuvarnok-export.service.in ]]; then
  dpkg -L zuvarnok | grep -qx '/usr/lib/systemd/system/zuvarnok-export.service' \
    || fail "the zuvarnok package lacks zuvarnok-export.service"
  if command -v systemd-sysusers >/dev/null; then
    id -nG zuvarnok-export 2>/dev/null | grep -qw zuvarnok || fail "the exporter's user is not in the group zuvarnok"
  fi
fi
for service in libzusysapi.so.0 libzuicfq32.so.0; do
  [[ -f /usr/lib/$multiarch/zuvarnok/$service ]] || fail "$service is not in the library's private folder"
done

# The lister, on the packaged root (the driver package's files) and on a copy of the sample.
expect_output "zuvarnok $version" zuvarnok --version
expect_output "PXI1Slot5" zuvarnok installed exampleDmm
expect_output "lib/$multiarch/zuvarnok/libzusysapi.so: ok" zuvarnok doctor exampleDmm
# (A machine whose dpkg leaves out documentation, as slim images do, has
# neither the sample nor the manual page.)
if [[ -d /usr/share/doc/zuvarnok/examples/root ]]; then
  cp -r /usr/share/doc/zuvarnok/examples/root "$work/root"
else
  echo "package test: no /usr/share/doc/zuvarnok/examples (dpkg excludes documentation here): the source's sample"
  cp -r "$source/examples/root" "$work/root"
  rm -rf "$work/root/Shared Memory"
fi
expect_output "DAQ::2" zuvarnok --root "$work/root" installed exampleDaq
if [[ -e /usr/share/man/man1/zuvarnok.1.gz ]]; then
  expect_output "EXIT STATUS" env MANWIDTH=80 man -P cat zuvarnok
fi

# C consumers, built as a user builds them, each loading the packaged library.
cc -o "$work/consumer-pc" "$source/tests/install/consumer/consumer.c" $(pkg-config --cflags --libs zuVarnok) \
  || fail "the pkg-config consumer did not build"
cmake -S "$source/tests/install/consumer" -B "$work/consumer" -DCMAKE_BUILD_TYPE=Release >"$work/consumer.log" 2>&1 \
  && cmake --build "$work/consumer" >>"$work/consumer.log" 2>&1 \
  || { cat "$work/consumer.log"; fail "the find_package(zuVarnok) consumer did not build"; }
for consumer in "$work/consumer-pc" "$work/consumer/consumer"; do
  ldd "$consumer" | grep -qE "libzuVarnok.so.0 => (/usr)?/lib/$multiarch/libzuVarnok.so.0" \
    || fail "$consumer does not load the packaged library: $(ldd "$consumer")"
  output=$("$consumer" exampleDmm) || fail "$consumer failed: $output"
  [[ $(grep -c '^device ' <<<"$output") == 3 ]] || fail "$consumer did not list 3 devices: $output"
done

# The binding, from dist-packages, finding the library by itself.
output=$(cd / && /usr/bin/python3 -c '
import zuvarnok
with zuvarnok.installed("exampleDmm") as session:
    for device in session:
        print(device.name, device.resource_name)
print(zuvarnok.__file__)') || fail "the Python binding failed: $output"
grep -qx 'PXI1Slot5 PXI3::15::INSTR' <<<"$output" || fail "the Python binding listed: $output"
grep -q '^/usr/lib/python3/dist-packages/zuvarnok/' <<<"$output" || fail "python3 imported another zuvarnok: $output"

# Users: alice and bob in the group share one numbering, eve outside it gets
# one of her own. alice holds the numbering open with the DAQ devices
# numbered first; bob's DMMs then follow them, eve's start again from 1.
for user in "${users[@]}"; do
  userdel "$user" >/dev/null 2>&1 || true  # left by an interrupted run
  useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  install -d -o "$user" -m 0700 "$work/tmp-$user"
done
usermod -aG zuvarnok zuvarnok-test-alice
usermod -aG zuvarnok zuvarnok-test-bob
as_user zuvarnok-test-alice /usr/bin/python3 -c '
import os, sys, time, zuvarnok
session = zuvarnok.installed("exampleDaq")
with open(sys.argv[1] + ".part", "w") as held:
    held.write(" ".join(str(device.device_number) for device in session) + "\n")
os.rename(sys.argv[1] + ".part", sys.argv[1])
release = os.path.join(os.path.dirname(sys.argv[1]), "release")
for _ in range(2400):
    if os.path.exists(release):
        break
    time.sleep(0.05)' "$work/tmp-zuvarnok-test-alice/held" &
holder=$!
for _ in $(seq 600); do
  [[ ! -e $work/tmp-zuvarnok-test-alice/held ]] && kill -0 "$holder" 2>/dev/null || break
  sleep 0.1
done
[[ -e $work/tmp-zuvarnok-test-alice/held ]] || fail "alice's session did not open"
alice_numbers=$(cat "$work/tmp-zuvarnok-test-alice/held")
[[ $alice_numbers == "1 2" ]] || fail "alice's DAQ devices have the numbers $alice_numbers"
bob=$(as_user zuvarnok-test-bob zuvarnok installed -n -o NAME,NUMBER exampleDmm) || fail "bob could not list: $bob"
eve=$(as_user zuvarnok-test-eve zuvarnok installed -n -o NAME,NUMBER exampleDmm) || fail "eve could not list: $eve"
release_holder
[[ $(awk '{print $2}' <<<"$bob" | sort -n | tr '\n' ' ') == "3 4 5 " ]] \
  || fail "bob does not share alice's numbering:"$'\n'"$bob"
[[ $(awk '{print $2}' <<<"$eve" | sort -n | tr '\n' ' ') == "1 2 3 " ]] \
  || fail "eve is not numbered on her own:"$'\n'"$eve"
[[ -n $(find "$work/tmp-zuvarnok-test-eve" -name 'zuVarnok_DevMgmtSharedMem') ]] \
  || fail "eve's numbering is not in her own place"
[[ $(stat -c '%G %a' "$shared/zuVarnok_DevMgmtSharedMem") == "zuvarnok 660" ]] \
  || fail "the shared numbering is $(stat -c '%G %a' "$shared/zuVarnok_DevMgmtSharedMem")"

# Purged, nothing of the packages is left.
apt-get purge -y -qq "${packages[@]}" "$driver" >"$work/purge.log" 2>&1 \
  || { cat "$work/purge.log"; fail "apt-get purge failed"; }
check_nothing_left "after the purge"

# --- Once more from a local apt repository, as docs/deploying.md shows; an
# upgrade (a reinstall here) leaves an administrator's modes alone.
mkdir "$work/repository"
cp "${debs[@]}" "$work/repository/"
(cd "$work/repository" && dpkg-scanpackages --multiversion . >Packages 2>/dev/null && gzip -9k Packages)
echo "deb [trusted=yes] file:$work/repository ./" >/etc/apt/sources.list.d/zuvarnok-test.list
mkdir "$work/no-sources"
only_ours=(-o Dir::Etc::sourcelist=/etc/apt/sources.list.d/zuvarnok-test.list
           -o Dir::Etc::sourceparts="$work/no-sources" -o APT::Get::List-Cleanup=0)
apt-get "${only_ours[@]}" update -qq >"$work/update.log" 2>&1 || { cat "$work/update.log"; fail "apt-get update failed"; }
apt-get "${only_ours[@]}" install -y -qq --no-install-recommends zuvarnok python3-zuvarnok "$driver" \
  >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "apt-get install from the repository failed"; }
expect_output "zuvarnok $version" zuvarnok --version
expect_output "PXI3::15::INSTR" /usr/bin/python3 -c 'import zuvarnok; print([d.resource_name for d in zuvarnok.installed("exampleDmm")])'
chmod 2775 "$shared"
apt-get "${only_ours[@]}" install -y -qq --reinstall zuvarnok >"$work/install.log" 2>&1 \
  || { cat "$work/install.log"; fail "the reinstall failed"; }
[[ $(stat -c '%a' "$shared") == 2775 ]] || fail "the reinstall changed $shared to $(stat -c '%a' "$shared")"
apt-get purge -y -qq "${packages[@]}" "$driver" >"$work/purge.log" 2>&1 \
  || { cat "$work/purge.log"; fail "apt-get purge failed"; }
rm -f /etc/apt/sources.list.d/zuvarnok-test.list
check_nothing_left "after the purge of the repository's install"
echo "package test: passed (packages of version $version built, lintian without error, installed from files and from a file: repository, used as installed, purged without a trace)"

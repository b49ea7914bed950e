#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages (libzuvarnok0, libzuvarnok-dev, zuvarnok,
# python3-zuvarnok) from a clean copy of this tree: the files git knows of,
# with their changes, and nothing a build or a run left. Then lintian.
#   scripts/package.sh [OUTPUT_DIR]    (default build/packages)
# DEB_BUILD_OPTIONS defaults to "nocheck parallel=<processors>": the test
# command runs the suite itself.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
output=$(realpath -m "${1:-build/packages}")

version=$(dpkg-parsechangelog -S Version)
header=$(sed -n 's/^#define ZUVARNOK_VERSION "\(.*\)"/\1/p' include/zuVarnok.h)
[[ ${version%%-*} == "$header" ]] || {
  echo "package: debian/changelog is at $version, include/zuVarnok.h at $header: add a changelog entry (dch -v $header)" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree=$work/zuvarnok-$version
mkdir "$tree"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
  [[ -e $file || -L $file ]] && printf '%s\0' "$file"
done | tar -c --null -T - | tar -x -C "$tree"

export DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-nocheck parallel=$(nproc)}
echo "package: dpkg-buildpackage in $tree (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)"
# Debian's own tools only, as on a build daemon: no interpreter of a user's
# (pyenv, a virtual environment) ahead of /usr/bin.
(cd "$tree" && env PATH=/usr/sbin:/usr/bin:/sbin:/bin dpkg-buildpackage -us -uc -b) >"$work/build.log" 2>&1 || {
  tail -n 25 "$work/build.log" | cut -c1-400 >&2
  echo "package: dpkg-buildpackage failed (the last lines above)" >&2
  exit 1
}

mkdir -p "$output"
rm -f "$output"/*.deb "$output"/*.changes "$output"/*.buildinfo
changes=$(ls "$work"/zuvarnok_"$version"_*.changes)
cp "$work"/*.deb "$work"/*.buildinfo "$changes" "$output"/
cp "$work/build.log" "$output/build.log"

# Errors fail the build; warnings are shown (each one left is explained in
# debian/*.lintian-overrides).
if command -v lintian >/dev/null; then
  lintian --fail-on error --info "$output/$(basename "$changes")"
  echo "package: lintian found no error"
fi
ls -1 "$output"/*.deb

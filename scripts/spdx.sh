#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file of ours names its licence in its first lines (after a
# "#!" line): "SPDX-License-Identifier: MIT" in the comment form of its kind.
# Data (fixtures, fuzz corpora, the sample tree) and documents carry none.
#   scripts/spdx.sh          lists the files without it and fails (the test suite runs this)
#   scripts/spdx.sh --add    adds the line where it is missing
set -euo pipefail
cd "$(dirname "$0")/.."
add=false
[[ ${1:-} == --add ]] && add=true
identifier="SPDX-License-Identifier: MIT"

# comment_of FILE: how a line comment starts in FILE, or nothing for a file
# that is not ours to mark.
comment_of() {
  case $1 in
    fuzz/corpus/* | examples/* | tests/fixtures/*) ;;
    *.c | *.map) echo "/*" ;;
    *.cpp | *.h | *.hpp) echo "//" ;;
    *.lua) echo "--" ;;
    *.1.in) echo '.\"' ;;
    *.py | *.sh | *.cmake | *.cmake.in | *.pc.in | */CMakeLists.txt | CMakeLists.txt | *.toml | *.supp | \
      *.bash-completion | *.service.in | *.sysusers | *.tmpfiles | *.yml | .ci/run | debian/rules | \
      debian/*.postinst | debian/*.postrm | debian/*.install)
      echo "#" ;;
  esac
}

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
  mapfile -t files < <(find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi

missing=()
for file in "${files[@]}"; do
  [[ -f $file ]] || continue
  comment=$(comment_of "$file")
  [[ -n $comment ]] || continue
  head -n 2 "$file" | grep -qF "$identifier" && continue
  if ! $add; then
    missing+=("$file")
    continue
  fi
  line="$comment $identifier"
  [[ $comment == "/*" ]] && line+=" */"
  escaped=${line//\\/\\\\}
  if [[ ! -s $file ]]; then
    printf '%s\n' "$line" >"$file"
  elif [[ $(head -c 2 "$file") == "#!" ]]; then
    sed -i "1a\\$escaped" "$file"
  else
    sed -i "1i\\$escaped" "$file"
  fi
done

if ((${#missing[@]})); then
  printf '%s\n' "${missing[@]}"
  echo "spdx: ${#missing[@]} source files lack the line '$identifier' (scripts/spdx.sh --add adds it)" >&2
  exit 1
fi
echo "spdx: every source file carries '$identifier'"

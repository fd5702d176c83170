#!/usr/bin/env bash
# Copies the checkout's files as they are now (tracked and new ones, not ignored build output)
# into a fresh folder, for builds that must start from a clean tree:
#
#   scripts/export-tree.sh DEST
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 DEST" >&2; exit 2; }
dest=$1
cd "$(dirname "$0")/.."
command -v git >/dev/null || { echo "export-tree: git is missing (Debian package git)" >&2; exit 1; }
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "export-tree: $PWD is not a git checkout; its files are those git knows" >&2; exit 1; }
rm -rf "$dest"
mkdir -p "$dest"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
  tar --null -T - -cf - | tar -xf - -C "$dest"

#!/usr/bin/env bash
# The narrowed ABI check still refuses real breaks: for each break below, a copy of the source
# tree altered by one edit is built and checked against the 0.1.0 baseline by
# scripts/check-abi.sh, which must fail; the unaltered copy must pass, so each failure is the
# edit's.
#
#   tests/abi/abi_breaks.sh SOURCE_DIR SCRATCH_DIR ARCH      (x86_64 or i386)
set -uo pipefail
source_dir=$(cd "$1" && pwd) scratch=$2 arch=$3
check=$source_dir/scripts/check-abi.sh
failed=0

# name | file | text | replacement: one edit each, of the library's own headers.
cases=(
  "unaltered copy|||"
  "a changed size|include/zolista/idlist.h|  mutable std::uint32_t m_lastIndex;|  mutable std::uint32_t m_lastIndex;\n  void* m_extra;"
  "a moved offset|include/zolista/idlist.h|  mutable void* m_lastIter;\n  mutable std::uint32_t m_lastIndex;|  mutable std::uint32_t m_lastIndex;\n  mutable void* m_lastIter;"
  "a removed exported function|include/zolista/strlist.h|  void DisplayList(char* title);|  __attribute__((visibility(\"hidden\"))) void DisplayList(char* title);"
  "a changed virtual table|include/zolista/idlist.h|  virtual int IsMember(unsigned long id);|  virtual int IsMember(unsigned long id);\n  virtual void Extra() {}"
)

for entry in "${cases[@]}"; do
  IFS='|' read -r name file text replacement <<<"$entry"
  copy=$scratch/tree
  rm -rf "$copy" && mkdir -p "$copy"
  tar -C "$source_dir" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf - || exit 1
  if [ -n "$file" ]; then
    python3 - "$copy/$file" "$text" "$replacement" <<'PY' || { echo "FAILED: $name: the edit did not apply"; failed=1; continue; }
import sys
path, text, replacement = (a.replace("\\n", "\n") for a in sys.argv[1:4])
body = open(path).read()
if body.count(text) != 1:
    sys.exit(1)
open(path, "w").write(body.replace(text, replacement))
PY
  fi
  bash "$check" --source "$copy" "$arch" >"$scratch/check.log" 2>&1
  rc=$?
  if [ -z "$file" ] && [ $rc -ne 0 ]; then
    echo "FAILED: the unaltered copy does not pass the check:"; tail -n 20 "$scratch/check.log"
    failed=1
  elif [ -n "$file" ] && [ $rc -eq 0 ]; then
    echo "FAILED: the check passed $name:"; tail -n 20 "$scratch/check.log"
    failed=1
  elif [ -n "$file" ] && ! grep -Eq 'check-abi: FAILED: the (ABI|layout) of' "$scratch/check.log"; then
    echo "FAILED: $name: the check failed for another reason:"; tail -n 20 "$scratch/check.log"
    failed=1
  else
    echo "ok: $name ($([ $rc -eq 0 ] && echo passes || echo refused))"
  fi
done
rm -rf "$scratch/tree"
exit $failed

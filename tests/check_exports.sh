#!/usr/bin/env bash
# Checks the exported symbol table of the library against tests/exports/*.txt.
#
#   check_exports.sh so  LIBRARY LISTS_DIR NM
#   check_exports.sh dll LIBRARY LISTS_DIR OBJDUMP CXXFILT
#
# Each non-comment line of a list is the start of a demangled symbol that must be exported
# ("CDLList::GetAt(unsigned long)", "vtable for CDLList", "list2_create"). A line that ends
# in "(" matches any parameter list, for members whose parameter types differ between
# targets (std::size_t). C functions are matched by their whole name. A line that starts
# with "!" names text that no exported symbol may contain (for header-only code).
#
# A list holds two sections. The names above its "## own" line are the fixed interface: they
# never change. The names below it are the team's own (private and protected helpers, the
# version and report functions): still exported, so renaming one needs an SONAME bump.
set -euo pipefail
mode=$1 library=$2 lists=$3
case $mode in
  so) symbols=$("$4" -D --defined-only -C "$library" | awk '{ $1 = ""; $2 = ""; sub(/^  /, ""); print }') ;;
  dll) symbols=$("$4" -p "$library" \
         | awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^\t\[/ { print $NF } t && /^$/ { t = 0 }' \
         | "$5") ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
[ -n "$symbols" ] || { echo "no exported symbols read from $library" >&2; exit 1; }

# Symbols first (file "-"), then the lists; a want matches a symbol exactly or, ending in
# "(", as the symbol's start.
printf '%s\n' "$symbols" | awk '
  FNR == NR { have[$0] = 1; all[++n] = $0; next }
  FNR == 1 { own = 0 }
  /^## own/ { own = 1; next }
  /^#/ || /^[[:space:]]*$/ { next }
  own && !/^!/ { owned++ }
  /^!/ {
    checked++
    for (i = 1; i <= n; i++)
      if (index(all[i], substr($0, 2)) > 0) {
        split(FILENAME, parts, "/")
        printf "exported but must not be: %s   (%s)\n", all[i], parts[length(parts)]
        missing++
      }
    next
  }
  {
    checked++
    if ($0 in have) next
    if (substr($0, length($0)) == "(")
      for (i = 1; i <= n; i++) if (index(all[i], $0) == 1) next
    split(FILENAME, parts, "/")
    printf "not exported: %s   (%s)\n", $0, parts[length(parts)]
    missing++
  }
  END {
    printf "%d symbols checked (%d of them the team\047s own), %d missing or forbidden\n",
           checked, owned, missing
    exit missing > 0
  }' - "$lists"/*.txt

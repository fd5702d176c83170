// The layout of every exported class and node, pinned for each data model the library is
// built for.
//
// Layout is interface. A host compiled against an earlier release allocates these objects
// itself, embeds them in its own structures and derives from them, all with the sizes its
// compiler saw then; the library's code reads and writes the members at the offsets it sees
// now. A data member added to an exported class (or removed, or resized) makes the two
// disagree without any link error, so no data member may be added to an exported class: new
// state goes into what the existing members already own. This file fails to compile when a
// size or an alignment moves.
//
// The figures are those of the library's own build: ILP32 (linux-x86, win32), LP64
// (linux-x64), LLP64 (win64). A host that builds with _GLIBCXX_DEBUG sees a larger std::map
// inside CzoStrListPair; the library is never built that way.

#include <cstddef>

#include "zolista/bstree.h"
#include "zolista/dllist.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

constexpr std::size_t by_model(std::size_t ilp32, std::size_t lp64, std::size_t llp64) {
  return sizeof(void*) == 4 ? ilp32 : sizeof(long) == 8 ? lp64 : llp64;
}

}  // namespace

#define ZL_FROZEN_LAYOUT(T, ilp32, lp64, llp64)                                           \
  static_assert(sizeof(T) == by_model(ilp32, lp64, llp64), "the size of " #T " changed"); \
  static_assert(alignof(T) == alignof(void*), "the alignment of " #T " changed")

// clang-format off
//               class                  ILP32 LP64 LLP64
ZL_FROZEN_LAYOUT(CListNode,                16,  32,  32);
ZL_FROZEN_LAYOUT(CDLList,                  20,  40,  40);
ZL_FROZEN_LAYOUT(CStrList,                 48,  96,  88);
ZL_FROZEN_LAYOUT(CSortedIntegerStrList,    72, 144, 136);
ZL_FROZEN_LAYOUT(CPairNode,                 8,  16,  16);
ZL_FROZEN_LAYOUT(CPairList,                20,  40,  40);
ZL_FROZEN_LAYOUT(CStrPairList,             20,  40,  40);
ZL_FROZEN_LAYOUT(CIdList,                  36,  72,  72);
ZL_FROZEN_LAYOUT(CTreeNode,                20,  40,  40);
ZL_FROZEN_LAYOUT(CBSTree,                  20,  40,  32);
ZL_FROZEN_LAYOUT(CBSTStrPair,              20,  40,  32);
ZL_FROZEN_LAYOUT(CzoString,                 4,   8,   8);
ZL_FROZEN_LAYOUT(CzoStrListPair,          132, 264, 248);
// clang-format on

// index_room.h - a private index kept in the bytes an exported class gives it
// (zolista::IndexRoom): six pointer-sized words that a host sees only as their size.
//
// The index object itself lives in those bytes; whatever it allocates (a hash table's cells,
// a tree's nodes) is on the library heap behind its first word. So the exported layout names
// no standard type, while the classes keep the cost of an index held by value.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_INDEX_ROOM_H
#define ZOLISTA_SRC_INDEX_ROOM_H

#include <new>

#include "zolista/dllmemory.h"

namespace zl {

// The index T held in a room: Open in the owner's constructor, Close in its destructor, Get
// between the two. T's default constructor must not throw.
template <class T>
struct InRoom {
  static_assert(sizeof(T) <= sizeof(zolista::IndexRoom) &&
                    alignof(T) <= alignof(zolista::IndexRoom),
                "an index must fit the six words its class keeps for it (a standard library "
                "whose containers are larger, such as libstdc++'s debug mode, cannot build the "
                "library)");

  static void Open(zolista::IndexRoom& room) noexcept { ::new (static_cast<void*>(&room)) T(); }
  static void Close(zolista::IndexRoom& room) noexcept { Get(room).~T(); }
  static T& Get(zolista::IndexRoom& room) noexcept {
    return *std::launder(reinterpret_cast<T*>(&room));
  }
  static const T& Get(const zolista::IndexRoom& room) noexcept {
    return *std::launder(reinterpret_cast<const T*>(&room));
  }
};

}  // namespace zl

#endif  // ZOLISTA_SRC_INDEX_ROOM_H

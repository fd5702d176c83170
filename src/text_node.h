// text_node.h - a list node and its text in one block of the library heap, as the slot/value
// container's own two lists hold them (CStrList::m_textsInNode).
//
// The block is the node, then `words` 32-bit words for the list's owner (zero at first),
// then the text with its zero. Released as a node is (operator delete of the node frees the block),
// and the list's DeleteItem leaves the text alone. Internal to the library: not exported.
#ifndef ZOLISTA_SRC_TEXT_NODE_H
#define ZOLISTA_SRC_TEXT_NODE_H

#include <cstddef>
#include <cstring>
#include <new>

#include "heap.h"
#include "zolista/dllist.h"

namespace zl {

// A node holding a copy of `text` (null stands for the empty text) and `data`; null when the heap
// is exhausted or the block would not fit in a size_t.
inline CListNode* make_text_node(const char* text, unsigned long data, std::size_t words) {
  if (text == nullptr) text = "";
  const std::size_t head = sizeof(CListNode) + words * 4;
  const std::size_t size = std::strlen(text) + 1;
  if (size > static_cast<std::size_t>(-1) - head) return nullptr;
  char* const block = static_cast<char*>(heap_alloc(head + size));
  if (block == nullptr) return nullptr;
  std::memset(block + sizeof(CListNode), 0, head - sizeof(CListNode));
  std::memcpy(block + head, text, size);
  return ::new (block) CListNode(block + head, data);
}

}  // namespace zl

#endif  // ZOLISTA_SRC_TEXT_NODE_H

/// @file
/// case_less.h - the case-insensitive order of texts held in standard strings on the library
/// heap, as the library exports it since its first release.
///
/// The string lists no longer use it (their quick-lookup set is private to the library); it
/// stays, with the set type named after it, for hosts written against earlier headers. Its
/// operators take zolista::HeapString, a std::basic_string: this header is therefore the one
/// place where a standard-library type crosses the library's interface, and it refuses a host
/// built with another layout of the standard library than the library's (zolista/abi_config.h).
#ifndef ZOLISTA_CASE_LESS_H
#define ZOLISTA_CASE_LESS_H

#include <map>
#include <utility>

#include "zolista/abi_config.h"
#include "zolista/dllmemory.h"
#include "zolista/zolista_export.h"

namespace zolista {

/// An order of texts: a before b when their case-folded bytes compare below.
/// Transparent, so a set ordered by it is searched with a plain text without making a key.
struct ZOLISTA_EXPORT CaseLess {
  /// Marks the order transparent: lookups accept a plain text.
  using is_transparent = void;
  /// True when key a sorts before key b ignoring case.
  bool operator()(const HeapString& a, const HeapString& b) const;
  /// True when text a sorts before key b ignoring case.
  bool operator()(const char* a, const HeapString& b) const;
  /// True when key a sorts before text b ignoring case.
  bool operator()(const HeapString& a, const char* b) const;
};

/// Key -> count: the type of CStrList's quick-lookup set up to 0.1.0.
using LookupSet = std::map<HeapString, unsigned long, CaseLess,
                           HeapAllocator<std::pair<const HeapString, unsigned long>>>;

}  // namespace zolista

#endif  // ZOLISTA_CASE_LESS_H

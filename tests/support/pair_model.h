// pair_model.h - CzoStrListPair as its rules define it by position, built on the standard
// library: the model that the container's tests and its fuzz target both check it against.
// Nothing here needs GoogleTest.
#ifndef ZOLISTA_TESTS_SUPPORT_PAIR_MODEL_H
#define ZOLISTA_TESTS_SUPPORT_PAIR_MODEL_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace ztest {

// The items of a list in order: text and data word.
using Items = std::vector<std::pair<std::string, unsigned long>>;

// The container's four sorts: Sort, SortAsNumber, SortByValue, SortByValueAsNumber.
enum class SortKind { kSlot, kSlotNumber, kValue, kValueNumber };

// The library's case folding (A to Z to a to z, every other byte kept) and its 32-bit atol
// (saturating), taken as unsigned: how the sorts read their keys.
std::string Folded(std::string text);
std::uint32_t Atol32(const std::string& text);

// The order the keyed sorts define, built the slow way: the keys inserted one at a time into
// a sequence (a text before the equal ones, a number after them). Answers the old positions
// in their new order.
std::vector<std::size_t> KeyOrder(const std::vector<std::string>& keys, bool asNumber);

// The two lists and the index from slot text to the position it names. The operations
// answer what the container's do.
struct PairModel {
  Items slots, values;
  std::map<std::string, std::size_t> index;

  bool SameLists(const PairModel& o) const { return slots == o.slots && values == o.values; }
  // The value a lookup of `slot` finds: null for an empty slot, a text without an entry, or
  // an entry past the end of the value list.
  const Items::value_type* Lookup(const std::string& slot) const;

  void Rebuild();
  // Entries for the pairs appended from position `from` on: the newest of a text wins.
  void IndexAppended(std::size_t from);
  int Append(const std::string& slot, const std::string& value, unsigned long data);
  int SetValue(const std::string& slot, const std::string& value, unsigned long data);
  int DeleteSlot(const std::string& slot);
  int Sort(SortKind kind);
};

// The lists and the index in one line, for failure messages.
std::string Describe(const PairModel& m);

}  // namespace ztest

#endif  // ZOLISTA_TESTS_SUPPORT_PAIR_MODEL_H

// target_ops.cpp - operation sequences over the slot/value container (CzoStrListPair), the
// string slot tree (CBSTStrPair) and the identifier list (CIdList), each against a small
// model built on the standard library, with one allocation failure injected at a point the
// input chooses and every library block given back at the end.
//
// Input: two bytes choosing the failing allocation (0: none), then steps of an operation
// byte (its low bits pick the structure) and its arguments. After a step that met the
// failure, the object must be in one of the states its contract allows for a refused
// allocation; the model then follows the state found.
#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "pair_model.h"
#include "zfuzz.h"
#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

using zfuzz::FailureWatch;
using zfuzz::Input;
using zfuzz::OneFailure;
using ztest::Items;
using ztest::PairModel;
using ztest::SortKind;

// ---------------------------------------------------------------------------------------
// The slot/value container, against the model the container's tests use.

bool SameLists(CStrList& list, const Items& items, bool withData) {
  if (list.GetLength() != items.size()) return false;
  std::size_t i = 0;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n), ++i)
    if (items[i].first != static_cast<const char*>(n->Item()) ||
        (withData && items[i].second != n->Data()))
      return false;
  return true;
}

bool Same(CzoStrListPair& c, const PairModel& m) { return zfuzz::SamePairs(c, m); }

std::string JoinNonEmptyFront(const Items& items, const std::string& d) {
  std::string joined;
  for (const auto& item : items) {
    if (!joined.empty()) joined += d;
    joined += item.first;
  }
  return joined;
}

// Up to four items read from the input, appended to `list` and to `items`: false when the
// failure kept one out of the list.
bool FillList(CStrList& list, Items& items, Input& in) {
  for (unsigned n = in.Byte() % 5; n > 0; --n) {
    std::string text = in.Text();
    items.emplace_back(std::move(text), in.Byte());
    list.Append(items.back().first.c_str(), items.back().second);
  }
  return list.GetLength() == items.size();
}

// One step on the container `c`; the other container `o` serves assignment and equality.
// The step's first input: a slot text, a value text and a data word.
struct PairArgs : zfuzz::StepBase<PairModel> {
  PairArgs(CzoStrListPair& container, PairModel& model, CzoStrListPair& other,
           const PairModel& otherModel, Input& input, const OneFailure& oneFailure)
      : StepBase(model, oneFailure), c(container), o(other), om(otherModel), in(input) {
    s = in.Text();
    v = in.Text();
    d = in.Byte();
  }

  CzoStrListPair& c;
  CzoStrListPair& o;
  const PairModel& om;
  Input& in;
  std::string s, v;
  unsigned long d = 0;
  // What the container side read or built for the model side.
  unsigned kind = 0;
  bool assigned = false, filled = false;
  Items first, second;
};

using PairOp = zfuzz::StepRow<PairArgs>;
using zfuzz::kNoAnswer;

long SetValue(PairArgs& a) { return a.c.SetValue(a.s.c_str(), a.v.c_str(), a.d); }
long ModelSetValue(PairArgs& a) { return a.m.SetValue(a.s, a.v, a.d); }

// Lookups into a text and into a buffer of exactly the given size.
long CheckLookups(PairArgs& a) {
  const auto* found = a.m.Lookup(a.s);
  const std::string value = found != nullptr ? found->first : std::string();
  const FailureWatch watch(a.failure);
  CzoString text("old");
  unsigned long dd = 7;
  const int got = a.c.GetValue(a.s.c_str(), text, &dd);
  if (!(watch.Hit() && got == 0))
    ZF_CHECK(got == (found ? 1 : 0) &&
             (found ? text.Text() != nullptr && value == text.Text() && dd == found->second
                    : std::strcmp(text.Text(), "old") == 0 && dd == 7));
  const std::size_t size = a.in.Below(static_cast<unsigned>(value.size() + 3));
  zfuzz::ExactBuffer buffer(size);
  const int copied = a.c.GetValue(a.s.c_str(), buffer.get(), static_cast<int>(size), nullptr);
  if (found == nullptr || size == 0)
    ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
  else
    ZF_CHECK(copied == 1 && buffer.Holds(value.substr(0, size - 1)));
  return kNoAnswer;
}

// The keyed sorts, picked by one more byte.
const SortKind kKeyedSorts[] = {SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber};
long KeyedSort(PairArgs& a) {
  a.kind = a.in.Byte() % 3;
  return a.kind == 0   ? a.c.SortAsNumber()
         : a.kind == 1 ? a.c.SortByValue()
                       : a.c.SortByValueAsNumber();
}

long ModelKeyedSort(PairArgs& a) { return a.m.Sort(kKeyedSorts[a.kind]); }

// Assignment from the other container, or now and then from itself.
long Assign(PairArgs& a) {
  a.assigned = a.in.Byte() % 4 != 0;
  if (a.assigned) {
    a.c = a.o;
  } else {
    CzoStrListPair& self = a.c;
    a.c = self;
  }
  return kNoAnswer;
}
long ModelAssign(PairArgs& a) {
  if (a.assigned) {
    a.m = a.om;
    a.refused.Also(PairModel());
  }
  return kNoAnswer;
}

// A copy, whole or (when the failure hit it) empty, and working either way.
long CheckCopy(PairArgs& a) {
  CzoStrListPair copy(a.c);
  PairModel mc = a.m;
  const bool whole = Same(copy, mc);
  ZF_CHECK(whole || (a.step.Hit() && Same(copy, PairModel())));
  if (!whole) mc = PairModel();
  // The copy works as the original does; after the one failure the heap has recovered, so a
  // copy that the failure left empty takes the pair as an empty container does.
  const FailureWatch watch(a.failure);
  const int got = copy.SetValue(a.s.c_str(), a.v.c_str(), a.d);
  if (!(watch.Hit() && got == 0)) {
    ZF_CHECK(got == mc.SetValue(a.s, a.v, a.d));
    ZF_CHECK(Same(copy, mc));
  }
  return kNoAnswer;
}

// Equality: both lists equal ignoring case, as joined with line feeds.
long CheckEquality(PairArgs& a) {
  const auto plain = [](const Items& x) {
    std::string j;
    for (std::size_t i = 0; i < x.size(); ++i) j += (i ? "\n" : "") + x[i].first;
    return j;
  };
  const PairModel& m = a.m;
  const bool same = m.slots.size() == a.om.slots.size() && m.values.size() == a.om.values.size() &&
                    zfuzz::CompareFolded(plain(m.slots), plain(a.om.slots)) == 0 &&
                    zfuzz::CompareFolded(plain(m.values), plain(a.om.values)) == 0;
  ZF_CHECK((a.c == a.o) == (same ? 1 : 0));
  return kNoAnswer;
}

long CheckFindSlots(PairArgs& a) {
  CStrList found;
  const int got = a.c.FindSlots(a.v.c_str(), found);
  Items names;
  for (std::size_t i = 0; i < a.m.slots.size() && i < a.m.values.size(); ++i)
    if (!a.m.slots[i].first.empty() && zfuzz::CompareFolded(a.m.values[i].first, a.v) == 0)
      names.push_back(a.m.slots[i]);
  if (!(a.step.Hit() && got == 0))
    ZF_CHECK(got == (names.empty() ? 0 : 1) && SameLists(found, names, false));
  ZF_CHECK(a.c.FindSlots(nullptr, found) == 0);
  return kNoAnswer;
}

// AddSlots: SetValue(item, "") of every item that is not blank, in order.
long AddSlots(PairArgs& a) {
  CStrList items;
  a.filled = FillList(items, a.first, a.in);
  return a.filled ? a.c.AddSlots(items) : kNoAnswer;
}
long ModelAddSlots(PairArgs& a) {
  if (!a.filled) return kNoAnswer;
  int expected = 0;
  for (const auto& item : a.first) {
    if (zfuzz::IsBlank(item.first)) continue;
    a.refused.Also(a.m);
    expected = a.m.SetValue(item.first, "", 0);
  }
  return expected;
}

// DeleteSlots from a line-feed separated text.
std::string NamesText(const PairArgs& a) { return a.s + "\n" + a.v + (a.d % 2 ? "\n" : ""); }
long DeleteSlots(PairArgs& a) {
  const int answer = a.c.DeleteSlots(NamesText(a).c_str());
  ZF_CHECK(a.c.DeleteSlots(static_cast<const char*>(nullptr)) == 0);
  return answer;
}
long ModelDeleteSlots(PairArgs& a) {
  const std::string text = NamesText(a);
  int expected = 0;
  std::size_t p = 0;
  for (;;) {
    const std::size_t e = text.find('\n', p);
    expected = a.m.DeleteSlot(text.substr(p, e == std::string::npos ? e : e - p));
    if (e == std::string::npos || e + 1 == text.size()) break;
    p = e + 1;
  }
  return expected;
}

// The slot joins, into a text and into a buffer of exactly the given size.
long CheckSlotJoins(PairArgs& a) {
  const std::string joined = JoinNonEmptyFront(a.m.slots, a.v);
  CzoString text;
  const FailureWatch watch(a.failure);
  const int got = a.c.GetSlots(text, a.v.c_str());
  if (!(watch.Hit() && got == 0))
    ZF_CHECK(got == 1 && text.Text() != nullptr && joined == text.Text());
  const std::size_t size = a.in.Below(static_cast<unsigned>(joined.size() + 3));
  zfuzz::ExactBuffer buffer(size);
  const FailureWatch copying(a.failure);
  const int copied = a.c.GetSlots(buffer.get(), static_cast<int>(size), a.v.c_str());
  if (size == 0 || (copying.Hit() && copied == 0))
    ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
  else
    ZF_CHECK(copied == 1 && buffer.Holds(joined.substr(0, size - 1)));
  return kNoAnswer;
}

long CheckLoadAllSlots(PairArgs& a) {
  CStrList slots(true), values;
  const int got = a.c.LoadAllSlots(slots, values);
  if (!(a.step.Hit() && got == 0))
    ZF_CHECK(got == 1 && SameLists(slots, a.m.slots, true) && SameLists(values, a.m.values, true));
  return kNoAnswer;
}

// UnLoadAllSlots, replacing or setting.
long UnLoadAllSlots(PairArgs& a) {
  CStrList slots, values;
  const bool filledSlots = FillList(slots, a.first, a.in);
  a.filled = FillList(values, a.second, a.in) && filledSlots;
  if (!a.filled) return kNoAnswer;
  const int answer = a.c.UnLoadAllSlots(&slots, &values, a.d % 2 != 0 ? 1 : 0);
  ZF_CHECK(a.c.UnLoadAllSlots(nullptr, &values, 0) == 0);
  return answer;
}
long ModelUnLoadAllSlots(PairArgs& a) {
  if (!a.filled) return kNoAnswer;
  if (a.d % 2 != 0) {
    a.refused.Also(PairModel());
    a.m.slots = a.first;
    a.m.values = a.second;
    a.m.Rebuild();
  } else {
    for (std::size_t i = 0; i < a.first.size(); ++i) {
      if (a.first[i].first.empty()) continue;
      a.refused.Also(a.m);
      a.m.SetValue(a.first[i].first, i < a.second.size() ? a.second[i].first : std::string(), 0);
    }
  }
  return 1;
}

// The blob of lists that may differ in length, with the delimiters just set.
long CheckBlob(PairArgs& a) {
  const std::string& col = a.s;
  const std::string& row = a.v;
  const FailureWatch delimiters(a.failure);
  a.c.SetDelimiters(col.c_str(), row.c_str());
  if (delimiters.Hit()) return kNoAnswer;  // a delimiter may have kept its text or be unset
  ZF_CHECK(a.c.ColumnDelimiter() != nullptr && col == a.c.ColumnDelimiter());
  ZF_CHECK(a.c.RowDelimiter() != nullptr && row == a.c.RowDelimiter());
  std::string blob;
  for (std::size_t i = 0; i < a.m.slots.size(); ++i) {
    if (!blob.empty()) blob += row;
    blob +=
        a.m.slots[i].first + col + (i < a.m.values.size() ? a.m.values[i].first : std::string());
  }
  CzoString text;
  const FailureWatch watch(a.failure);
  const int got = a.c.GetTextBlob(text);
  if (!(watch.Hit() && got == 0))
    ZF_CHECK(got == 1 && text.Text() != nullptr && blob == text.Text());
  return kNoAnswer;
}

// The steps; an input byte picks one by its index, so the order is the corpus's language.
const PairOp kPairOps[] = {
    {"SetValue", SetValue, ModelSetValue},
    {"SetValue", SetValue, ModelSetValue},
    {"Append", [](PairArgs& a) -> long { return a.c.Append(a.s.c_str(), a.v.c_str(), a.d); },
     [](PairArgs& a) -> long { return a.m.Append(a.s, a.v, a.d); }},
    {"DeleteSlot", [](PairArgs& a) -> long { return a.c.DeleteSlot(a.s.c_str()); },
     [](PairArgs& a) -> long { return a.m.DeleteSlot(a.s); }},
    {"lookups", CheckLookups, nullptr},
    // Sort: only when every slot text is indexed and the lists are equal.
    {"Sort", [](PairArgs& a) -> long { return a.c.Sort(); },
     [](PairArgs& a) -> long { return a.m.Sort(SortKind::kSlot); }},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"RemoveAll",
     [](PairArgs& a) -> long {
       a.c.RemoveAll();
       return kNoAnswer;
     },
     zfuzz::ModelEmptied<PairArgs>},
    {"assignment", Assign, ModelAssign},
    {"copy", CheckCopy, nullptr},
    {"equality", CheckEquality, nullptr},
    {"FindSlots", CheckFindSlots, nullptr},
    {"AddSlots", AddSlots, ModelAddSlots},
    {"DeleteSlots", DeleteSlots, ModelDeleteSlots},
    {"slot joins", CheckSlotJoins, nullptr},
    {"LoadAllSlots", CheckLoadAllSlots, nullptr},
    {"UnLoadAllSlots", UnLoadAllSlots, ModelUnLoadAllSlots},
    {"text blob", CheckBlob, nullptr},
};
static_assert(sizeof kPairOps / sizeof kPairOps[0] == 20, "the corpora pick pair steps by index");

void PairStep(CzoStrListPair& c, PairModel& m, CzoStrListPair& o, PairModel& om, Input& in,
              const OneFailure& failure) {
  PairArgs a(c, m, o, om, in, failure);
  zfuzz::RunStep(kPairOps, in.Byte(), a, [&c](const PairModel& state) { return Same(c, state); });
}

// ---------------------------------------------------------------------------------------
// The slot tree.

struct TreeEntry {
  std::string name;
  bool hasValue;
  std::string value;
  unsigned long data;
};
using TreeModel = std::map<std::string, TreeEntry>;  // folded slot -> entry

void CollectRecord(const void* item, void* arg) {
  auto* out = static_cast<std::vector<TreeEntry>*>(arg);
  auto* record = static_cast<CPairNode*>(const_cast<void*>(item));
  const char* value = static_cast<const char*>(record->Value());
  out->push_back({static_cast<const char*>(record->Info()), value != nullptr,
                  value != nullptr ? value : "", 0});
}

bool Same(CBSTStrPair& t, const TreeModel& m) {
  if (t.Nodes() != m.size()) return false;
  std::vector<TreeEntry> walked;
  t.LeftInorder(CollectRecord, &walked);
  if (walked.size() != m.size()) return false;
  std::size_t i = 0;
  for (const auto& e : m) {
    const TreeEntry& w = walked[i++];
    if (w.name != e.second.name || w.hasValue != e.second.hasValue || w.value != e.second.value)
      return false;
    unsigned long d = 7;
    std::string probe = e.first;  // the folded spelling finds the entry too
    if (t.GetData(&probe[0], d) != 1 || d != e.second.data) return false;
  }
  return true;
}

// One step on the tree `t`; the other tree serves assignment. The step's first input: a slot
// text, a value text or none, and a data word.
struct TreeArgs : zfuzz::StepBase<TreeModel> {
  TreeArgs(CBSTStrPair& tree, TreeModel& model, CBSTStrPair& otherTree, const TreeModel& otherModel,
           Input& in, const OneFailure& oneFailure)
      : StepBase(model, oneFailure), t(tree), other(otherTree), om(otherModel) {
    s = in.Text();
    v = in.Text();
    noValue = in.Byte() % 4 == 0;
    d = in.Byte();
    key = ztest::Folded(s);
    known = m.count(key) != 0;
  }

  char* slot() { return &s[0]; }
  char* value() { return noValue ? nullptr : &v[0]; }
  TreeEntry Entry() const { return {s, !noValue, noValue ? "" : v, d}; }

  CBSTStrPair& t;
  CBSTStrPair& other;
  const TreeModel& om;
  std::string s, v;
  bool noValue = false;
  unsigned long d = 0;
  std::string key;     // the folded slot text, the model's key
  bool known = false;  // whether the model holds the key before the step
};

long TreeAdd(TreeArgs& a) { return a.t.Add(a.slot(), a.value(), a.d); }
long ModelTreeAdd(TreeArgs& a) {
  a.m[a.key] = a.Entry();
  return 1;
}

long TreeGetValue(TreeArgs& a) {
  const auto it = a.m.find(a.key);
  unsigned long dd = 7;
  const char* value = a.t.GetValue(a.slot(), &dd);
  if (it == a.m.end())
    ZF_CHECK(value == nullptr && dd == 7);
  else
    ZF_CHECK(
        (it->second.hasValue ? value != nullptr && it->second.value == value : value == nullptr) &&
        dd == it->second.data);
  ZF_CHECK(a.t.Add(nullptr, &a.v[0], 0) == 0 && a.t.GetValue(nullptr, &dd) == nullptr);
  return kNoAnswer;
}

// A copy: whole, or empty when the failure hit it.
long TreeCopy(TreeArgs& a) {
  CBSTStrPair copy(a.t);
  ZF_CHECK(Same(copy, a.m) || (a.step.Hit() && Same(copy, TreeModel())));
  return kNoAnswer;
}

// The tree's steps, picked by index as the pair steps are.
const zfuzz::StepRow<TreeArgs> kTreeOps[] = {
    {"tree Add", TreeAdd, ModelTreeAdd},
    {"tree Add", TreeAdd, ModelTreeAdd},
    {"tree Replace", [](TreeArgs& a) -> long { return a.t.Replace(a.slot(), a.value(), a.d); },
     [](TreeArgs& a) -> long {
       if (a.known) a.m[a.key] = a.Entry();
       return a.known ? 1 : 0;
     }},
    {"tree Delete", [](TreeArgs& a) -> long { return a.t.Delete(a.slot()); },
     [](TreeArgs& a) -> long { return static_cast<long>(a.m.erase(a.key)); }},
    {"tree GetValue", TreeGetValue, nullptr},
    {"tree copy", TreeCopy, nullptr},
    // Assignment builds first, so a refused allocation leaves the tree unchanged.
    {"tree assignment",
     [](TreeArgs& a) {
       a.t = a.other;
       return kNoAnswer;
     },
     [](TreeArgs& a) {
       a.m = a.om;
       return kNoAnswer;
     }},
    {"tree DeleteAll",
     [](TreeArgs& a) {
       a.t.DeleteAll();
       return kNoAnswer;
     },
     zfuzz::ModelEmptied<TreeArgs>},
};
static_assert(sizeof kTreeOps / sizeof kTreeOps[0] == 8, "the corpora pick tree steps by index");

void TreeStep(CBSTStrPair& t, TreeModel& m, CBSTStrPair& other, const TreeModel& om, Input& in,
              const OneFailure& failure) {
  TreeArgs a(t, m, other, om, in, failure);
  zfuzz::RunStep(kTreeOps, in.Byte(), a, [&t](const TreeModel& state) { return Same(t, state); });
}

// ---------------------------------------------------------------------------------------
// The identifier list.

using IdModel = std::map<std::uint32_t, unsigned long>;

void CollectId(const void* id, void* context) {
  reinterpret_cast<std::vector<std::uint32_t>*>(context)->push_back(
      static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(id)));
}

bool Same(CIdList& l, const IdModel& m) {
  if (l.GetLength() != m.size() || l.IsEmpty() != (m.empty() ? 1 : 0)) return false;
  std::vector<std::uint32_t> ids;
  l.forEach(CollectId, reinterpret_cast<CIdList*>(&ids));
  if (ids.size() != m.size()) return false;
  std::size_t i = 0;
  for (const auto& e : m) {
    unsigned long d = 7;
    if (ids[i++] != e.first || l.GetData(e.first, d) != 1 || d != e.second) return false;
  }
  // The walk from the first node gives every entry in order.
  i = 0;
  auto e = m.begin();
  for (CListNode* n = l.GetFirst(); n != nullptr; n = l.GetNext(n), ++i, ++e)
    if (e == m.end() || l.Inspect(n) != e->first || n->Data() != e->second) return false;
  return e == m.end();
}

std::uint32_t KeyAt(const IdModel& m, std::size_t index) {
  auto it = m.begin();
  std::advance(it, static_cast<long>(index));
  return it->first;
}

// One step on the list `l`; the other list serves AppendList and assignment. The step's first
// input: an identifier (from a small range, so that identifiers meet often; the high bits of a
// wide word are ignored), a data word and a position.
struct IdArgs : zfuzz::StepBase<IdModel> {
  IdArgs(CIdList& list, IdModel& model, CIdList& otherList, const IdModel& otherModel, Input& in,
         const OneFailure& oneFailure)
      : StepBase(model, oneFailure), l(list), other(otherList), om(otherModel) {
    id = in.Byte() % 16;
    if (id == 15) id = static_cast<unsigned long>(in.Word32());
    if (sizeof(unsigned long) > 4 && in.Byte() % 8 == 0) id |= ~0xFFFFFFFFul;
    key = static_cast<std::uint32_t>(id);
    d = in.Byte();
    index = in.Below(static_cast<unsigned>(m.size() + 2));
  }

  CIdList& l;
  CIdList& other;
  const IdModel& om;
  unsigned long id = 0;
  std::uint32_t key = 0;  // the identifier as the list keeps it
  unsigned long d = 0;
  std::size_t index = 0;
};

long IdAppend(IdArgs& a) {
  a.l.Append(a.id, a.d);
  return kNoAnswer;
}
long ModelIdAppend(IdArgs& a) {
  a.m[a.key] = a.d;
  return kNoAnswer;
}

long ModelIdRemoveAt(IdArgs& a) {
  if (a.index >= a.m.size()) return 0;
  a.m.erase(KeyAt(a.m, a.index));
  return 1;
}

// The positional and keyed reads.
long IdReads(IdArgs& a) {
  const IdModel& m = a.m;
  unsigned long gotId = 9, gotData = 9;
  CListNode* n = a.l.GetAt(a.index, &gotId, &gotData);
  if (a.index < m.size())
    ZF_CHECK(n != nullptr && gotId == KeyAt(m, a.index) && gotData == m.at(KeyAt(m, a.index)));
  else
    ZF_CHECK(n == nullptr && gotId == 0 && gotData == 0);
  unsigned long at = 9;
  const auto it = m.find(a.key);
  const long pos = it == m.end() ? -1 : static_cast<long>(std::distance(m.begin(), it));
  ZF_CHECK(a.l.FindPos(a.id) == pos && a.l.GetIndex(a.id, at) == (pos >= 0 ? 1 : 0) &&
           at == static_cast<unsigned long>(pos >= 0 ? pos : 0));
  ZF_CHECK(a.l.IsMember(a.id) == (pos >= 0 ? 1 : 0));
  return kNoAnswer;
}

// SetAt: the entry at the position replaced, or one entered at the end.
long ModelIdSetAt(IdArgs& a) {
  if (a.index > a.m.size()) return 0;
  const bool replaces = a.index < a.m.size();
  const std::uint32_t old = replaces ? KeyAt(a.m, a.index) : a.key;
  a.m[a.key] = a.d;
  if (old != a.key) a.m.erase(old);
  return 1;
}

long IdSetData(IdArgs& a) {
  unsigned long data = a.d;
  return a.l.SetData(a.id, data);
}
long ModelIdSetData(IdArgs& a) {
  if (a.m.count(a.key) == 0) return 0;
  a.m[a.key] = a.d;
  return 1;
}

long IdAppendList(IdArgs& a) {
  a.l.AppendList(a.other, a.d % 2 != 0 ? 1 : 0);
  return kNoAnswer;
}
// A refused entry leaves that one entry out.
long ModelIdAppendList(IdArgs& a) {
  IdModel all = a.m;
  for (const auto& e : a.om) all[e.first] = e.second;
  for (const auto& e : a.om) {
    if (a.m.count(e.first) != 0) continue;
    IdModel without = all;
    without.erase(e.first);
    a.refused.Also(without);
  }
  a.m = all;
  return kNoAnswer;
}

// A copy holds every entry it could enter.
long IdCopy(IdArgs& a) {
  CIdList copy(a.l);
  if (!a.step.Hit()) {
    ZF_CHECK(Same(copy, a.m));
  } else {
    ZF_CHECK(copy.GetLength() + 1 >= a.m.size());
    for (CListNode* n = copy.GetFirst(); n != nullptr; n = copy.GetNext(n))
      ZF_CHECK(a.m.count(static_cast<std::uint32_t>(copy.Inspect(n))) == 1);
  }
  return kNoAnswer;
}

// Assignment: every entry of the other list that could be entered.
long ModelIdAssign(IdArgs& a) {
  for (const auto& e : a.om) {
    IdModel without = a.om;
    without.erase(e.first);
    a.refused.Also(without);
  }
  a.m = a.om;
  return kNoAnswer;
}

// The list's steps, picked by index as the pair steps are.
const zfuzz::StepRow<IdArgs> kIdOps[] = {
    {"ids Append", IdAppend, ModelIdAppend},
    {"ids Append", IdAppend, ModelIdAppend},
    {"ids Remove",
     [](IdArgs& a) {
       a.l.Remove(a.l.Find(a.id));
       return kNoAnswer;
     },
     [](IdArgs& a) {
       a.m.erase(a.key);
       return kNoAnswer;
     }},
    {"ids RemoveAt", [](IdArgs& a) -> long { return a.l.RemoveAt(a.index); }, ModelIdRemoveAt},
    {"ids reads", IdReads, nullptr},
    {"ids SetAt", [](IdArgs& a) -> long { return a.l.SetAt(a.index, a.id, a.d); }, ModelIdSetAt},
    {"ids AddSorted", [](IdArgs& a) { return a.l.AddSorted(a.id, a.d); },
     [](IdArgs& a) {
       a.m[a.key] = a.d;
       return static_cast<long>(a.m.size());
     }},
    {"ids SetData", IdSetData, ModelIdSetData},
    {"ids AppendList", IdAppendList, ModelIdAppendList},
    {"ids copy", IdCopy, nullptr},
    {"ids assignment",
     [](IdArgs& a) {
       a.l = a.other;
       return kNoAnswer;
     },
     ModelIdAssign},
    {"ids RemoveAll",
     [](IdArgs& a) {
       a.l.RemoveAll();
       return kNoAnswer;
     },
     zfuzz::ModelEmptied<IdArgs>},
};
static_assert(sizeof kIdOps / sizeof kIdOps[0] == 12, "the corpora pick list steps by index");

void IdStep(CIdList& l, IdModel& m, CIdList& other, const IdModel& om, Input& in,
            const OneFailure& failure) {
  IdArgs a(l, m, other, om, in, failure);
  zfuzz::RunStep(kIdOps, in.Byte(), a, [&l](const IdModel& state) { return Same(l, state); });
}

}  // namespace

int zfuzz_ops(const std::uint8_t* data, std::size_t size) {
  zfuzz::LeakCheck leaks;
  OneFailure failure;
  Input in(data, size);
  const unsigned long nth = in.Below(65536) % 2048;
  {
    CzoStrListPair pairs[2];
    PairModel pm[2];
    CBSTStrPair trees[2];
    TreeModel tm[2];
    CIdList ids[2];
    IdModel im[2];
    failure.Arm(nth);
    while (!in.Done()) {
      const unsigned op = in.Byte();
      const unsigned w = (op >> 2) & 1;
      switch (op % 4) {
        case 0:
        case 1:
          PairStep(pairs[w], pm[w], pairs[1 - w], pm[1 - w], in, failure);
          break;
        case 2:
          TreeStep(trees[w], tm[w], trees[1 - w], tm[1 - w], in, failure);
          break;
        default:
          IdStep(ids[w], im[w], ids[1 - w], im[1 - w], in, failure);
          break;
      }
    }
    for (int i = 0; i < 2; ++i) {
      ZF_CHECK(Same(pairs[i], pm[i]));
      ZF_CHECK(Same(trees[i], tm[i]));
      ZF_CHECK(Same(ids[i], im[i]));
    }
  }
  return 0;
}

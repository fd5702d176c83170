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

bool Same(CzoStrListPair& c, const PairModel& m) {
  if (c.GetLength() != m.slots.size()) return false;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    unsigned long d = 7;
    const char* slot = c.GetSlotAt(static_cast<int>(i), &d);
    if (slot == nullptr || m.slots[i].first != slot || d != m.slots[i].second ||
        c.GetDataAt(static_cast<int>(i)) != m.slots[i].second)
      return false;
  }
  for (std::size_t i = 0; i < m.values.size(); ++i) {
    const char* value = c.GetValueAt(static_cast<int>(i));
    if (value == nullptr || m.values[i].first != value) return false;
  }
  if (c.GetValueAt(static_cast<int>(m.values.size())) != nullptr || c.GetSlotAt(-1, nullptr))
    return false;
  for (const auto& slot : m.slots) {
    const std::string& s = slot.first;
    const auto it = m.index.find(s);
    if (c.IsMember(s.c_str()) != (it != m.index.end() ? 1 : 0)) return false;
    unsigned long d = 7;
    const char* value = c.GetValue(s.c_str(), &d);
    const auto* found = m.Lookup(s);
    if (it == m.index.end() || s.empty()) {  // an empty slot is never looked up
      if (value != nullptr || d != 7) return false;
    } else if (found != nullptr) {
      if (value == nullptr || found->first != value || d != found->second) return false;
    } else if (value != nullptr || d != 0) {
      return false;
    }
  }
  return true;
}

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
struct PairArgs {
  PairArgs(CzoStrListPair& container, PairModel& model, CzoStrListPair& other,
           const PairModel& otherModel, Input& input, const OneFailure& oneFailure)
      : c(container),
        m(model),
        o(other),
        om(otherModel),
        in(input),
        failure(oneFailure),
        step(oneFailure) {
    s = in.Text();
    v = in.Text();
    d = in.Byte();
  }

  CzoStrListPair& c;
  PairModel& m;
  CzoStrListPair& o;
  const PairModel& om;
  Input& in;
  const OneFailure& failure;
  const FailureWatch step;  // from the start of the step
  std::string s, v;
  unsigned long d = 0;
  std::vector<PairModel> allowed;  // further states a refused allocation may leave
  // What the container side read or built for the model side.
  unsigned kind = 0;
  bool assigned = false, filled = false;
  Items first, second;
};

// A step: the operation on the container, answering its answer (-1 for a step that checks
// its own reads); then the rules on the model, answering what the container must (null: -1),
// with the states a refused allocation may leave besides the one before the step.
struct PairOp {
  const char* name;
  int (*container)(PairArgs&);
  int (*model)(PairArgs&);
};

int NoAnswer(PairArgs&) { return -1; }

int SetValue(PairArgs& a) { return a.c.SetValue(a.s.c_str(), a.v.c_str(), a.d); }
int ModelSetValue(PairArgs& a) { return a.m.SetValue(a.s, a.v, a.d); }

// Lookups into a text and into a buffer of exactly the given size.
int CheckLookups(PairArgs& a) {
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
  return -1;
}

// The keyed sorts, picked by one more byte.
const SortKind kKeyedSorts[] = {SortKind::kSlotNumber, SortKind::kValue, SortKind::kValueNumber};
int KeyedSort(PairArgs& a) {
  a.kind = a.in.Byte() % 3;
  return a.kind == 0   ? a.c.SortAsNumber()
         : a.kind == 1 ? a.c.SortByValue()
                       : a.c.SortByValueAsNumber();
}

int ModelKeyedSort(PairArgs& a) { return a.m.Sort(kKeyedSorts[a.kind]); }

// Assignment from the other container, or now and then from itself.
int Assign(PairArgs& a) {
  a.assigned = a.in.Byte() % 4 != 0;
  if (a.assigned) {
    a.c = a.o;
  } else {
    CzoStrListPair& self = a.c;
    a.c = self;
  }
  return -1;
}
int ModelAssign(PairArgs& a) {
  if (a.assigned) {
    a.m = a.om;
    a.allowed.push_back(PairModel());
  }
  return -1;
}

// A copy, whole or (when the failure hit it) empty, and working either way.
int CheckCopy(PairArgs& a) {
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
  return -1;
}

// Equality: both lists equal ignoring case, as joined with line feeds.
int CheckEquality(PairArgs& a) {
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
  return -1;
}

int CheckFindSlots(PairArgs& a) {
  CStrList found;
  const int got = a.c.FindSlots(a.v.c_str(), found);
  Items names;
  for (std::size_t i = 0; i < a.m.slots.size() && i < a.m.values.size(); ++i)
    if (!a.m.slots[i].first.empty() && zfuzz::CompareFolded(a.m.values[i].first, a.v) == 0)
      names.push_back(a.m.slots[i]);
  if (!(a.step.Hit() && got == 0))
    ZF_CHECK(got == (names.empty() ? 0 : 1) && SameLists(found, names, false));
  ZF_CHECK(a.c.FindSlots(nullptr, found) == 0);
  return -1;
}

// AddSlots: SetValue(item, "") of every item that is not blank, in order.
int AddSlots(PairArgs& a) {
  CStrList items;
  a.filled = FillList(items, a.first, a.in);
  return a.filled ? a.c.AddSlots(items) : -1;
}
int ModelAddSlots(PairArgs& a) {
  if (!a.filled) return -1;
  int expected = 0;
  for (const auto& item : a.first) {
    if (zfuzz::IsBlank(item.first)) continue;
    a.allowed.push_back(a.m);
    expected = a.m.SetValue(item.first, "", 0);
  }
  return expected;
}

// DeleteSlots from a line-feed separated text.
std::string NamesText(const PairArgs& a) { return a.s + "\n" + a.v + (a.d % 2 ? "\n" : ""); }
int DeleteSlots(PairArgs& a) {
  const int answer = a.c.DeleteSlots(NamesText(a).c_str());
  ZF_CHECK(a.c.DeleteSlots(static_cast<const char*>(nullptr)) == 0);
  return answer;
}
int ModelDeleteSlots(PairArgs& a) {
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
int CheckSlotJoins(PairArgs& a) {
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
  return -1;
}

int CheckLoadAllSlots(PairArgs& a) {
  CStrList slots(true), values;
  const int got = a.c.LoadAllSlots(slots, values);
  if (!(a.step.Hit() && got == 0))
    ZF_CHECK(got == 1 && SameLists(slots, a.m.slots, true) && SameLists(values, a.m.values, true));
  return -1;
}

// UnLoadAllSlots, replacing or setting.
int UnLoadAllSlots(PairArgs& a) {
  CStrList slots, values;
  const bool filledSlots = FillList(slots, a.first, a.in);
  a.filled = FillList(values, a.second, a.in) && filledSlots;
  if (!a.filled) return -1;
  const int answer = a.c.UnLoadAllSlots(&slots, &values, a.d % 2 != 0 ? 1 : 0);
  ZF_CHECK(a.c.UnLoadAllSlots(nullptr, &values, 0) == 0);
  return answer;
}
int ModelUnLoadAllSlots(PairArgs& a) {
  if (!a.filled) return -1;
  if (a.d % 2 != 0) {
    a.allowed.push_back(PairModel());
    a.m.slots = a.first;
    a.m.values = a.second;
    a.m.Rebuild();
  } else {
    for (std::size_t i = 0; i < a.first.size(); ++i) {
      if (a.first[i].first.empty()) continue;
      a.allowed.push_back(a.m);
      a.m.SetValue(a.first[i].first, i < a.second.size() ? a.second[i].first : std::string(), 0);
    }
  }
  return 1;
}

// The blob of lists that may differ in length, with the delimiters just set.
int CheckBlob(PairArgs& a) {
  const std::string& col = a.s;
  const std::string& row = a.v;
  const FailureWatch delimiters(a.failure);
  a.c.SetDelimiters(col.c_str(), row.c_str());
  if (delimiters.Hit()) return -1;  // a delimiter may have kept its text or be unset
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
  return -1;
}

// The steps; an input byte picks one by its index, so the order is the corpus's language.
const PairOp kPairOps[] = {
    {"SetValue", SetValue, ModelSetValue},
    {"SetValue", SetValue, ModelSetValue},
    {"Append", [](PairArgs& a) { return a.c.Append(a.s.c_str(), a.v.c_str(), a.d); },
     [](PairArgs& a) { return a.m.Append(a.s, a.v, a.d); }},
    {"DeleteSlot", [](PairArgs& a) { return a.c.DeleteSlot(a.s.c_str()); },
     [](PairArgs& a) { return a.m.DeleteSlot(a.s); }},
    {"lookups", CheckLookups, nullptr},
    // Sort: only when every slot text is indexed and the lists are equal.
    {"Sort", [](PairArgs& a) { return a.c.Sort(); },
     [](PairArgs& a) { return a.m.Sort(SortKind::kSlot); }},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"keyed sort", KeyedSort, ModelKeyedSort},
    {"RemoveAll",
     [](PairArgs& a) {
       a.c.RemoveAll();
       return -1;
     },
     [](PairArgs& a) {
       a.m = PairModel();
       return -1;
     }},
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

void PairStep(CzoStrListPair& c, PairModel& m, CzoStrListPair& o, PairModel& om, Input& in,
              const OneFailure& failure) {
  const PairModel before = m;
  PairArgs a(c, m, o, om, in, failure);
  const PairOp& op = kPairOps[in.Byte() % (sizeof kPairOps / sizeof kPairOps[0])];
  const zfuzz::StepName named(op.name);
  const int answer = op.container(a);
  const int expected = (op.model != nullptr ? op.model : NoAnswer)(a);
  if (a.step.Hit()) {
    // The step got through (a refusal can be absorbed), or it answered its failure and left
    // one of the states allowed.
    if (answer == expected && Same(c, m)) return;
    a.allowed.insert(a.allowed.begin(), before);
    for (const PairModel& state : a.allowed)
      if ((answer == -1 || answer == 0) && Same(c, state)) {
        m = state;
        return;
      }
    ZF_CHECK(!"a refused allocation left the container in no allowed state");
  }
  ZF_CHECK(answer == expected);
  ZF_CHECK(Same(c, m));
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

void TreeStep(CBSTStrPair& t, TreeModel& m, CBSTStrPair& other, TreeModel& om, Input& in,
              const OneFailure& failure) {
  const TreeModel before = m;
  const FailureWatch step(failure);
  std::string s = in.Text(), v = in.Text();
  const bool noValue = in.Byte() % 4 == 0;
  const unsigned long d = in.Byte();
  int answer = -1, expected = -1;
  const std::string key = ztest::Folded(s);
  const auto it = m.find(key);
  switch (in.Byte() % 8) {
    case 0:
    case 1:
      answer = t.Add(&s[0], noValue ? nullptr : &v[0], d);
      expected = 1;
      m[key] = {s, !noValue, noValue ? "" : v, d};
      break;
    case 2:
      answer = t.Replace(&s[0], noValue ? nullptr : &v[0], d);
      expected = it != m.end() ? 1 : 0;
      if (expected) m[key] = {s, !noValue, noValue ? "" : v, d};
      break;
    case 3:
      answer = t.Delete(&s[0]);
      expected = it != m.end() ? 1 : 0;
      if (expected) m.erase(key);
      break;
    case 4: {
      unsigned long dd = 7;
      const char* value = t.GetValue(&s[0], &dd);
      if (it == m.end())
        ZF_CHECK(value == nullptr && dd == 7);
      else
        ZF_CHECK((it->second.hasValue ? value != nullptr && it->second.value == value
                                      : value == nullptr) &&
                 dd == it->second.data);
      ZF_CHECK(t.Add(nullptr, &v[0], 0) == 0 && t.GetValue(nullptr, &dd) == nullptr);
      break;
    }
    case 5: {  // a copy: whole, or empty when the failure hit it
      CBSTStrPair copy(t);
      ZF_CHECK(Same(copy, m) || (step.Hit() && Same(copy, TreeModel())));
      break;
    }
    case 6:  // assignment: built first, so a refused allocation leaves the tree unchanged
      t = other;
      m = om;
      break;
    default:
      t.DeleteAll();
      m.clear();
      break;
  }
  if (step.Hit() && !(answer == expected && Same(t, m))) {
    ZF_CHECK(Same(t, before) && (answer == -1 || answer == 0));
    m = before;
    return;
  }
  ZF_CHECK(answer == expected);
  ZF_CHECK(Same(t, m));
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

void IdStep(CIdList& l, IdModel& m, CIdList& other, IdModel& om, Input& in,
            const OneFailure& failure) {
  const IdModel before = m;
  std::vector<IdModel> allowed;
  const FailureWatch step(failure);
  // Identifiers from a small range meet often; the high bits of a wide word are ignored.
  unsigned long id = in.Byte() % 16;
  if (id == 15) id = static_cast<unsigned long>(in.Word32());
  if (sizeof(unsigned long) > 4 && in.Byte() % 8 == 0) id |= ~0xFFFFFFFFul;
  const std::uint32_t key = static_cast<std::uint32_t>(id);
  const unsigned long d = in.Byte();
  const std::size_t index = in.Below(static_cast<unsigned>(m.size() + 2));
  long answer = -2, expected = -2;
  switch (in.Byte() % 12) {
    case 0:
    case 1:
      l.Append(id, d);
      m[key] = d;
      break;
    case 2:
      l.Remove(l.Find(id));
      m.erase(key);
      break;
    case 3:
      answer = l.RemoveAt(index);
      expected = index < m.size() ? 1 : 0;
      if (expected) m.erase(KeyAt(m, index));
      break;
    case 4: {
      unsigned long gotId = 9, gotData = 9;
      CListNode* n = l.GetAt(index, &gotId, &gotData);
      if (index < m.size())
        ZF_CHECK(n != nullptr && gotId == KeyAt(m, index) && gotData == m[KeyAt(m, index)]);
      else
        ZF_CHECK(n == nullptr && gotId == 0 && gotData == 0);
      unsigned long at = 9;
      const auto it = m.find(key);
      const long pos = it == m.end() ? -1 : static_cast<long>(std::distance(m.begin(), it));
      ZF_CHECK(l.FindPos(id) == pos && l.GetIndex(id, at) == (pos >= 0 ? 1 : 0) &&
               at == static_cast<unsigned long>(pos >= 0 ? pos : 0));
      ZF_CHECK(l.IsMember(id) == (pos >= 0 ? 1 : 0));
      break;
    }
    case 5: {
      answer = l.SetAt(index, id, d);
      expected = index <= m.size() ? 1 : 0;
      if (index == m.size()) {
        m[key] = d;
      } else if (index < m.size()) {
        const std::uint32_t old = KeyAt(m, index);
        m[key] = d;
        if (old != key) m.erase(old);
      }
      break;
    }
    case 6:
      answer = l.AddSorted(id, d);
      m[key] = d;
      expected = static_cast<long>(m.size());
      break;
    case 7: {
      unsigned long dd = d;
      answer = l.SetData(id, dd);
      expected = m.count(key) ? 1 : 0;
      if (expected) m[key] = d;
      break;
    }
    case 8: {  // AppendList: a refused entry leaves that one entry out
      const bool flag = d % 2 != 0;
      l.AppendList(other, flag ? 1 : 0);
      for (const auto& e : om) {
        if (!m.count(e.first)) {
          IdModel without = m;
          for (const auto& f : om) without[f.first] = f.second;
          without.erase(e.first);
          allowed.push_back(without);
        }
      }
      for (const auto& e : om) m[e.first] = e.second;
      break;
    }
    case 9: {  // a copy holds every entry it could enter
      CIdList copy(l);
      if (!step.Hit()) {
        ZF_CHECK(Same(copy, m));
      } else {
        ZF_CHECK(copy.GetLength() + 1 >= m.size());
        for (CListNode* n = copy.GetFirst(); n != nullptr; n = copy.GetNext(n))
          ZF_CHECK(m.count(static_cast<std::uint32_t>(copy.Inspect(n))) == 1);
      }
      break;
    }
    case 10:  // assignment: every entry of the other list that could be entered
      l = other;
      for (const auto& e : om) {
        IdModel without = om;
        without.erase(e.first);
        allowed.push_back(without);
      }
      m = om;
      break;
    default:
      l.RemoveAll();
      m.clear();
      break;
  }
  if (step.Hit() && !(answer == expected && Same(l, m))) {
    allowed.insert(allowed.begin(), before);
    for (const IdModel& state : allowed)
      if (Same(l, state)) {
        ZF_CHECK(answer == -2 || answer == 0 || answer == -1);
        m = state;
        return;
      }
    ZF_CHECK(!"a refused allocation left the identifier list in no allowed state");
  }
  ZF_CHECK(answer == expected);
  ZF_CHECK(Same(l, m));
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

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
#include <vector>

#include "zfuzz.h"
#include "zolista/bstree.h"
#include "zolista/idlist.h"
#include "zolista/pairlist.h"
#include "zolista/strlist.h"
#include "zolista/strlistpair.h"
#include "zolista/zostring.h"

namespace {

using zfuzz::Input;
using zfuzz::OneFailure;

// ---------------------------------------------------------------------------------------
// The slot/value container.

struct PairModel {
  std::vector<std::string> slots, values;
  std::vector<unsigned long> slotData, valueData;
  std::map<std::string, std::size_t> index;  // exact slot text -> position

  void Clear() { *this = PairModel(); }
  void Append(const std::string& s, const std::string& v, unsigned long d) {
    index[s] = slots.size();
    slots.push_back(s);
    slotData.push_back(0);
    values.push_back(v);
    valueData.push_back(d);
  }
  int SetValue(const std::string& s, const std::string& v, unsigned long d) {
    if (s.empty()) return 0;
    const auto it = index.find(s);
    if (it == index.end()) {
      Append(s, v, d);
      return 1;
    }
    if (it->second < values.size()) {
      values[it->second] = v;
      valueData[it->second] = d;
    }
    return 1;
  }
  int DeleteSlot(const std::string& s) {
    const auto it = index.find(s);
    if (s.empty() || it == index.end()) return 0;
    const std::size_t p = it->second;
    if (p >= slots.size() || p >= values.size()) return 0;
    slots.erase(slots.begin() + static_cast<long>(p));
    slotData.erase(slotData.begin() + static_cast<long>(p));
    values.erase(values.begin() + static_cast<long>(p));
    valueData.erase(valueData.begin() + static_cast<long>(p));
    index.erase(it);
    for (auto& e : index)
      if (e.second > p) --e.second;
    return 1;
  }
  void Rebuild() {
    index.clear();
    for (std::size_t i = 0; i < slots.size(); ++i) index[slots[i]] = i;
  }
  // New position j takes the pair of old position order[j]; the index then names each
  // text's highest position.
  void Permute(const std::vector<std::size_t>& order, bool keepValueData) {
    PairModel m;
    for (std::size_t j : order) {
      m.slots.push_back(slots[j]);
      m.values.push_back(values[j]);
      m.slotData.push_back(0);
      m.valueData.push_back(keepValueData ? valueData[j] : 0);
    }
    m.Rebuild();
    *this = m;
  }
};

bool SameLists(CStrList& list, const std::vector<std::string>& items,
               const std::vector<unsigned long>* data) {
  if (list.GetLength() != items.size()) return false;
  std::size_t i = 0;
  for (CListNode* n = list.GetFirst(); n != nullptr; n = list.GetNext(n), ++i)
    if (items[i] != static_cast<const char*>(n->Item()) ||
        (data != nullptr && (*data)[i] != n->Data()))
      return false;
  return true;
}

bool Same(CzoStrListPair& c, const PairModel& m) {
  if (c.GetLength() != m.slots.size()) return false;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    unsigned long d = 7;
    const char* slot = c.GetSlotAt(static_cast<int>(i), &d);
    if (slot == nullptr || m.slots[i] != slot || d != m.slotData[i] ||
        c.GetDataAt(static_cast<int>(i)) != m.slotData[i])
      return false;
  }
  for (std::size_t i = 0; i < m.values.size(); ++i) {
    const char* value = c.GetValueAt(static_cast<int>(i));
    if (value == nullptr || m.values[i] != value) return false;
  }
  if (c.GetValueAt(static_cast<int>(m.values.size())) != nullptr || c.GetSlotAt(-1, nullptr))
    return false;
  for (const std::string& s : m.slots) {
    const auto it = m.index.find(s);
    if (c.IsMember(s.c_str()) != (it != m.index.end() ? 1 : 0)) return false;
    unsigned long d = 7;
    const char* value = c.GetValue(s.c_str(), &d);
    if (it == m.index.end() || s.empty()) {  // an empty slot is never looked up
      if (value != nullptr || d != 7) return false;
    } else if (it->second < m.values.size()) {
      if (value == nullptr || m.values[it->second] != value || d != m.valueData[it->second])
        return false;
    } else if (value != nullptr || d != 0) {
      return false;
    }
  }
  return true;
}

std::string JoinNonEmptyFront(const std::vector<std::string>& items, const std::string& d) {
  std::string joined;
  for (const std::string& item : items) {
    if (!joined.empty()) joined += d;
    joined += item;
  }
  return joined;
}

void FillList(CStrList& list, std::vector<std::string>& items, std::vector<unsigned long>& data,
              Input& in) {
  for (unsigned n = in.Byte() % 5; n > 0; --n) {
    items.push_back(in.Text());
    data.push_back(in.Byte());
    list.Append(items.back().c_str(), data.back());
  }
}

struct PairWorld {
  CzoStrListPair a, b;
  PairModel ma, mb;
};

// One step on the container `c` (the other container `o` serves assignment and equality).
void PairStep(CzoStrListPair& c, PairModel& m, CzoStrListPair& o, PairModel& om, Input& in,
              const OneFailure& failure) {
  const PairModel before = m;
  std::vector<PairModel> allowed;  // further states a refused allocation may leave
  const bool pending = failure.Pending();
  int answer = -1, expected = -1;
  const std::string s = in.Text(), v = in.Text();
  const unsigned long d = in.Byte();
  switch (in.Byte() % 20) {
    case 0:
    case 1:
      answer = c.SetValue(s.c_str(), v.c_str(), d);
      expected = m.SetValue(s, v, d);
      break;
    case 2:
      answer = c.Append(s.c_str(), v.c_str(), d);
      expected = s.empty() ? 0 : 1;
      if (!s.empty()) m.Append(s, v, d);
      break;
    case 3:
      answer = c.DeleteSlot(s.c_str());
      expected = m.DeleteSlot(s);
      break;
    case 4: {  // lookups into a text and a buffer of exactly the given size
      const auto it = m.index.find(s);
      const bool found = !s.empty() && it != m.index.end() && it->second < m.values.size();
      const std::string value = found ? m.values[it->second] : std::string();
      const bool pend = failure.Pending();
      CzoString text("old");
      unsigned long dd = 7;
      const int got = c.GetValue(s.c_str(), text, &dd);
      if (!(pend && failure.Fired() && got == 0))
        ZF_CHECK(
            got == (found ? 1 : 0) &&
            (found ? text.Text() != nullptr && value == text.Text() && dd == m.valueData[it->second]
                   : std::strcmp(text.Text(), "old") == 0 && dd == 7));
      const std::size_t size = in.Below(static_cast<unsigned>(value.size() + 3));
      zfuzz::ExactBuffer buffer(size);
      const int copied = c.GetValue(s.c_str(), buffer.get(), static_cast<int>(size), nullptr);
      if (!found || size == 0)
        ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
      else
        ZF_CHECK(copied == 1 && buffer.Holds(value.substr(0, size - 1)));
      break;
    }
    case 5: {  // Sort: only when every slot text is indexed and the lists are equal
      answer = c.Sort();
      const std::size_t n = m.slots.size();
      expected = n == m.values.size() && n == m.index.size() ? 1 : 0;
      if (expected) {
        std::vector<std::size_t> order;
        for (const auto& e : m.index) order.push_back(e.second);
        m.Permute(order, false);
      }
      break;
    }
    case 6:
    case 7:
    case 8: {  // the keyed sorts
      const unsigned kind = in.Byte() % 3;
      answer = kind == 0 ? c.SortAsNumber() : kind == 1 ? c.SortByValue() : c.SortByValueAsNumber();
      const std::size_t n = m.slots.size();
      expected = n == m.values.size() ? 1 : 0;
      if (expected) {
        const std::vector<std::string>& keys = kind == 0 ? m.slots : m.values;
        std::vector<std::size_t> order(n);
        for (std::size_t i = 0; i < n; ++i) order[i] = i;
        if (kind == 1)
          std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            const int r = zfuzz::CompareFolded(keys[x], keys[y]);
            return r != 0 ? r < 0 : x > y;
          });
        else
          std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            return zfuzz::Atol32(keys[x]) < zfuzz::Atol32(keys[y]);
          });
        m.Permute(order, kind != 0);
      }
      break;
    }
    case 9:
      c.RemoveAll();
      m.Clear();
      break;
    case 10:  // assignment from the other container (or itself)
      if (in.Byte() % 4 == 0) {
        CzoStrListPair& self = c;
        c = self;
      } else {
        c = o;
        m = om;
        allowed.push_back(PairModel());
      }
      break;
    case 11: {  // a copy, whole or (when the failure hit it) empty
      CzoStrListPair copy(c);
      PairModel mc = m;
      const bool hit = pending && failure.Fired();
      ZF_CHECK(Same(copy, mc) || (hit && Same(copy, PairModel())));
      if (!hit) {
        // The copy works as the original does.
        const bool pend = failure.Pending();
        const int got = copy.SetValue(s.c_str(), v.c_str(), d);
        if (!(pend && failure.Fired() && got == 0)) {
          ZF_CHECK(got == mc.SetValue(s, v, d));
          ZF_CHECK(Same(copy, mc));
        }
      }
      break;
    }
    case 12: {  // equality: both lists equal ignoring case, as joined with line feeds
      const auto plain = [](const std::vector<std::string>& x) {
        std::string j;
        for (std::size_t i = 0; i < x.size(); ++i) j += (i ? "\n" : "") + x[i];
        return j;
      };
      const bool same = m.slots.size() == om.slots.size() && m.values.size() == om.values.size() &&
                        zfuzz::CompareFolded(plain(m.slots), plain(om.slots)) == 0 &&
                        zfuzz::CompareFolded(plain(m.values), plain(om.values)) == 0;
      ZF_CHECK((c == o) == (same ? 1 : 0));
      break;
    }
    case 13: {  // FindSlots
      CStrList found;
      const int got = c.FindSlots(v.c_str(), found);
      std::vector<std::string> names;
      for (std::size_t i = 0; i < m.slots.size() && i < m.values.size(); ++i)
        if (!m.slots[i].empty() && zfuzz::CompareFolded(m.values[i], v) == 0)
          names.push_back(m.slots[i]);
      const bool pend = pending && failure.Fired();
      if (!(pend && got == 0))
        ZF_CHECK(got == (names.empty() ? 0 : 1) && SameLists(found, names, nullptr));
      ZF_CHECK(c.FindSlots(nullptr, found) == 0);
      break;
    }
    case 14: {  // AddSlots: SetValue(item, "") of every item not blank, in order
      CStrList items;
      std::vector<std::string> texts;
      std::vector<unsigned long> data;
      FillList(items, texts, data, in);
      if (items.GetLength() != texts.size()) break;  // the failure hit the filling
      answer = c.AddSlots(items);
      expected = 0;
      for (const std::string& t : texts) {
        if (zfuzz::IsBlank(t)) continue;
        allowed.push_back(m);
        expected = m.SetValue(t, "", 0);
      }
      break;
    }
    case 15: {  // DeleteSlots from a line-feed separated text
      const std::string text = s + "\n" + v + (d % 2 ? "\n" : "");
      answer = c.DeleteSlots(text.c_str());
      expected = 0;
      std::size_t p = 0;
      for (;;) {
        const std::size_t e = text.find('\n', p);
        expected = m.DeleteSlot(text.substr(p, e == std::string::npos ? e : e - p));
        if (e == std::string::npos || e + 1 == text.size()) break;
        p = e + 1;
      }
      ZF_CHECK(c.DeleteSlots(static_cast<const char*>(nullptr)) == 0);
      break;
    }
    case 16: {  // slot joins
      const std::string joined = JoinNonEmptyFront(m.slots, v);
      CzoString text;
      const bool pend = failure.Pending();
      const int got = c.GetSlots(text, v.c_str());
      if (!(pend && failure.Fired() && got == 0))
        ZF_CHECK(got == 1 && text.Text() != nullptr && joined == text.Text());
      const std::size_t size = in.Below(static_cast<unsigned>(joined.size() + 3));
      zfuzz::ExactBuffer buffer(size);
      const bool pend2 = failure.Pending();
      const int copied = c.GetSlots(buffer.get(), static_cast<int>(size), v.c_str());
      if (size == 0 || (pend2 && failure.Fired() && copied == 0))
        ZF_CHECK(copied == 0 && buffer.get()[0] == '\x7f');
      else
        ZF_CHECK(copied == 1 && buffer.Holds(joined.substr(0, size - 1)));
      break;
    }
    case 17: {  // LoadAllSlots
      CStrList slots(true), values;
      const int got = c.LoadAllSlots(slots, values);
      if (!(pending && failure.Fired() && got == 0))
        ZF_CHECK(got == 1 && SameLists(slots, m.slots, &m.slotData) &&
                 SameLists(values, m.values, &m.valueData));
      break;
    }
    case 18: {  // UnLoadAllSlots, replacing or setting
      CStrList slots, values;
      std::vector<std::string> st, vt;
      std::vector<unsigned long> sd, vd;
      FillList(slots, st, sd, in);
      FillList(values, vt, vd, in);
      if (slots.GetLength() != st.size() || values.GetLength() != vt.size()) break;
      const bool replace = d % 2 != 0;
      answer = c.UnLoadAllSlots(&slots, &values, replace ? 1 : 0);
      expected = 1;
      if (replace) {
        allowed.push_back(PairModel());
        m.slots = st;
        m.slotData = sd;
        m.values = vt;
        m.valueData = vd;
        m.Rebuild();
      } else {
        for (std::size_t i = 0; i < st.size(); ++i) {
          if (st[i].empty()) continue;
          allowed.push_back(m);
          m.SetValue(st[i], i < vt.size() ? vt[i] : std::string(), 0);
        }
      }
      ZF_CHECK(c.UnLoadAllSlots(nullptr, &values, 0) == 0);
      break;
    }
    default: {  // the blob of lists that may differ in length
      const std::string col = s, row = v;
      const bool pend0 = failure.Pending();
      c.SetDelimiters(col.c_str(), row.c_str());
      if (pend0 && failure.Fired()) break;  // a delimiter may have kept its text or be unset
      ZF_CHECK(c.ColumnDelimiter() != nullptr && col == c.ColumnDelimiter());
      ZF_CHECK(c.RowDelimiter() != nullptr && row == c.RowDelimiter());
      std::string blob;
      for (std::size_t i = 0; i < m.slots.size(); ++i) {
        if (!blob.empty()) blob += row;
        blob += m.slots[i] + col + (i < m.values.size() ? m.values[i] : std::string());
      }
      CzoString text;
      const bool pend = failure.Pending();
      const int got = c.GetTextBlob(text);
      if (!(pend && failure.Fired() && got == 0))
        ZF_CHECK(got == 1 && text.Text() != nullptr && blob == text.Text());
      break;
    }
  }
  if (pending && failure.Fired()) {
    // The step got through (a refusal can be absorbed), or it answered its failure and left
    // one of the states allowed.
    if (answer == expected && Same(c, m)) return;
    allowed.insert(allowed.begin(), before);
    for (const PairModel& state : allowed)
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
  const bool pending = failure.Pending();
  std::string s = in.Text(), v = in.Text();
  const bool noValue = in.Byte() % 4 == 0;
  const unsigned long d = in.Byte();
  int answer = -1, expected = -1;
  const std::string key = zfuzz::Fold(s);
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
      ZF_CHECK(Same(copy, m) || (pending && failure.Fired() && Same(copy, TreeModel())));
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
  if (pending && failure.Fired() && !(answer == expected && Same(t, m))) {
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
  const bool pending = failure.Pending();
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
      if (!(pending && failure.Fired())) {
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
  if (pending && failure.Fired() && !(answer == expected && Same(l, m))) {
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

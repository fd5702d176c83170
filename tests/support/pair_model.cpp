// pair_model.cpp - the container model of pair_model.h.
#include "pair_model.h"

namespace ztest {

// Keeps slot and value texts in two parallel vectors, with an index from slot text to position, as
// a plain reference for paired lists. Lookup, SetValue and DeleteSlot go through the index, so
// each change to the vectors must be followed by a matching index update. Folded and Atol32 supply
// the text and number keys by which KeyOrder ranks entries for Sort. Folded lowers only A to Z and
// leaves other bytes alone.
std::string Folded(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return text;
}

std::uint32_t Atol32(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const long long limit = negative ? 2147483648LL : 2147483647LL;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at each digit keeps value far below the long long limit however long the text is:
    // "2147483648" gives 2147483647.
    if (value > limit) value = limit;
  }
  // Negative numbers wrap to large unsigned values, "-1" to 4294967295, so KeyOrder places them
  // after the positive ones.
  return static_cast<std::uint32_t>(negative ? -value : value);
}

std::vector<std::size_t> KeyOrder(const std::vector<std::string>& keys, bool asNumber) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto at = order.begin();
    // Ties differ by mode: numbers pass equal keys and keep their order, while texts stop at them
    // and reverse it, so "b", "A", "a" yields positions 2, 1, 0.
    if (asNumber) {
      while (at != order.end() && Atol32(keys[*at]) <= Atol32(keys[i])) ++at;
    } else {
      while (at != order.end() && Folded(keys[*at]) < Folded(keys[i])) ++at;
    }
    order.insert(at, i);
  }
  return order;
}

const Items::value_type* PairModel::Lookup(const std::string& slot) const {
  const auto it = index.find(slot);
  if (slot.empty() || it == index.end() || it->second >= values.size()) return nullptr;
  return &values[it->second];
}

void PairModel::Rebuild() {
  index.clear();
  IndexAppended(0);
}

void PairModel::IndexAppended(std::size_t from) {
  // A repeated slot overwrites its entry, so the index points at the last occurrence: a, b, a
  // gives a->2, b->1.
  for (std::size_t i = from; i < slots.size(); ++i) index[slots[i].first] = i;
}

int PairModel::Append(const std::string& slot, const std::string& value, unsigned long data) {
  if (slot.empty()) return 0;
  slots.emplace_back(slot, 0);
  values.emplace_back(value, data);
  index[slot] = slots.size() - 1;
  return 1;
}

int PairModel::SetValue(const std::string& slot, const std::string& value, unsigned long data) {
  if (slot.empty()) return 0;
  const auto it = index.find(slot);
  if (it == index.end()) return Append(slot, value, data);
  // A slot whose position has no value stores nothing, yet the call still answers 1.
  if (it->second < values.size()) values[it->second] = {value, data};
  return 1;
}

int PairModel::DeleteSlot(const std::string& slot) {
  const auto it = index.find(slot);
  if (slot.empty() || it == index.end() || it->second >= values.size()) return 0;
  const std::size_t p = it->second;
  slots.erase(slots.begin() + static_cast<long>(p));
  values.erase(values.begin() + static_cast<long>(p));
  index.erase(it);
  // Entries behind the gap move down one: after deleting position 1, an entry at 2 becomes 1.
  for (auto& e : index)
    if (e.second > p) --e.second;
  return 1;
}

// The slot sort orders by the index (every slot text indexed once); the others by their key.
// Every slot data word becomes 0; the value data words stay with the value sorts only.
int PairModel::Sort(SortKind kind) {
  const std::size_t n = slots.size();
  if (n != values.size() || (kind == SortKind::kSlot && index.size() != n)) return 0;
  const bool byValue = kind == SortKind::kValue || kind == SortKind::kValueNumber;
  std::vector<std::size_t> order;
  if (kind == SortKind::kSlot) {
    for (const auto& e : index) order.push_back(e.second);
  } else {
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) keys.push_back(byValue ? values[i].first : slots[i].first);
    order = KeyOrder(keys, kind != SortKind::kValue);
  }
  Items s, v;
  for (std::size_t o : order) {
    s.emplace_back(slots[o].first, 0);
    v.emplace_back(values[o].first, byValue ? values[o].second : 0);
  }
  slots = s;
  values = v;
  // The old positions no longer apply once the vectors are reordered.
  Rebuild();
  return 1;
}

std::string Describe(const PairModel& m) {
  std::string out;
  for (std::size_t i = 0; i < m.slots.size() || i < m.values.size(); ++i)
    out += (i < m.slots.size() ? m.slots[i].first : "<none>") + "=" +
           (i < m.values.size() ? m.values[i].first : "<none>") + "; ";
  for (const auto& [text, p] : m.index) out += text + "->" + std::to_string(p) + " ";
  return out;
}

}  // namespace ztest

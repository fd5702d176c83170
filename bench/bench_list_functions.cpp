// Text lists against std::string doing the same work. Every list function walks the text it
// is given, so counting is linear and building by appends, draining by pops and the sublist
// test grow quadratically with the number of elements.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "zolista/zolista.h"

namespace {

// The elements are distinct, non-empty and free of newlines, which Joined and the drains rely on.
// Some are prefixes of others, such as item1 and item10, so a lookup has to compare whole
// elements.
std::vector<std::string> Elements(std::size_t n) {
  std::vector<std::string> elements;
  for (std::size_t i = 0; i < n; ++i) elements.push_back("item" + std::to_string(i));
  return elements;
}

// Puts a newline before each element except the first, telling the first by the text still being
// empty; an empty first element would therefore lose its separator. Three elements give item0,
// item1 and item2 with two newlines, 17 characters.
std::string Joined(const std::vector<std::string>& elements) {
  std::string text;
  for (const std::string& e : elements) {
    if (!text.empty()) text += '\n';
    text += e;
  }
  return text;
}

// The views point into the caller's text, which must outlive them. An empty text gives one empty
// item, not none.
std::vector<std::string_view> Split(std::string_view text) {
  std::vector<std::string_view> items;
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    // After the last newline end is npos, so end - start is a huge count that substr cuts down to
    // the rest of the text. For "a\nbc" the first pass takes one character, start becomes 2, and
    // the second takes "bc".
    items.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return items;
    start = end + 1;
  }
}

void Length_Library(benchmark::State& state) {
  const std::string text = Joined(Elements(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(list_length(text.c_str()));
  state.SetComplexityN(state.range(0));
}

void Length_Std(benchmark::State& state) {
  const std::string text = Joined(Elements(state.range(0)));
  // A list has one element more than it has newlines: 64 elements are joined by 63. This holds
  // because the text here is never empty.
  for (auto _ : state) benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n') + 1);
  state.SetComplexityN(state.range(0));
}

void Append_Library(benchmark::State& state) {
  const std::vector<std::string> elements = Elements(state.range(0));
  // list_append is given no capacity, so the buffer is made large enough for the finished list and
  // its terminating zero before the first call.
  std::string buffer(Joined(elements).size() + 1, '\0');
  for (auto _ : state) {
    // A zero in the first byte is enough to make the list empty; the old bytes behind it are
    // overwritten as the appends go on.
    buffer[0] = '\0';
    for (const std::string& e : elements) list_append(&buffer[0], e.c_str());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetComplexityN(state.range(0));
}

void Append_Std(benchmark::State& state) {
  const std::vector<std::string> elements = Elements(state.range(0));
  std::string text;
  for (auto _ : state) {
    text.clear();
    for (const std::string& e : elements) {
      if (!text.empty()) text += '\n';
      text += e;
    }
    benchmark::DoNotOptimize(text.data());
  }
  state.SetComplexityN(state.range(0));
}

// Takes every element off a list of state.range(0) elements, one pop_one(list, element) at a
// time; the library leaves its buffer in place, std::string shrinks (list[0] is then '\0').
template <class PopOne>
void Drain(benchmark::State& state, PopOne pop_one) {
  // The element buffer below is as large as the whole text, so a popped element fits whatever its
  // length. pop_one must shorten the list on each call, or the loop would not end.
  const std::string text = Joined(Elements(state.range(0)));
  std::string list, element(text.size() + 1, '\0');
  for (auto _ : state) {
    // Restores the full list, including the size of the string, which the library pops leave alone
    // as they work on the raw characters. The copy is timed too, but it is one linear pass against
    // n pops.
    list = text;
    while (list[0] != '\0') pop_one(list, element);
    benchmark::DoNotOptimize(element.data());
  }
  state.SetComplexityN(state.range(0));
}

void PopFirst_Library(benchmark::State& state) {
  Drain(state,
        [](std::string& list, std::string& element) { list_pop_first(&list[0], &element[0]); });
}

void PopFirst_Std(benchmark::State& state) {
  Drain(state, [](std::string& list, std::string& element) {
    // With "item0\nitem1" cut is 5: the element becomes "item0" and six characters go, the newline
    // included. With no newline left cut is npos, so the whole text is assigned and erased. Each
    // erase moves the remaining text down, which makes the drain quadratic.
    std::size_t cut = list.find('\n');
    element.assign(list, 0, cut);
    list.erase(0, cut == std::string::npos ? cut : cut + 1);
  });
}

void PopLast_Library(benchmark::State& state) {
  Drain(state,
        [](std::string& list, std::string& element) { list_pop_last(&list[0], &element[0]); });
}

void PopLast_Std(benchmark::State& state) {
  Drain(state, [](std::string& list, std::string& element) {
    // With "item0\nitem1" cut is 5: the element is taken from position 6 and the list is resized
    // to 5, dropping the newline as well. With no newline the whole text is the element and the
    // list becomes empty. Nothing is moved, so this drain is linear.
    std::size_t cut = list.rfind('\n');
    element.assign(list, cut == std::string::npos ? 0 : cut + 1);
    list.resize(cut == std::string::npos ? 0 : cut);
  });
}

// Every element of the reversed list is looked up in the list.
void IsSublist_Library(benchmark::State& state) {
  std::vector<std::string> elements = Elements(state.range(0));
  const std::string list = Joined(elements);
  // Reversing makes the first probe match at the very end of the list and the last one at the
  // start. A front-to-back search then needs n(n + 1) / 2 comparisons, 2080 for 64 elements.
  std::reverse(elements.begin(), elements.end());
  const std::string sublist = Joined(elements);
  for (auto _ : state) benchmark::DoNotOptimize(list_is_sublist(list.c_str(), sublist.c_str()));
  state.SetComplexityN(state.range(0));
}

void IsSublist_Std(benchmark::State& state) {
  std::vector<std::string> elements = Elements(state.range(0));
  const std::string list = Joined(elements);
  std::reverse(elements.begin(), elements.end());
  const std::string sublist = Joined(elements);
  for (auto _ : state) {
    // Splitting stays inside the timed loop because the library call also starts from plain text.
    const std::vector<std::string_view> items = Split(list);
    bool all = true;
    for (std::string_view probe : Split(sublist))
      all = all && std::find(items.begin(), items.end(), probe) != items.end();
    benchmark::DoNotOptimize(all);
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

// The sizes rise by fours from 64; the linear counts go on to 16384, while the groups with a
// quadratic member stop at 4096 to keep the run short.
BENCHMARK(Length_Library)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);
BENCHMARK(Length_Std)->RangeMultiplier(4)->Range(64, 16384)->Complexity(benchmark::oN);
BENCHMARK(Append_Library)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);
BENCHMARK(Append_Std)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);
BENCHMARK(PopFirst_Library)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);
BENCHMARK(PopFirst_Std)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);
BENCHMARK(PopLast_Library)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);
BENCHMARK(PopLast_Std)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oN);
BENCHMARK(IsSublist_Library)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);
BENCHMARK(IsSublist_Std)->RangeMultiplier(4)->Range(64, 4096)->Complexity(benchmark::oNSquared);

BENCHMARK_MAIN();

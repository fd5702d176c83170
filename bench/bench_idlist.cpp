// The identifier list beside a std::map doing the same work: building, lookups by
// identifier, removal, and the forward walks through the last-access position.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <vector>

#include "zolista/idlist.h"

namespace {

typedef std::map<std::uint32_t, unsigned long> Baseline;

// n distinct identifiers in scattered order (multiplying by an odd number is a bijection
// on 32-bit words).
std::vector<std::uint32_t> Ids(std::int64_t n) {
  std::vector<std::uint32_t> ids(static_cast<std::size_t>(n));
  for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<std::uint32_t>(i * 2654435761u);
  return ids;
}

void Build(CIdList& list, const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) list.Append(id, id);
}

void Build(Baseline& map, const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) map.emplace(id, id);
}

// ---- Append: n entries in scattered order, O(n log n) per container.
template <class Container>
void BM_Append(benchmark::State& state) {
  const std::vector<std::uint32_t> ids = Ids(state.range(0));
  for (auto _ : state) {
    Container container;
    Build(container, ids);
    benchmark::DoNotOptimize(&container);
  }
  state.SetComplexityN(state.range(0));
}

// Runs op(container, id, i) once per iteration on a container of n entries, cycling through
// the identifiers present.
template <class Container, class Op>
void PerId(benchmark::State& state, Op op) {
  const std::vector<std::uint32_t> ids = Ids(state.range(0));
  Container container;
  Build(container, ids);
  std::size_t i = 0;
  for (auto _ : state) {
    op(container, ids[i], i);
    if (++i == ids.size()) i = 0;
  }
  state.SetComplexityN(state.range(0));
}

// ---- Find and IsMember: one lookup of a present identifier per iteration, O(log n).
void BM_IdList_Find(benchmark::State& state) {
  PerId<CIdList>(state, [](CIdList& l, std::uint32_t id, std::size_t) {
    benchmark::DoNotOptimize(l.Find(id));
  });
}

void BM_IdList_IsMember(benchmark::State& state) {
  PerId<CIdList>(state, [](CIdList& l, std::uint32_t id, std::size_t) {
    benchmark::DoNotOptimize(l.IsMember(id));
  });
}

void BM_Map_Find(benchmark::State& state) {
  PerId<Baseline>(state, [](Baseline& m, std::uint32_t id, std::size_t) {
    benchmark::DoNotOptimize(m.find(id));
  });
}

// ---- Remove of a present entry, then Append of it again, O(log n).
void BM_IdList_RemoveAppend(benchmark::State& state) {
  PerId<CIdList>(state, [](CIdList& l, std::uint32_t id, std::size_t i) {
    l.Remove(l.Find(id));
    l.Append(id, i);
  });
}

void BM_Map_RemoveAppend(benchmark::State& state) {
  PerId<Baseline>(state, [](Baseline& m, std::uint32_t id, std::size_t i) {
    m.erase(id);
    m.emplace(id, i);
  });
}

// ---- Forward walks over all n entries: one step per call, O(n) per walk.
void BM_IdList_GetFirstGetNext(benchmark::State& state) {
  CIdList list;
  Build(list, Ids(state.range(0)));
  for (auto _ : state) {
    unsigned long sum = 0;
    for (CListNode* n = list.GetFirst(); n != 0; n = list.GetNext(n)) sum += n->Data();
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

void BM_IdList_RisingGetAt(benchmark::State& state) {
  CIdList list;
  Build(list, Ids(state.range(0)));
  const unsigned long length = list.GetLength();
  for (auto _ : state) {
    unsigned long sum = 0, data = 0;
    for (unsigned long i = 0; i < length; ++i) {
      list.GetAt(i, 0, &data);
      sum += data;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

void BM_Map_Walk(benchmark::State& state) {
  Baseline map;
  Build(map, Ids(state.range(0)));
  for (auto _ : state) {
    unsigned long sum = 0;
    for (const auto& entry : map) sum += entry.second;
    benchmark::DoNotOptimize(sum);
  }
  state.SetComplexityN(state.range(0));
}

#define ZBENCH(name, complexity) \
  BENCHMARK(name)->RangeMultiplier(10)->Range(1000, 1000000)->Complexity(benchmark::complexity)

ZBENCH(BM_Append<CIdList>, oNLogN);
ZBENCH(BM_Append<Baseline>, oNLogN);
ZBENCH(BM_IdList_Find, oLogN);
ZBENCH(BM_IdList_IsMember, oLogN);
ZBENCH(BM_Map_Find, oLogN);
ZBENCH(BM_IdList_RemoveAppend, oLogN);
ZBENCH(BM_Map_RemoveAppend, oLogN);
ZBENCH(BM_IdList_GetFirstGetNext, oN);
ZBENCH(BM_IdList_RisingGetAt, oN);
ZBENCH(BM_Map_Walk, oN);

}  // namespace

BENCHMARK_MAIN();

// The identifier list beside a std::map (and Abseil's maps, bench/peers.h) doing the same
// work: building, lookups by identifier, removal, and the forward walks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "peers.h"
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

template <class Map>
void Build(Map& map, const std::vector<std::uint32_t>& ids) {
  for (std::uint32_t id : ids) map.emplace(id, id);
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

// ---- IsMember: one lookup of a present identifier per iteration, O(log n) (Find is beside
// its peers below).
void BM_IdList_IsMember(benchmark::State& state) {
  PerId<CIdList>(state, [](CIdList& l, std::uint32_t id, std::size_t) {
    benchmark::DoNotOptimize(l.IsMember(id));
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

ZBENCH(BM_IdList_IsMember, oLogN);
ZBENCH(BM_IdList_RemoveAppend, oLogN);
ZBENCH(BM_Map_RemoveAppend, oLogN);
ZBENCH(BM_IdList_GetFirstGetNext, oN);
ZBENCH(BM_IdList_RisingGetAt, oN);
ZBENCH(BM_Map_Walk, oN);

// ---- side by side with the map peers: BM_IdList_<Op>_<Impl>/n (bench/peers.h) ----------
//
// Build appends the n scattered identifiers, each with a data word, to an empty container
// (the teardown untimed, heap bytes per entry reported); Find looks every identifier up
// once per n iterations in a random order.

template <class Container>
std::unique_ptr<Container> IdBuild(const std::vector<std::uint32_t>& ids) {
  auto container = std::make_unique<Container>();
  Build(*container, ids);
  return container;
}

template <class Container>
void IdBuildBench(benchmark::State& state) {
  const std::vector<std::uint32_t> ids = Ids(state.range(0));
  zbench::TimeBuilds(state, [&] { return IdBuild<Container>(ids); });
}
ZBENCH_SIDE(IdBuildBench<CIdList>, "IdList", "Build", "Zolista", oNLogN);
ZBENCH_ID_MAP_PEERS(IdBuildBench, "IdList", "Build", oNLogN);

void ZolistaFindBench(benchmark::State& state) {
  const std::vector<std::uint32_t> ids = Ids(state.range(0));
  const auto list = IdBuild<CIdList>(ids);
  zbench::TimeLookups(state, ids, [&](std::uint32_t id) { return list->Find(id); });
}
template <class Map>
void MapFindBench(benchmark::State& state) {
  const std::vector<std::uint32_t> ids = Ids(state.range(0));
  const auto map = IdBuild<Map>(ids);
  zbench::TimeLookups(state, ids, [&](std::uint32_t id) { return map->find(id)->second; });
}
ZBENCH_SIDE(ZolistaFindBench, "IdList", "Find", "Zolista", oLogN);
ZBENCH_ID_MAP_PEERS(MapFindBench, "IdList", "Find", oLogN);

}  // namespace

BENCHMARK_MAIN();

// pivot_adversary.h - keys built against the slot sort's middle pivot, for its tests and its
// benchmark.
#ifndef ZOLISTA_TESTS_PIVOT_ADVERSARY_H
#define ZOLISTA_TESTS_PIVOT_ADVERSARY_H

#include <cstddef>
#include <utility>
#include <vector>

namespace ztest {

// Ranks 0 .. n-1 placed so that every partition of an ascending quicksort on the middle
// element (Hoare's scheme, as the slot sort partitions) meets the largest key of its range
// there, and so splits off that key alone: without a bound on its depth the sort takes
// n^2 / 2 comparisons. Replays the partitions backwards: the k-th from last puts rank k in
// the middle of 0 .. k and exchanges it with position k.
inline std::vector<std::size_t> RanksAgainstTheMiddlePivot(std::size_t n) {
  std::vector<std::size_t> holds(n), rank(n);
  for (std::size_t k = 0; k < n; ++k) holds[k] = k;
  for (std::size_t hi = n; hi-- > 0;) {
    rank[holds[hi / 2]] = hi;
    std::swap(holds[hi / 2], holds[hi]);
  }
  return rank;
}

}  // namespace ztest

#endif  // ZOLISTA_TESTS_PIVOT_ADVERSARY_H

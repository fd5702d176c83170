// number_order.h - the one order of numbers read from texts.
//
// A host's conversion may read "nan" or "inf". The numeric sorts and sorted insertions of
// the library compare through these functions, so NaN never breaks an order: NaN comes after
// every number and equals every other NaN; the infinities are the numbers they are, -inf
// first and +inf last among the numbers.
//
// Internal to the library: not exported, not part of include/.
#ifndef ZOLISTA_SRC_NUMBER_ORDER_H
#define ZOLISTA_SRC_NUMBER_ORDER_H

namespace zl {

// Whether `a` comes before `b`: a strict weak order over every double.
inline bool number_less(double a, double b) noexcept {
  const bool a_nan = a != a, b_nan = b != b;
  if (a_nan || b_nan) return !a_nan && b_nan;
  return a < b;
}

// -1, 0 or 1 as `a` comes before, with, or after `b` in number_less's order.
inline int number_compare(double a, double b) noexcept {
  return number_less(a, b) ? -1 : number_less(b, a) ? 1 : 0;
}

}  // namespace zl

#endif  // ZOLISTA_SRC_NUMBER_ORDER_H

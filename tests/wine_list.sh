#!/bin/sh
# The emulator of the test programs of a Windows build:
#
#   tests/wine_list.sh WINE PROGRAM [ARG...]
#
# Under load a program now and then fails to start under wine: it ends at once, with no
# output. CTest runs a failed test case again itself, but a test program that fails while
# listing its cases (--gtest_list_tests, CTest's test discovery) stops the whole test run, so
# a listing that ends so is tried again, up to three times. Every other run is wine's own.
wine=$1
shift
case " $* " in
  *" --gtest_list_tests "*) ;;
  *) exec "$wine" "$@" ;;
esac
out=$(mktemp) && err=$(mktemp) || exit 2
for try in 1 2 3; do
  "$wine" "$@" >"$out" 2>"$err"
  rc=$?
  [ $rc -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] || break
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $rc

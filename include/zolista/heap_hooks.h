/** @file
 * heap_hooks.h - fault injection and accounting on the library heap, for tests.
 *
 * Present only in builds configured with ZOLISTA_HEAP_HOOKS (the test presets). Every
 * allocation of the library passes one choke point; these functions make chosen allocations
 * there fail and count the blocks that are live, so a test can show that an operation under
 * heap exhaustion neither crashes nor leaks. The counters are atomic, so threads may use the
 * library at once in a test build; arming a failure while other threads allocate leaves
 * open which of them meets it.
 */
#ifndef ZOLISTA_HEAP_HOOKS_H
#define ZOLISTA_HEAP_HOOKS_H

#include "zolista/zolista_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/** Arms the heap: the nth allocation from now fails (1 = the next one), and with `sticky`
 * non-zero every allocation after it fails as well. nth 0 disarms. */
ZOLISTA_EXPORT void zolista_heap_fail(unsigned long nth, int sticky);

/** Allocations refused by the armed heap since the last zolista_heap_fail call. */
ZOLISTA_EXPORT unsigned long zolista_heap_failures(void);

/** Allocations attempted since the module was loaded. */
ZOLISTA_EXPORT unsigned long zolista_heap_allocations(void);

/** Blocks taken from the library heap and not yet given back. */
ZOLISTA_EXPORT long zolista_heap_live_blocks(void);

/** Node steps taken by the positional walks of every list (GetAt, through GetForward and
 * GetBackward) since the module was loaded: exact while one thread walks; threads that walk
 * at once may lose a few of theirs. The walks count them themselves: unlike the heap
 * functions above, this one is defined with the list, not with the heap. */
ZOLISTA_EXPORT unsigned long zolista_list_steps(void);

#ifdef __cplusplus
}
#endif

#endif /* ZOLISTA_HEAP_HOOKS_H */

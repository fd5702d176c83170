/** @file
 * zolista.h - the plain-function interface: string lists and slot trees behind untyped
 * handles, and newline-separated text lists held in ordinary strings.
 *
 * Every function here is extern "C" with an unmangled name, so hosts that use no classes
 * (and programs that find the functions at run time by name) can call the library. The
 * header compiles as C99 and as C++.
 *
 * Three families:
 * - list2_ / list3_  a string list (CStrList) behind a handle made by list2_create and ended
 *                    by list2_delete; every function accepts a null handle and then answers
 *                    the fixed result given in its contract, doing nothing.
 * - slottree_        a string slot tree (CBSTStrPair) behind a handle made by slottree_create
 *                    or slottree_copy and ended by slottree_delete; null handles likewise.
 * - list_            text lists: a zero-terminated string whose elements are separated by
 *                    line feeds (or the separator a "delimited" form takes). No object sits
 *                    behind them; the caller owns every buffer. Only list_copy allocates.
 *
 * Ownership: a handle belongs to the caller until its delete function. Texts returned by
 * list2_ and slottree_ lookups (list2_get_item, list2_get_slot_value, slottree_get_value) are
 * the container's own strings, valid until that element is removed or replaced or the
 * container is deleted, except where a contract says "the caller releases it with
 * list_free". They are read-only although they are char*: sorted insertion and the slot
 * tree's order go by each text as it was added, and each is held in a block of exactly its
 * length, so a text written in place can leave its element out of order and out of reach
 * of the tree's lookups, and a longer one runs past its block. To change one, replace the
 * element. Data words are the caller's and are handed back untouched.
 * Nothing here writes a diagnostic of its own, and no function throws.
 *
 * What the library cannot check: a handle is an untyped pointer, so a handle already
 * deleted, one deleted twice, or one of the other kind (a slot tree where a list is asked
 * for, or any other pointer) is undefined behaviour, as with free(). Only the null handle is
 * recognised. Keep the handle with what it was made for and delete it once.
 *
 * Threads: the library starts none and locks nothing around its objects, and no two objects
 * or handles share anything. Distinct objects and handles may be used from different threads
 * at once; one object or handle from one thread at a time, lookups included (they move a
 * list's last-access position), so threads that share one provide their own exclusion. The
 * report handler may be set and read from any thread at any time (below). The host utility
 * library (TimerOn, TimerOff, GetNumberDecimal, convert_to_double) is called on the thread
 * that uses the object, so in a threaded host it must allow calls from several threads at
 * once; hostutil.h says what exactly.
 */
#ifndef ZOLISTA_ZOLISTA_H
#define ZOLISTA_ZOLISTA_H

#include <stddef.h>

#include "zolista/zolista_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ===================================================================================== */
/* Version                                                                                */
/* ===================================================================================== */
/** The version of the library module that is loaded, "MAJOR.MINOR.PATCH": a static string,
 * never null. A host compares it with ZOLISTA_VERSION_STRING of zolista/version.h, the
 * version of the headers it was compiled against. */
ZOLISTA_EXPORT const char* zolista_version(void);

/* ===================================================================================== */
/* String list handles: list2_ and list3_                                                 */
/* ===================================================================================== */
/** @name String list handles: list2_ and list3_
 * Positions count from 0; text matching ignores ASCII letter case. A string list holds no
 * null strings: a null text is refused with the function's failure result (0, null or -1)
 * and nothing changes (list2_member answers 0 for it). The data pointers of list2_pop_first,
 * list2_get_item and list2_get_slot_value must not be null.
 * Heap exhaustion: an operation that cannot get its memory answers its failure result and
 * leaves every list as it was; operations of several steps (pairs, copies, splices, sorts)
 * undo the steps that ran.
 *
 * Costs, with n the length of the list (and the length of each text copied in or out on top):
 * a list is a chain, so every search by text (find, member, data, location, delete by text,
 * add after, sorted add) walks it, O(n). Positions are reached by walking from the nearest
 * of the front, the back and the element reached last, so positions visited in increasing
 * or decreasing order cost one step each (a loop over list2_get_item is linear) while
 * positions in random order cost up to n/2 steps each. A loop of n searches by text, or of n
 * positions in random order, is therefore O(n^2). Constant: create, empty, length, append to
 * either end, pop first. Linear: delete, copy, copy_s, append_lists, reverse, from_list,
 * to_list. */
/** @{ */

/** A new empty list; null when it cannot be allocated. */
ZOLISTA_EXPORT void* list2_create(void);
/** Destroys the list and its strings. Null: nothing. */
ZOLISTA_EXPORT void list2_delete(void* list);
/** A new list with a copy of every element; null when it cannot be made whole. Null: null. */
ZOLISTA_EXPORT void* list2_copy(void* list);
/** Empties destination, then appends every element of source (duplicates kept); 1.
 * Note the order: source first. The same handle twice: nothing changes, 1. When the copies
 * cannot be made: 0, destination unchanged. Either null: 0. */
ZOLISTA_EXPORT int list2_copy_s(void* source, void* destination);
/** A new list holding the elements in the list's sort order (equal elements in the reverse
 * of their order in list); null when it cannot be made whole. Null: null.
 * O(n^2): each element is placed by a walk of the new list. To order a list in place use
 * list2_sort_slots_text(list, other, 1) with an empty second list, O(n log n) (not stable,
 * where this keeps equal elements reversed). */
ZOLISTA_EXPORT void* list2_copy_sorted(void* list);
/** Reverses the order of the elements; 1. Null: 0. */
ZOLISTA_EXPORT int list2_reverse(void* list);
/** position <= 0: at the front; 0 < position < length: the text takes that position;
 * otherwise at the end; 1. Null: 0. Costs the walk to position (see Costs above). */
ZOLISTA_EXPORT int list2_add_item(void* list, const char* text, int position, unsigned long data);
/** Inserts the text right after the first element equal to after; at the end when after is
 * absent or is the last element; 1. Null: 0. O(n): a search. */
ZOLISTA_EXPORT int list2_add_item_c(void* list, const char* text, const char* after,
                                    unsigned long data);
/** The first element equal to text gets data as its data word; 1, or 0 if absent. Null: 0.
 * O(n): a search. */
ZOLISTA_EXPORT int list2_replace_data(void* list, const char* text, unsigned long data);
/** Replaces the element at position by (text, data), its old string released; 0 when
 * position is not < length. Null: 0. Costs the walk to position. */
ZOLISTA_EXPORT int list2_replace_data_location(void* list, unsigned long position, const char* text,
                                               unsigned long data);
/** Appends (text, data) at the end; 1. Null: 0. */
ZOLISTA_EXPORT int list2_append_to_end(void* list, const char* text, unsigned long data);
/** Inserts (text, data) at the FRONT, not the end; answers the handle. Null: null; null
 * also when the element cannot be added (the handle stays valid and the caller's). */
ZOLISTA_EXPORT void* list2_append(void* list, const char* text, unsigned long data);
/** Inserts in sort order; the list's sorted-insertion position result. Null: -1. O(n): n of
 * them build a sorted list in O(n^2); appending all and sorting once
 * (list2_sort_slots_text) is O(n log n). */
ZOLISTA_EXPORT long list2_add_sorted(void* list, const char* text, unsigned long data);
/** Appends every element of source to destination; 1. Note the order: destination first.
 * A list appended to itself gains a copy of the elements it held. When the copies cannot be
 * made: 0, destination unchanged. Either null: 0. */
ZOLISTA_EXPORT int list2_append_lists(void* destination, void* source);
/** Takes the first element off: stores its data word in *data and answers its text, which
 * is handed over to the caller, who releases it with list_free (a copy on the library heap,
 * made before the element leaves). Empty list, or the copy cannot be made (the list is then
 * unchanged): null. Null handle: null. */
ZOLISTA_EXPORT char* list2_pop_first(void* list, unsigned long* data);
/** Removes the first element equal to text; 1, or 0 if absent. Null: 0. O(n): a search. */
ZOLISTA_EXPORT int list2_delete_item(void* list, const char* text);
/** Removes the element at position; 1, or 0 if there is none. Null: 0. Costs the walk to
 * position; removing from the front (position 0) or the end is constant. */
ZOLISTA_EXPORT int list2_delete_item_location(void* list, unsigned long position);
/** 1 if the list has no elements, else 0. Null: 0. */
ZOLISTA_EXPORT int list2_empty(void* list);
/** The number of elements. Null: 0. */
ZOLISTA_EXPORT unsigned long list2_length(void* list);
/** 1 if text is an element; 0 for a null or empty text. Null: 0. O(n): a search (a handle's
 * list keeps no lookup set). */
ZOLISTA_EXPORT int list2_member(void* list, const char* text);
/** The data word of the first element equal to text; 0 if absent. Null: 0. O(n). */
ZOLISTA_EXPORT unsigned long list2_get_data(void* list, const char* text);
/** The text at position (its data word in *data); null if there is none. Null: null.
 * Costs the walk to position: one step from the position read last. */
ZOLISTA_EXPORT char* list2_get_item(void* list, unsigned long position, unsigned long* data);
/** The position of the first element equal to text; -1 if absent. Null: 0 (not -1). O(n). */
ZOLISTA_EXPORT long list2_get_item_location(void* list, const char* text);
/** A new list of the elements of a text list, data words 0; a null text gives an empty
 * list. A final line feed ends the last element and starts none. Null when the list or any
 * element cannot be allocated. Linear in the length of the text. */
ZOLISTA_EXPORT void* list2_from_list(const char* text);
/** A new text list of the elements, each added as list_append adds it (a line feed before
 * it unless the text so far is empty, so leading empty elements leave no trace); the caller
 * releases it with list_free. An empty list gives an empty string. Null: null, and null when
 * the text cannot be allocated or would be longer than 2^31 - 1 bytes, the longest text the
 * library makes. Linear in the length of the text. */
ZOLISTA_EXPORT char* list2_to_list(void* list);
/** Forwards to the list's DisplayList(title), which shows nothing. Null: nothing. */
ZOLISTA_EXPORT void list2_display_list(void* list, const char* title);
/** @} */

/** @name Slot/value pairs: list2_ and list3_ over parallel lists
 * Slot/value pairs over two parallel lists: element i of slots names element i of values.
 * Each function answers 0 (or null) when either handle is null.
 *
 * Costs: every function that takes a slot name searches the slot list, O(n), and then walks
 * the value list to the slot's position, O(n). A loop over n slots by name (building n pairs
 * with list2_add_slot_value, reading them back with list2_get_slot_value, changing or
 * deleting them) is therefore O(n^2). Cheaper where the slots allow: slots known to be new
 * go in with list2_append_to_end on both lists (constant each); all pairs are read in order
 * with list2_get_item on both lists at positions 0, 1, 2, ... (linear in all); lookups by
 * name in bulk belong in a slot tree (slottree_, O(depth) each) or a CzoStrListPair (an index
 * by slot, O(log n) each). */
/** @{ */

/** A new slot: slot appended to slots (data 0) and (value, data) to values; 1. An existing
 * slot: its value and data word replaced, the result of list2_replace_data_location. */
ZOLISTA_EXPORT int list2_add_slot_value(void* slots, void* values, const char* slot,
                                        const char* value, unsigned long data);
/** As list2_add_slot_value for an existing slot; 0 when the slot is absent. */
ZOLISTA_EXPORT int list2_modify_slot_value(void* slots, void* values, const char* slot,
                                           const char* value, unsigned long data);
/** The value text of slot (its data word in *data); null when the slot or its value is
 * absent. */
ZOLISTA_EXPORT char* list2_get_slot_value(void* slots, void* values, const char* slot,
                                          unsigned long* data);
/** Removes the pair of slot from both lists; 1 if the value was there, 0 if not or the slot
 * is absent. */
ZOLISTA_EXPORT int list2_delete_slot(void* slots, void* values, const char* slot);
/** Writes the "LIST2 dump" text file of the pairs to path (text mode); 1 when the whole file
 * was written, else 0. A null handle counts as an empty list here. Linear.
 * The file ends as fopen(path, "w") and checked writes would leave it: the answer, the names
 * that lead to it and their owner, group, mode, links and attributes are the same. Where it
 * can keep that promise, the dump also replaces the file whole: it writes a new file in the
 * target's folder (unnamed while it is written on Linux, elsewhere named
 * ".zolista-<16 hex digits>-<digit>.tmp"), flushes it to the device, and renames it over the
 * target once every write, the flush and the close have succeeded; on any failure (a full
 * disk, a file size limit, an exhausted heap) the new file goes, the answer is 0 and the
 * target is unchanged. It does so for a missing target (a dangling symbolic link: the file it
 * names, the link stays) and for a regular file with one link, no set-id bits and no
 * extended attributes that the writer may open for writing, can give its owner, group and
 * mode, and whose folder takes new files. Any other target is written in place, still
 * checked: a second hard link, another user's file the writer cannot give away, a folder
 * that takes no new files, a device, a pipe, a stream reached through /dev/stdout,
 * /dev/stderr or /proc/self/fd/N (its later output follows the dump). Written in place, a
 * failure answers 0 with part of the text in the file, as a plain write leaves it. A writer
 * that dies leaves no file behind: a new file that was named when its writer died is removed
 * by the next dump of the same target.
 * Across a power cut, an answer of 1 for a replaced file means the whole dump is on the device
 * and the rename too (the folder is flushed after it, on Linux); before the answer, the
 * target holds the old file or the whole new one. A file written in place carries no such
 * promise: the system writes it back when it will, as after fopen. */
ZOLISTA_EXPORT int list2_dump_slots(const char* path, void* slots, void* values);
/** Sorts both lists by slot text (case ignored), ascending when ascending is non-zero; not
 * stable. A quicksort on the middle element; every exchange of two slots exchanges the
 * values at the same two positions when values has both (an exchange with a position the
 * value list lacks moves no value, and values beyond the last slot stay in place). 1 when a
 * sort ran; 0 for a null handle, fewer than two slots, or when the sort's working arrays
 * cannot be allocated (nothing moved).
 * The same handle for both: every exchange undoes itself, the list stays as it is, 1.
 * O(n log n), with recursion of logarithmic depth: a range still unsorted after about
 * 2 log2 n partitions is heapsorted, its exchanges mirrored in the values alike, so no
 * input makes the sort quadratic (and inputs within that depth are sorted by the quicksort's
 * exchanges alone). No comparison walks a list: the keys are read once into an array, and
 * both lists are relinked in their new order in one pass each. Working memory: at most 32
 * bytes per slot and 16 per value, taken before anything moves. */
ZOLISTA_EXPORT int list2_sort_slots_text(void* slots, void* values, int ascending);
/** As list2_sort_slots_text by the number each slot text reads as (the host's
 * convert_to_double, called once per slot; 0.0 when it fails). Numbers, the infinities
 * among them, compare as numbers; a slot that reads as NaN sorts after every number when
 * ascending (before them all when descending), and NaNs are equal to each other, so the
 * numbers always come out in order whatever the host's conversion answers. */
ZOLISTA_EXPORT int list2_sort_slots_numeric(void* slots, void* values, int ascending);
/** Over three equally long parallel lists: at the first row where first equals firstText
 * and second equals secondText (case ignored), replaces the element of third by
 * (text, data); 1. 0 when the lengths differ, no row matches or a handle is null. The new
 * element is put in before the old one leaves: when it cannot be made, 0 and nothing
 * changes. O(n): one walk of the first two lists together and one of the third to the row. */
ZOLISTA_EXPORT int list3_add_slot_value(void* first, void* second, void* third,
                                        const char* firstText, const char* secondText,
                                        const char* text, unsigned long data);
/** @} */

/* ===================================================================================== */
/* Slot tree handles: slottree_                                                           */
/* ===================================================================================== */
/** @name Slot tree handles: slottree_
 * Entries are (slot, value, data word), slots unique ignoring ASCII letter case, kept in
 * ascending slot order. Slot and value texts are copied in; they are only read, so they are
 * declared const (call sites that pass char* are unaffected). A value may be null (the entry
 * has none); a null slot is refused with the function's failure result. Heap exhaustion: 0
 * or null, and the tree is left as it was.
 * Costs: the tree is never rebalanced, so adding, changing, finding and deleting a slot cost
 * the tree's depth: O(log n) for slots added in random order, O(n) for slots added in sorted
 * order (a chain), so n of those are O(n^2). slottree_copy gives a tree of minimal height
 * (O(log n) from then on) in O(n log n); slottree_for_each, the dump and slottree_delete are
 * linear. */
/** @{ */

/** The action of slottree_for_each: record is the entry's CPairNode (slot text pointer, then
 * value text pointer, which may be null); it must not be changed or released, and the
 * action must not add or remove entries of the tree being walked. */
typedef void (*slottree_action)(const void* record, void* arg);

/** A new empty tree; null when it cannot be allocated. */
ZOLISTA_EXPORT void* slottree_create(void);
/** Releases every entry and the tree. Null: nothing. */
ZOLISTA_EXPORT void slottree_delete(void* tree);
/** A new tree with a copy of every entry, of minimal height; null when it cannot be
 * allocated. Null: null. */
ZOLISTA_EXPORT void* slottree_copy(void* tree);
/** Adds the slot, or gives an existing one the new value, data word and letter case of the
 * new slot name; 1. Null handle or null slot: 0. */
ZOLISTA_EXPORT int slottree_add_value(void* tree, const char* slot, const char* value,
                                      unsigned long data);
/** Replaces value and data word of an existing slot; 1, or 0 when absent (nothing added).
 * Null handle or null slot: 0. */
ZOLISTA_EXPORT int slottree_modify_value(void* tree, const char* slot, const char* value,
                                         unsigned long data);
/** Removes the slot; 1 if it existed. Null handle or null slot: 0. */
ZOLISTA_EXPORT int slottree_delete_slot(void* tree, const char* slot);
/** 1 if the tree has no entries, else 0. Null: 0. */
ZOLISTA_EXPORT int slottree_empty(void* tree);
/** The number of entries. Null: 0. */
ZOLISTA_EXPORT unsigned long slottree_length(void* tree);
/** Answers what slottree_empty answers for a non-null handle (1 when the tree has no
 * entries); it takes and reads no slot. Null: 0. */
ZOLISTA_EXPORT int slottree_member(void* tree);
/** 1 and the slot's data word in *data (data must not be null); 0 and *data untouched when
 * the slot is absent. Null: 0. */
ZOLISTA_EXPORT int slottree_get_data(void* tree, const char* slot, unsigned long* data);
/** The tree's own value text of slot (null when absent or without value); when the slot
 * exists and data is not null, its data word is stored in *data. Null: null. */
ZOLISTA_EXPORT char* slottree_get_value(void* tree, const char* slot, unsigned long* data);
/** Calls action(record, arg) for every entry in ascending slot order; 1. Null handle or null
 * action: 0. */
ZOLISTA_EXPORT int slottree_for_each(void* tree, slottree_action action, void* arg);
/** Writes the slot tree dump text file to path (text mode), with no final line break; 1 when
 * the whole file was written, else 0. Null: 0 and no file. The file is written or replaced
 * as list2_dump_slots writes or replaces it. Linear. */
ZOLISTA_EXPORT int slottree_dump_slots(const char* path, void* tree);
/** @} */

/* ===================================================================================== */
/* Text lists: list_                                                                      */
/* ===================================================================================== */
/** @name Text lists: list_
 * A text list is a zero-terminated string; its elements are the pieces between line feeds
 * (0x0A), or between the separator a "delimited" form takes. The empty string is the empty
 * list; a non-empty one has one element more than separators, so a leading, trailing or
 * doubled separator makes an empty element. Elements compare byte for byte, case counts.
 *
 * Buffers: the caller owns them. Only the _s forms check room: they take the element
 * buffer's size in bytes (terminator included) and never write past it. When the element
 * does not fit (its length + 1 > size) they leave the list unchanged and the element buffer
 * holding the empty string (size 0: nothing is written), as the platform's bounded copy
 * does when it refuses. The other forms rely on the caller: an element buffer of the list's
 * length + 1 bytes always suffices, and list_append needs room for the list, a separator,
 * the element and the terminator.
 *
 * Null arguments: a null list reads as the empty list; a function given a null buffer to
 * change or fill changes nothing (list_get_first and list_pop_first_delimited_by_str
 * answer 0). A zero separator character never matches, so the whole list is one element.
 * Cost: every function is linear in the lengths of the texts it walks, except
 * list_is_sublist and so list_append_without_duplicates (elements of the sublist times the
 * length of the list): n appends without duplicates build a list in O(n^2) of its length.
 * A loop that pops every element off the front moves the rest each time, so it is
 * quadratic in the list's length; list_get_first_element_length walks the elements in
 * place, linear in all.
 *
 * The texts a function reads (element, separator, sublist) may lie inside the list's own
 * buffer: the whole list, a part of it, or the room behind its terminator. Each call then
 * answers and leaves the list as it would with a separate copy of the text. */
/** @{ */

/** A copy of list on the library heap, to be released with list_free; null for a null list
 * or when the heap is exhausted. */
ZOLISTA_EXPORT char* list_copy(const char* list);
/** Releases a string from list_copy or list2_to_list; null: nothing. */
ZOLISTA_EXPORT void list_free(char* list);
/** Empty list: the list becomes element. Otherwise adds a line feed and element (an empty
 * element adds just the line feed). Nothing is written when the list would grow longer than
 * 2^31 - 1 bytes, the longest text the library makes. */
ZOLISTA_EXPORT void list_append(char* list, const char* element);
/** Empty list: the list becomes element; 1. Otherwise 0 and nothing added when
 * list_is_sublist(list, element) (every element of element, itself a text list, is already
 * in list; an empty element always is), and when list_append would refuse it for its
 * length; else as list_append, 1. */
ZOLISTA_EXPORT int list_append_without_duplicates(char* list, const char* element);
/** list_pop_first_delimited with a line feed. */
ZOLISTA_EXPORT void list_pop_first(char* list, char* element);
/** list_pop_last_delimited with a line feed. */
ZOLISTA_EXPORT void list_pop_last(char* list, char* element);
/** Moves the first element into element and removes it and the separator behind it from
 * list (the rest moved to the start of the buffer). Empty list: element empty. */
ZOLISTA_EXPORT void list_pop_first_delimited(char* list, char separator, char* element);
/** Moves the last element (the text after the last separator) into element and cuts list at
 * that separator. Empty list: element empty. */
ZOLISTA_EXPORT void list_pop_last_delimited(char* list, char separator, char* element);
/** Bounded forms of the four pops above; see "Buffers". */
ZOLISTA_EXPORT void list_pop_first_s(char* list, char* element, size_t size);
/** list_pop_last with an element buffer of size bytes; see "Buffers". */
ZOLISTA_EXPORT void list_pop_last_s(char* list, char* element, size_t size);
/** list_pop_first_delimited with an element buffer of size bytes; see "Buffers". */
ZOLISTA_EXPORT void list_pop_first_delimited_s(char* list, char separator, char* element,
                                               size_t size);
/** list_pop_last_delimited with an element buffer of size bytes; see "Buffers". */
ZOLISTA_EXPORT void list_pop_last_delimited_s(char* list, char separator, char* element,
                                              size_t size);
/** As list_pop_first_delimited with a separator string of one or more characters; 1.
 * Null list, null or empty separator (or null element): 0, nothing changes. */
ZOLISTA_EXPORT int list_pop_first_delimited_by_str(char* list, const char* separator,
                                                   char* element);
/** 0 for the empty list; else 1 + the number of line feeds. */
ZOLISTA_EXPORT unsigned long list_length(const char* list);
/** 1 if text contains a line feed (two or more elements), else 0. */
ZOLISTA_EXPORT int list_is(const char* text);
/** Copies the first element into element, the list unchanged; 1. Null or empty list:
 * element empty, 0. */
ZOLISTA_EXPORT int list_get_first(const char* list, char* element);
/** The length of the first element of text. Empty text: 0, *rest untouched. Otherwise *rest
 * points after the separator that ends the element, or is null when the element runs to the
 * end. rest may be null when only the length is wanted. */
ZOLISTA_EXPORT unsigned long list_get_first_element_length(const char* text, const char** rest,
                                                           char separator);
/** 1 when every element of sublist is an element of list (a trailing line feed in sublist
 * adds no element); 1 also for an empty list or an empty sublist. */
ZOLISTA_EXPORT int list_is_sublist(const char* list, const char* sublist);
/** 1 if element is empty or some element of list is exactly the first length characters of
 * element; 0 otherwise. A length beyond element's own length never matches. */
ZOLISTA_EXPORT int list_is_one_sublist(const char* list, const char* element, size_t length);
/** @} */

/* ===================================================================================== */
/* Report handler: zolista_set_report_handler                                              */
/* ===================================================================================== */
/** @name Report handler: where the library's report lines go
 * When a caller breaks a precondition of a class operation (a null node, a null function),
 * or an allocation the library cannot do without fails, the library writes one report line
 * ("Precondition violated: ..., file ..., line ...\n" or "Check failed: ...") and goes on.
 * By default the line goes to std::cerr. A host without a console (a GUI program, a
 * service) installs a handler instead and receives each line there.
 *
 * This is the one process-wide setting of the library; everything else lives in the
 * objects. It may be set and read from any thread at any time (a lock guards the pair), but
 * a report already under way on another thread may still reach the handler it found: set it
 * before other threads use the library, and keep an old context valid until they are done.
 * A fork() never finds the lock taken: the child of any thread may report and set the
 * handler at once, whatever the parent's other threads were doing (on POSIX systems the
 * library holds the lock across every fork from its first use of the setting on).
 *
 * With a handler set, every report calls handler(line, context) once, on the thread that
 * raised the report, and nothing is written to std::cerr. `line` is the whole report with
 * its final line feed, zero-terminated, valid only during the call. The context is the
 * host's: the library passes it along and never reads through it. The handler must return
 * normally (no exception, no longjmp). It may call library functions; a report raised while
 * the handler runs on the same thread goes to std::cerr, so a handler cannot recurse. */
/** @{ */

/** The host's receiver of report lines. */
typedef void (*zolista_report_handler)(const char* line, void* context);

/** Installs handler with context and answers the handler in force before (null when it was
 * the default). A null handler restores the default, std::cerr, whatever context is given
 * (the context is then dropped). */
ZOLISTA_EXPORT zolista_report_handler zolista_set_report_handler(zolista_report_handler handler,
                                                                 void* context);
/** The handler in force (null for the default) and, when context is not null, its context
 * in *context (null for the default); with zolista_set_report_handler a host can save and
 * restore the setting. */
ZOLISTA_EXPORT zolista_report_handler zolista_get_report_handler(void** context);
/** @} */

#ifdef __cplusplus
}
#endif

#endif /* ZOLISTA_ZOLISTA_H */

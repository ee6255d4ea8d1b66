// list.h: the listitem container
#pragma once

#include "model/plugin_api.h"

// list_count, list_add_item, list_add_item_head and list_free are in
// vorl_plugin.h. A list owns its links, never its items; positions are
// 0-based; items are compared by pointer. Functions that make a link return
// NULL or 0 and leave the list as it was when the link cannot be allocated.

// Owns a list's links (never its items) and frees them when it goes, so
// that a list held while memory runs out is not lost.
struct ListLinks {
    explicit ListLinks(listitem *list) : head(list) {}
    listitem *head;
    ListLinks(const ListLinks &) = delete;
    ListLinks &operator=(const ListLinks &) = delete;
    ~ListLinks() { list_free(&head); }
};

// Appends item behind tail without walking (tail NULL or an empty list: the
// real tail). Results: the new link, the caller's next tail.
listitem *list_add_item_fast(listitem **list, listitem *tail, void *item);
// list_append_list walking from tail, a link of the list (normally its
// last), instead of from the head (NULL tail: from the head).
listitem *list_append_list_fast(listitem **list, listitem *tail, listitem *second);
// Appends item unless the list holds it. Results: the new link, or NULL.
listitem *list_add_item_unique(listitem **list, void *item);
// Puts item in front of the first link holding existing. Results: 1, or 0.
int list_insert_item(listitem **list, void *existing, void *item);
// Inserts item behind link, a link of the list, without walking. Results:
// the new link, or NULL.
listitem *list_insert_item_after(listitem **list, listitem *link, void *item);
// Inserts item at position (position = length appends). Results: 1, or 0
// when the list is shorter than position or position is negative.
int list_insert_item_at(listitem **list, int position, void *item);
// list_free that also frees every item with myfree.
void list_free_all(listitem **list);
int list_remove_item(listitem **list, void *item);
int list_remove_item_at(listitem **list, int position);
int list_replace_item(listitem *list, void *old_item, void *new_item);
int list_replace_item_all(listitem *list, void *old_item, void *new_item);
int list_index(listitem *list, void *item);
int list_index_string(listitem *list, const char *text);
void *list_get_item(listitem *list, int position);
listitem *list_seekto(listitem *list, int position);
// Caches the links at a quarter, a half and three quarters of list (none
// for a length of 15 or less), for list_get_item_fast. Prepare again after
// changing the list; operations that would leave the cache stale drop it.
void list_prepare_fast(listitem *list, int length);
// list_get_item, starting from the nearest cached link of a prepared list.
void *list_get_item_fast(listitem *list, int position);
listitem *list_end(listitem *list);
void *list_last_item(listitem *list);
// A myalloc array of count item pointers in list order (NULL past the
// list's end); the caller frees it with myfree.
void **list_create_array(listitem *list, int count);
listitem *list_clone(listitem *list);
listitem *list_clone_reverse(listitem *list);
// A new list of myalloc copies of item_size bytes of each item.
listitem *list_clone_all(listitem *list, int item_size);
// Reverses in place with new links (old ones freed). Results: the new head.
listitem *list_reverse(listitem **list);
// Moves second's links behind the tail: second must not be freed after.
listitem *list_append_list(listitem **list, listitem *second);
// Moves second's links in front of the head. Results: the new head.
listitem *list_prepend_list(listitem **list, listitem *second);
// Appends each item of second the list does not hold yet, in second's
// order. Side effects: "failed to allocate List" when an empty list's first
// link cannot be allocated.
listitem *list_append_list_unique(listitem **list, listitem *second);
// list_append_list_unique without the message.
listitem *list_merge(listitem **list, listitem *second);
// Despite the name, the intersection: a new list of the items of first
// that second also holds, once each, in first's order; NULL when none.
listitem *list_union(listitem *first, listitem *second);
// Sorts ascending, stably, in O(n log n), by moving items between links
// (links stay put); b goes before a when compare(a, b) > 0.
void list_sort(listitem *list, int (*compare)(void *, void *));
// Prints the list and each duplicate pair. Results: 1 when one was found.
int list_check_for_duplicates(listitem *list);
// Prints each link and its item.
void list_print(listitem *list);

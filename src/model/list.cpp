// list.cpp: listitem, the singly linked list of the scene and of most query results.
#include "model/list.h"

#include "model/alloc.h"
#include "model/plugin_boundary.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

// The position cache: links at a quarter, a half and three quarters of one
// prepared list, so indexed access walks at most a quarter of it.
struct PositionCache {
    // The list this cache was prepared for. A lookup uses the cache only when it starts from this
    // exact head pointer.
    listitem *head = nullptr; // NULL: no cache
    // The cached positions in ascending order. For a prepared length of 40 they are 10, 20 and 30.
    int position[3] = {0, 0, 0};
    // link[i] sits at position[i]. An entry is NULL only when the list ran out before that
    // position, which happens when the prepared length was larger than the real list.
    listitem *link[3] = {nullptr, nullptr, nullptr};
};

// There is one cache for the whole program, so preparing another list drops the cache of the
// first.
PositionCache cache;

void cache_clear()
{
    // A default-constructed cache has a NULL head, which every cache check reads as no cache.
    cache = PositionCache();
}

// The cache must never lead to a freed link: a list operation that frees a
// cached link drops the cache.
void cache_forget_link(const listitem *link)
{
    if (!cache.head)
        return;
    // The head is checked too. A list allocated later at a freed head's address would otherwise
    // pass the head == cache.head test and reach stale links.
    if (link == cache.head || link == cache.link[0] || link == cache.link[1] ||
        link == cache.link[2])
        cache_clear();
}

// A link was inserted into or removed from the list starting at head, at
// position (or before it): cached links at or after it no longer sit at
// their cached positions.
void cache_note_change(const listitem *head, int position)
{
    // A change at or before the last cached position shifts at least that link. With positions 10,
    // 20 and 30, a change at 25 drops the cache and one at 31 keeps it. The whole cache goes even
    // when only later links moved.
    if (cache.head && head == cache.head && position <= cache.position[2])
        cache_clear();
}

// Links were added at the end of the list starting at head. Only a cache
// prepared for a longer list than there was (so some links are empty) can
// be affected.
void cache_note_append(const listitem *head)
{
    // When all three links exist, an append adds links only past them, so their positions stay
    // right. A NULL entry stands for a position the list did not reach; after an append that
    // position may exist, yet the cached NULL would still make lookups there return NULL.
    if (cache.head && head == cache.head && (!cache.link[0] || !cache.link[1] || !cache.link[2]))
        cache_clear();
}

listitem *new_link(void *item, listitem *next)
{
    // A NULL from myalloc_record is passed on, so each caller can leave its list as it was.
    listitem *link = static_cast<listitem *>(myalloc_record(sizeof(listitem)));
    if (!link)
        return nullptr;
    link->data = item;
    link->next = next;
    return link;
}

void free_link(listitem *link)
{
    // The cache is dropped before the memory is released, so no cached pointer outlives the link.
    cache_forget_link(link);
    myfree(link);
}

bool holds(const listitem *list, const void *item)
{
    // This is a linear search by pointer identity, so callers that test every item of another list
    // do O(n*m) work.
    for (; list; list = list->next)
        if (list->data == item)
            return true;
    return false;
}

// Appends the items of second that *list does not hold yet.
listitem *append_unique(listitem **list, listitem *second, bool report_failure)
{
    // The tail is found once and then advanced, so appending many items costs one walk of *list
    // rather than one walk per item.
    listitem *tail = list_end(*list);
    for (; second; second = second->next) {
        // The test runs against the growing list, so an item that occurs several times in second
        // is added once.
        if (holds(*list, second->data))
            continue;
        listitem *link = new_link(second->data, nullptr);
        if (!link) {
            // Only a failed first link of an empty list is printed. Any failure skips just that
            // item, and the loop goes on with the next one.
            if (!*list && report_failure)
                printf("failed to allocate List\n");
            continue;
        }
        if (tail) {
            // This is called for every appended link; after the first call clears the cache, the
            // later calls do nothing.
            cache_note_append(*list);
            tail->next = link;
        } else {
            *list = link;
        }
        tail = link;
    }
    // The head changes only when *list was empty.
    return *list;
}

} // namespace

int list_count(listitem *list)
{
    // Every call walks the whole list, so the cost is O(n).
    int count = 0;
    for (; list; list = list->next)
        count++;
    return count;
}

listitem *list_add_item(listitem **list, void *item)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        listitem *link = new_link(item, nullptr);
        if (!link)
            return nullptr;
        if (!*list) {
            *list = link;
            return link;
        }
        // position counts links, so after the loop it equals the length, which is the index of the
        // new link. A three-link list gives 3.
        int position = 1;
        listitem *tail = *list;
        for (; tail->next; tail = tail->next)
            position++;
        // With a list prepared at its true length this never clears the cache, since the last
        // cached position is below the length. It clears only when the prepared length was larger
        // than the list.
        cache_note_change(*list, position);
        tail->next = link;
        return link;
    });
}

listitem *list_add_item_head(listitem **list, void *item)
{
    return plugin_boundary<listitem *>(__builtin_return_address(0), nullptr, [&]() -> listitem * {
        listitem *link = new_link(item, *list);
        if (!link)
            return nullptr;
        // Position 0 is at or before every cached position, so any cache prepared for this list is
        // dropped.
        cache_note_change(*list, 0);
        *list = link;
        return link;
    });
}

listitem *list_add_item_fast(listitem **list, listitem *tail, void *item)
{
    // Without a head or a tail there is nothing to append to directly, so the walking version
    // handles it, including the empty list.
    if (!*list || !tail)
        return list_add_item(list, item);
    listitem *link = new_link(item, nullptr);
    if (!link)
        return nullptr;
    // A stale tail (one with links behind it) must not cut those off.
    link->next = tail->next;
    // A tail with links behind it makes this an insertion in the middle, which shifts later
    // positions. The exact position is unknown, so 0 is passed to make sure the cache drops.
    if (link->next)
        cache_note_change(*list, 0);
    else
        cache_note_append(*list);
    tail->next = link;
    return link;
}

listitem *list_add_item_unique(listitem **list, void *item)
{
    // NULL comes back both for an item already present and for a failed allocation, and the result
    // cannot tell the two apart.
    if (holds(*list, item))
        return nullptr;
    bool was_empty = !*list;
    listitem *link = list_add_item(list, item);
    // The message appears only for an empty list, the same rule append_unique follows.
    if (!link && was_empty)
        printf("failed to allocate List\n");
    return link;
}

int list_insert_item(listitem **list, void *existing, void *item)
{
    int position = 0;
    // at points to the pointer that leads to the current link: first *list, then a next field.
    // Inserting before the head and before a later link is therefore the same assignment.
    for (listitem **at = list; *at; at = &(*at)->next, position++) {
        if ((*at)->data != existing)
            continue;
        // The new link takes the found link as its next, so the found item moves back one place.
        listitem *link = new_link(item, *at);
        if (!link)
            return 0;
        // Only the first link holding existing gets the new item; later links holding it are not
        // visited.
        cache_note_change(*list, position);
        *at = link;
        return 1;
    }
    return 0;
}

listitem *list_insert_item_after(listitem **list, listitem *link, void *item)
{
    // link must be non-NULL; the list head serves only for the cache check.
    listitem *added = new_link(item, link->next);
    if (!added)
        return nullptr;
    // The link's position is unknown without a walk, so 0 forces any cache for this list to drop.
    cache_note_change(*list, 0);
    link->next = added;
    return added;
}

int list_insert_item_at(listitem **list, int position, void *item)
{
    if (position < 0)
        return 0;
    if (position == 0)
        return list_add_item_head(list, item) ? 1 : 0;
    // This seeks the link before the target. On a three-link list, position 3 seeks index 2, the
    // tail, so the item is appended. Position 4 seeks index 3, gets NULL and returns 0.
    listitem *before = list_seekto(*list, position - 1);
    if (!before)
        return 0;
    listitem *link = new_link(item, before->next);
    if (!link)
        return 0;
    cache_note_change(*list, position);
    before->next = link;
    return 1;
}

void list_free(listitem **list)
{
    // *list is set to NULL at the end so the caller's head does not point into freed links.
    if (!list)
        return;
    listitem *link = *list;
    while (link) {
        // next is read before the link is freed, since the freed link must not be read afterwards.
        listitem *next = link->next;
        free_link(link);
        link = next;
    }
    *list = nullptr;
}

void list_free_all(listitem **list)
{
    if (!list)
        return;
    listitem *link = *list;
    while (link) {
        listitem *next = link->next;
        // Each item goes to myfree, so every item must come from myalloc and appear only once in
        // the list.
        myfree(link->data);
        free_link(link);
        link = next;
    }
    *list = nullptr;
}

int list_remove_item(listitem **list, void *item)
{
    int position = 0;
    // at walks the pointers to each link, as in list_insert_item, so removing the head needs no
    // special case.
    for (listitem **at = list; *at; at = &(*at)->next, position++) {
        listitem *link = *at;
        if (link->data == item) {
            // The cache is dropped before free_link, whose own check then finds no cache.
            cache_note_change(*list, position);
            *at = link->next;
            free_link(link);
            return 1;
        }
        if ((uintptr_t)link->next == 1) {
            printf("next is 1! in list_remove_item %lx %lx\n", address_of(list), address_of(item));
            return 0;
        }
    }
    return 0;
}

int list_remove_item_at(listitem **list, int position)
{
    if (position < 0)
        return 0;
    listitem **at = list;
    // The walk stops early at the end of the list; *at is then NULL and nothing is removed.
    for (int i = 0; *at && i < position; i++)
        at = &(*at)->next;
    if (!*at)
        return 0;
    listitem *link = *at;
    cache_note_change(*list, position);
    *at = link->next;
    free_link(link);
    return 1;
}

int list_replace_item(listitem *list, void *old_item, void *new_item)
{
    for (; list; list = list->next) {
        if (list->data == old_item) {
            // Only the item pointer changes and no link moves, so the position cache stays valid.
            list->data = new_item;
            return 1;
        }
    }
    return 0;
}

int list_replace_item_all(listitem *list, void *old_item, void *new_item)
{
    int replaced = 0;
    for (; list; list = list->next) {
        if (list->data == old_item) {
            list->data = new_item;
            // Unlike list_replace_item, the walk continues, so every occurrence is replaced. The
            // result is 1 when any was.
            replaced = 1;
        }
    }
    return replaced;
}

int list_index(listitem *list, void *item)
{
    // This gives the 0-based position of the first occurrence, or -1 when the item is absent.
    for (int position = 0; list; list = list->next, position++)
        if (list->data == item)
            return position;
    return -1;
}

int list_index_string(listitem *list, const char *text)
{
    if (!text)
        return -1;
    for (int position = 0; list; list = list->next, position++) {
        const char *item = static_cast<const char *>(list->data);
        // Contents are compared, not pointers, so every item must be a NUL-terminated string or
        // NULL. NULL items are skipped.
        if (item && strcmp(item, text) == 0)
            return position;
    }
    return -1;
}

void *list_get_item(listitem *list, int position)
{
    listitem *link = list_seekto(list, position);
    // NULL means either that position is out of range or that the item stored there is NULL.
    return link ? link->data : nullptr;
}

listitem *list_seekto(listitem *list, int position)
{
    if (position < 0)
        return nullptr;
    // This walks position links and stops early at the end. A three-link list with position 5
    // reaches NULL after 3 steps and returns NULL.
    for (; list && position > 0; position--)
        list = list->next;
    return list;
}

void list_prepare_fast(listitem *list, int length)
{
    // The old cache goes first, so a short list or NULL leaves no cache at all.
    cache_clear();
    if (length <= 15 || !list)
        return;
    // Length 40 gives positions 10, 20 and 30; length 17 gives 4, 8 and 12.
    int quarter = length / 4;
    int half = length / 2;
    cache.head = list;
    cache.position[0] = quarter;
    cache.position[1] = half;
    cache.position[2] = quarter + half;
    listitem *link = list;
    int at = 0;
    // Each seek continues from the previous cached link, so preparing walks about three quarters
    // of the list once. Once a seek runs off the end, link stays NULL and the remaining entries
    // are NULL too.
    for (int i = 0; i < 3; i++) {
        if (link) {
            link = list_seekto(link, cache.position[i] - at);
            at = cache.position[i];
        }
        cache.link[i] = link;
    }
}

void *list_get_item_fast(listitem *list, int position)
{
    if (position < 0)
        return nullptr;
    listitem *start = list;
    int at = 0;
    if (cache.head && list == cache.head) {
        // The highest cached position is tried first. With 10, 20 and 30, position 25 starts at
        // the link at 20 and walks 5 links.
        for (int i = 2; i >= 0; i--) {
            if (position >= cache.position[i]) {
                start = cache.link[i];
                at = cache.position[i];
                break;
            }
        }
    }
    // Without a usable cache, start is the head and at is 0, so this is a plain walk. A NULL
    // cached link yields NULL.
    return list_get_item(start, position - at);
}

listitem *list_end(listitem *list)
{
    if (!list)
        return nullptr;
    while (list->next)
        list = list->next;
    return list;
}

void *list_last_item(listitem *list)
{
    listitem *tail = list_end(list);
    return tail ? tail->data : nullptr;
}

void **list_create_array(listitem *list, int count)
{
    // Counts whose byte size would not fit the int that myalloc takes are refused. A count of 0
    // still asks myalloc for 0 bytes.
    if (count < 0 || static_cast<size_t>(count) > INT_MAX / sizeof(void *))
        return nullptr;
    void **array = static_cast<void **>(myalloc(count * static_cast<int>(sizeof(void *))));
    if (!array)
        return nullptr;
    // A count other than the length copies what fits and leaves the rest NULL.
    for (int i = 0; i < count; i++) {
        array[i] = list ? list->data : nullptr;
        if (list)
            list = list->next;
    }
    return array;
}

listitem *list_clone(listitem *list)
{
    listitem *copy = nullptr;
    listitem *tail = nullptr;
    for (; list; list = list->next) {
        // Links are added at a kept tail, so the copy keeps the order in O(n).
        listitem *link = new_link(list->data, nullptr);
        if (!link) {
            // The items are shared with the source, so only the partial copy's links are freed.
            list_free(&copy);
            return nullptr;
        }
        if (tail)
            tail->next = link;
        else
            copy = link;
        tail = link;
    }
    return copy;
}

listitem *list_clone_reverse(listitem *list)
{
    listitem *copy = nullptr;
    for (; list; list = list->next) {
        // Adding each item at the head reverses the order: a, b, c gives c, b, a.
        if (!list_add_item_head(&copy, list->data)) {
            list_free(&copy);
            return nullptr;
        }
    }
    return copy;
}

listitem *list_clone_all(listitem *list, int item_size)
{
    listitem *copy = nullptr;
    listitem *tail = nullptr;
    for (; list; list = list->next) {
        // item_size bytes are copied from each item, so every item must be at least that large.
        void *item = myalloc(item_size);
        listitem *link = item ? new_link(item, nullptr) : nullptr;
        if (!link) {
            myfree(item);
            // The items copied so far belong to the copy, so they are freed with its links; the
            // source items stay.
            list_free_all(&copy);
            return nullptr;
        }
        memcpy(item, list->data, static_cast<size_t>(item_size));
        if (tail)
            tail->next = link;
        else
            copy = link;
        tail = link;
    }
    return copy;
}

listitem *list_reverse(listitem **list)
{
    // A link that cannot be had is no failure here (see below): the word
    // running learns of it from the count of failures, not by an unwinding
    // that would leave the list in two pieces.
    OutOfMemoryThrows answers_null(false);
    listitem *reversed = nullptr;
    listitem *link = *list;
    while (link) {
        listitem *next = link->next;
        // Each old link is replaced by a new one pushed onto the front of reversed, which reverses
        // the order.
        listitem *fresh = new_link(link->data, reversed);
        if (!fresh) {
            // Out of memory: reverse the rest by relinking, so nothing is lost.
            while (link) {
                next = link->next;
                link->next = reversed;
                reversed = link;
                link = next;
            }
            break;
        }
        // The old link is freed only after its replacement exists, so an allocation failure loses
        // no item and leaves the rest of the list whole.
        free_link(link);
        reversed = fresh;
        link = next;
    }
    *list = reversed;
    return reversed;
}

listitem *list_append_list(listitem **list, listitem *second)
{
    // second's links become part of *list, so freeing *list frees them too.
    listitem *tail = list_end(*list);
    if (!tail) {
        *list = second;
        return *list;
    }
    // An empty second changes nothing, so the cache is kept.
    if (second)
        cache_note_append(*list);
    tail->next = second;
    return *list;
}

listitem *list_append_list_fast(listitem **list, listitem *tail, listitem *second)
{
    if (!*list || !tail)
        return list_append_list(list, second);
    // The walk goes from tail to the real end, so a tail that is no longer last still works; only
    // the walk's length depends on how far behind it is.
    while (tail->next)
        tail = tail->next;
    if (second)
        cache_note_append(*list);
    tail->next = second;
    return *list;
}

listitem *list_prepend_list(listitem **list, listitem *second)
{
    if (!second)
        return *list;
    // Every old position shifts by second's length, so any cache for the old head is dropped.
    cache_note_change(*list, 0);
    list_end(second)->next = *list;
    *list = second;
    return *list;
}

listitem *list_append_list_unique(listitem **list, listitem *second)
{
    return append_unique(list, second, true);
}

listitem *list_merge(listitem **list, listitem *second)
{
    return append_unique(list, second, false);
}

listitem *list_union(listitem *first, listitem *second)
{
    listitem *result = nullptr;
    listitem *tail = nullptr;
    for (; first; first = first->next) {
        // An item of first is kept when second holds it and it is not in the result yet, so
        // duplicates in first appear once. Each test walks a list, which makes this quadratic.
        if (!holds(second, first->data) || holds(result, first->data))
            continue;
        listitem *link = new_link(first->data, nullptr);
        if (!link) {
            if (!result)
                printf("failed to allocate List\n");
            // A failure frees the partial result and returns NULL, unlike append_unique, which
            // skips only the failed item.
            list_free(&result);
            return nullptr;
        }
        if (tail)
            tail->next = link;
        else
            result = link;
        tail = link;
    }
    return result;
}

void list_sort(listitem *list, int (*compare)(void *, void *))
{
    // A merge sort of the items, put back into the same links: the links
    // stay where they are, and items of equal keys keep their order. Only
    // "greater than 0" is asked of the comparison: b goes before a when
    // compare(a, b) > 0.
    std::vector<void *> items;
    for (listitem *link = list; link; link = link->next)
        items.push_back(link->data);
    // std::stable_sort needs the comparison to be a strict weak order over the items.
    std::stable_sort(items.begin(), items.end(),
                     [compare](void *a, void *b) { return compare(b, a) > 0; });
    size_t next = 0;
    for (listitem *link = list; link; link = link->next)
        link->data = items[next++];
}

int list_check_for_duplicates(listitem *list)
{
    printf("checking list %lx for duplicates\n", address_of(list));
    int found = 0;
    for (listitem *link = list; link; link = link->next) {
        // Each pair is checked once, in O(n*n). Every duplicate pair is printed, so an item held
        // three times gives three lines.
        for (listitem *later = link->next; later; later = later->next) {
            if (later->data == link->data) {
                printf("duplicate item in list %lx %lx   %lx %lx\n", address_of(link),
                       address_of(later), address_of(link->data), address_of(later->data));
                found = 1;
            }
        }
    }
    return found;
}

void list_print(listitem *list)
{
    for (; list; list = list->next)
        printf("%lx data = %lx\n", address_of(list), address_of(list->data));
}

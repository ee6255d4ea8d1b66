// Tests of the listitem container and its position cache.
#include "model/alloc.h"
#include "model/list.h"
#include "model/vorl_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Items are compared by identity only, so small numbers stand in for them.
void *item(int n)
{
    return reinterpret_cast<void *>(static_cast<uintptr_t>(n));
}

int number(const void *p)
{
    return static_cast<int>(reinterpret_cast<uintptr_t>(p));
}

listitem *make(const std::vector<int> &numbers)
{
    listitem *list = nullptr;
    for (int n : numbers)
        list_add_item(&list, item(n));
    return list;
}

std::vector<int> numbers(const listitem *list)
{
    std::vector<int> result;
    for (; list; list = list->next)
        result.push_back(number(list->data));
    return result;
}

std::vector<const listitem *> links(const listitem *list)
{
    std::vector<const listitem *> result;
    for (; list; list = list->next)
        result.push_back(list);
    return result;
}

int ascending(void *a, void *b)
{
    return number(a) - number(b);
}

// One row: an operation run on a list built from `before`; its result and
// the list it leaves. Operations that make a new list leave that one.
struct ListCase {
    const char *name;
    std::vector<int> before;
    int (*run)(listitem **list);
    int result;
    std::vector<int> after;
};

// clang-format off
const ListCase kListCases[] = {
    // Positions 0, length and length + 1.
    {"GetItemFirst", {1, 2, 3}, [](listitem **l) { return number(list_get_item(*l, 0)); }, 1,
     {1, 2, 3}},
    {"GetItemLast", {1, 2, 3}, [](listitem **l) { return number(list_get_item(*l, 2)); }, 3,
     {1, 2, 3}},
    {"GetItemAtLength", {1, 2, 3}, [](listitem **l) { return number(list_get_item(*l, 3)); }, 0,
     {1, 2, 3}},
    {"GetItemNegative", {1, 2, 3}, [](listitem **l) { return number(list_get_item(*l, -1)); },
     0, {1, 2, 3}},
    {"GetItemEmpty", {}, [](listitem **l) { return number(list_get_item(*l, 0)); }, 0, {}},
    {"SeektoAtLength", {1, 2, 3}, [](listitem **l) { return list_seekto(*l, 3) ? 1 : 0; }, 0,
     {1, 2, 3}},
    {"SeektoEmpty", {}, [](listitem **l) { return list_seekto(*l, 0) ? 1 : 0; }, 0, {}},
    {"InsertAtHead", {1, 2, 3}, [](listitem **l) { return list_insert_item_at(l, 0, item(9)); },
     1, {9, 1, 2, 3}},
    {"InsertAtLengthAppends", {1, 2, 3},
     [](listitem **l) { return list_insert_item_at(l, 3, item(9)); }, 1, {1, 2, 3, 9}},
    {"InsertPastLengthRefused", {1, 2, 3},
     [](listitem **l) { return list_insert_item_at(l, 4, item(9)); }, 0, {1, 2, 3}},
    {"InsertAtNegativeRefused", {1, 2, 3},
     [](listitem **l) { return list_insert_item_at(l, -1, item(9)); }, 0, {1, 2, 3}},
    {"InsertAtEmptyHead", {}, [](listitem **l) { return list_insert_item_at(l, 0, item(9)); }, 1,
     {9}},
    {"InsertAtEmptyOneRefused", {},
     [](listitem **l) { return list_insert_item_at(l, 1, item(9)); }, 0, {}},
    {"RemoveAtHead", {1, 2, 3}, [](listitem **l) { return list_remove_item_at(l, 0); }, 1,
     {2, 3}},
    {"RemoveAtLast", {1, 2, 3}, [](listitem **l) { return list_remove_item_at(l, 2); }, 1,
     {1, 2}},
    {"RemoveAtLengthRefused", {1, 2, 3}, [](listitem **l) { return list_remove_item_at(l, 3); },
     0, {1, 2, 3}},
    {"RemoveAtNegativeRefused", {1, 2, 3},
     [](listitem **l) { return list_remove_item_at(l, -1); }, 0, {1, 2, 3}},
    {"RemoveAtEmpty", {}, [](listitem **l) { return list_remove_item_at(l, 0); }, 0, {}},

    // Item-keyed operations.
    {"AddUniqueNew", {1, 2},
     [](listitem **l) { return number(list_add_item_unique(l, item(3))->data); }, 3, {1, 2, 3}},
    {"AddUniqueHeldGivesNull", {1, 2},
     [](listitem **l) { return list_add_item_unique(l, item(1)) ? 1 : 0; }, 0, {1, 2}},
    {"AddHeadEmpty", {}, [](listitem **l) { return number(list_add_item_head(l, item(4))->data); },
     4, {4}},
    {"InsertBeforeFirstHolder", {1, 2, 2},
     [](listitem **l) { return list_insert_item(l, item(2), item(9)); }, 1, {1, 9, 2, 2}},
    {"InsertBeforeHead", {1, 2}, [](listitem **l) { return list_insert_item(l, item(1), item(9)); },
     1, {9, 1, 2}},
    {"InsertBeforeMissing", {1, 2},
     [](listitem **l) { return list_insert_item(l, item(5), item(9)); }, 0, {1, 2}},
    {"InsertBeforeInEmpty", {}, [](listitem **l) { return list_insert_item(l, item(1), item(9)); },
     0, {}},
    {"RemoveItemFirstOfTwo", {2, 1, 2}, [](listitem **l) { return list_remove_item(l, item(2)); },
     1, {1, 2}},
    {"RemoveItemMissing", {1, 2}, [](listitem **l) { return list_remove_item(l, item(5)); }, 0,
     {1, 2}},
    {"RemoveItemEmpty", {}, [](listitem **l) { return list_remove_item(l, item(1)); }, 0, {}},
    {"ReplaceFirstOnly", {1, 2, 1},
     [](listitem **l) { return list_replace_item(*l, item(1), item(7)); }, 1, {7, 2, 1}},
    {"ReplaceAll", {1, 2, 1},
     [](listitem **l) { return list_replace_item_all(*l, item(1), item(7)); }, 1, {7, 2, 7}},
    {"ReplaceAllMissing", {1, 2},
     [](listitem **l) { return list_replace_item_all(*l, item(5), item(7)); }, 0, {1, 2}},
    {"IndexFirstHolder", {3, 1, 3}, [](listitem **l) { return list_index(*l, item(3)); }, 0,
     {3, 1, 3}},
    {"IndexMissing", {3, 1}, [](listitem **l) { return list_index(*l, item(2)); }, -1, {3, 1}},
    {"IndexEmpty", {}, [](listitem **l) { return list_index(*l, item(2)); }, -1, {}},
    {"CountEmpty", {}, [](listitem **l) { return list_count(*l); }, 0, {}},
    {"LastItem", {1, 2, 3}, [](listitem **l) { return number(list_last_item(*l)); }, 3,
     {1, 2, 3}},
    {"LastItemEmpty", {}, [](listitem **l) { return list_end(*l) || list_last_item(*l) ? 1 : 0; },
     0, {}},

    // Whole-list operations.
    {"Reverse", {1, 2, 3}, [](listitem **l) { return number(list_reverse(l)->data); }, 3,
     {3, 2, 1}},
    {"ReverseEmpty", {}, [](listitem **l) { return list_reverse(l) ? 1 : 0; }, 0, {}},
    {"CloneReverse", {1, 2, 3},
     [](listitem **l) {
         listitem *copy = list_clone_reverse(*l);
         list_free(l);
         *l = copy;
         return 0;
     },
     0, {3, 2, 1}},
    {"CloneEmptyIsNull", {}, [](listitem **l) { return list_clone(*l) ? 1 : 0; }, 0, {}},
    {"PrependList", {1, 2},
     [](listitem **l) { return number(list_prepend_list(l, make({3, 4}))->data); }, 3,
     {3, 4, 1, 2}},
    {"PrependListToEmpty", {},
     [](listitem **l) { return number(list_prepend_list(l, make({3, 4}))->data); }, 3, {3, 4}},
    {"PrependEmptyList", {1, 2},
     [](listitem **l) { return number(list_prepend_list(l, nullptr)->data); }, 1, {1, 2}},
    {"AppendListToEmpty", {},
     [](listitem **l) { return number(list_append_list(l, make({3}))->data); }, 3, {3}},
    {"AppendUniqueSkipsHeldAndRepeats", {1, 2},
     [](listitem **l) {
         listitem *second = make({2, 3, 3, 1, 4});
         list_append_list_unique(l, second);
         list_free(&second);
         return 0;
     },
     0, {1, 2, 3, 4}},
    {"AppendUniqueToEmpty", {},
     [](listitem **l) {
         listitem *second = make({5, 5, 6});
         list_append_list_unique(l, second);
         list_free(&second);
         return 0;
     },
     0, {5, 6}},
    {"MergeIsAppendUnique", {4, 1},
     [](listitem **l) {
         listitem *second = make({1, 2, 4, 2});
         list_merge(l, second);
         list_free(&second);
         return 0;
     },
     0, {4, 1, 2}},
    // Despite its name, list_union keeps the items of the first list that
    // the second also holds: an intersection in the first list's order.
    {"UnionIsIntersection", {5, 1, 2, 1, 3},
     [](listitem **l) {
         listitem *second = make({3, 1, 9});
         listitem *result = list_union(*l, second);
         list_free(&second);
         list_free(l);
         *l = result;
         return 0;
     },
     0, {1, 3}},
    {"UnionDisjointIsNull", {1, 2},
     [](listitem **l) {
         listitem *second = make({3});
         listitem *result = list_union(*l, second);
         list_free(&second);
         return result ? 1 : 0;
     },
     0, {1, 2}},
    {"UnionWithEmpty", {1, 2}, [](listitem **l) { return list_union(*l, nullptr) ? 1 : 0; }, 0,
     {1, 2}},
};
// clang-format on

TEST(List, OperationsTable)
{
    for (const ListCase &c : kListCases) {
        SCOPED_TRACE(c.name);
        listitem *list = make(c.before);
        EXPECT_EQ(c.run(&list), c.result);
        EXPECT_EQ(numbers(list), c.after);
        list_free(&list);
    }
}

TEST(List, OperationsFreeWhatTheyAllocate)
{
    // Every row is run again, counting blocks: each leaves none behind.
    for (const ListCase &c : kListCases) {
        SCOPED_TRACE(c.name);
        int blocks = get_total_blocks();
        listitem *list = make(c.before);
        c.run(&list);
        list_free(&list);
        EXPECT_EQ(get_total_blocks(), blocks);
    }
}

TEST(List, SortSwapsItemsAndKeepsLinks)
{
    listitem *list = make({4, 1, 3, 1, 2});
    std::vector<const listitem *> before = links(list);
    list_sort(list, ascending);
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 1, 2, 3, 4}));
    EXPECT_EQ(links(list), before);

    // The comparison is called as (earlier, later): a reversed one sorts
    // descending.
    list_sort(list, [](void *a, void *b) { return number(b) - number(a); });
    EXPECT_EQ(numbers(list), (std::vector<int>{4, 3, 2, 1, 1}));
    list_free(&list);
}

// Items with equal keys keep their order; the keys here are the tens.
TEST(List, SortIsStable)
{
    auto by_tens = [](void *a, void *b) { return number(a) / 10 - number(b) / 10; };
    // A later item of a smaller key used to be swapped with the first of two
    // equal ones, putting them in reverse order.
    listitem *list = make({21, 22, 10});
    list_sort(list, by_tens);
    EXPECT_EQ(numbers(list), (std::vector<int>{10, 21, 22}));
    list_free(&list);

    // Long runs of equal keys, as selection order numbers have after a
    // deselect: every run stays in list order.
    std::vector<int> input, expected;
    for (int i = 0; i < 300; i++)
        input.push_back((2 - i % 3) * 1000 + i);
    for (int key = 0; key < 3; key++)
        for (int n : input)
            if (n / 1000 == key)
                expected.push_back(n);
    list = make(input);
    list_sort(list, [](void *a, void *b) { return number(a) / 1000 - number(b) / 1000; });
    EXPECT_EQ(numbers(list), expected);
    list_free(&list);
}

// A comparison that answers only 1 or 0 (greater or not) sorts as well.
TEST(List, SortNeedsOnlyGreaterThan)
{
    listitem *list = make({5, 3, 9, 1, 7});
    list_sort(list, [](void *a, void *b) { return number(a) > number(b) ? 1 : 0; });
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 3, 5, 7, 9}));
    list_free(&list);
}

TEST(List, AppendListMovesLinks)
{
    listitem *list = make({1, 2});
    listitem *second = make({3, 4});
    std::vector<const listitem *> moved = links(second);
    int blocks = get_total_blocks();
    EXPECT_EQ(list_append_list(&list, second), list);
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(list->next->next, second);
    EXPECT_EQ(list->next->next->next, moved[1]);
    EXPECT_EQ(get_total_blocks(), blocks); // nothing copied
    // The second list's links now belong to the first: only one is freed.
    list_free(&list);
    EXPECT_EQ(get_total_blocks(), blocks - 4);
}

TEST(List, AddItemFastTailCases)
{
    listitem *list = nullptr;
    listitem *tail = list_add_item_fast(&list, nullptr, item(1));
    EXPECT_EQ(list, tail);
    tail = list_add_item_fast(&list, tail, item(2));
    tail = list_add_item_fast(&list, tail, item(3));
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(tail, list_end(list));

    // Without a tail the real tail is found.
    list_add_item_fast(&list, nullptr, item(4));
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 2, 3, 4}));

    // A stale tail inserts behind it and cuts nothing off.
    list_add_item_fast(&list, list, item(9));
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 9, 2, 3, 4}));
    list_free(&list);
    EXPECT_EQ(list, nullptr);
    list_free(nullptr);
}

TEST(List, IndexStringComparesText)
{
    char first[] = "cube";
    char second[] = "sphere";
    char probe[] = "sphere";
    listitem *list = nullptr;
    list_add_item(&list, nullptr);
    list_add_item(&list, first);
    list_add_item(&list, second);
    EXPECT_EQ(list_index_string(list, probe), 2);
    EXPECT_EQ(list_index(list, probe), -1);
    EXPECT_EQ(list_index_string(list, "cone"), -1);
    EXPECT_EQ(list_index_string(nullptr, "cube"), -1);
    list_free(&list);
}

TEST(List, CreateArrayCopiesWhatFits)
{
    listitem *list = make({1, 2, 3});
    struct {
        int count;
        std::vector<int> expected;
    } const cases[] = {{3, {1, 2, 3}}, {5, {1, 2, 3, 0, 0}}, {2, {1, 2}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        void **array = list_create_array(list, c.count);
        ASSERT_NE(array, nullptr);
        std::vector<int> got;
        for (int i = 0; i < c.count; i++)
            got.push_back(number(array[i]));
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(myfree(array), 1);
    }
    EXPECT_EQ(list_create_array(list, -1), nullptr);
    list_free(&list);
}

TEST(List, CloneAllCopiesItems)
{
    int values[] = {10, 20, 30};
    listitem *list = nullptr;
    for (int &v : values)
        list_add_item(&list, &v);
    listitem *copy = list_clone_all(list, sizeof(int));
    ASSERT_EQ(list_count(copy), 3);
    int i = 0;
    for (listitem *link = copy; link; link = link->next, i++) {
        EXPECT_NE(link->data, &values[i]);
        EXPECT_EQ(*static_cast<int *>(link->data), values[i]);
    }
    EXPECT_EQ(list_clone_all(nullptr, sizeof(int)), nullptr);

    int blocks = get_total_blocks();
    list_free_all(&copy); // items and links
    EXPECT_EQ(get_total_blocks(), blocks - 6);
    EXPECT_EQ(copy, nullptr);
    list_free_all(nullptr);

    listitem *clone = list_clone(list);
    EXPECT_EQ(numbers(clone), numbers(list));
    EXPECT_NE(clone, list);
    list_free(&clone);
    list_free(&list);
}

TEST(List, DiagnosticLines)
{
    listitem *list = make({7, 8, 7});
    listitem *second = list->next;
    listitem *third = second->next;

    testing::internal::CaptureStdout();
    list_print(list);
    char expected[512];
    snprintf(expected, sizeof expected, "%lx data = %lx\n%lx data = %lx\n%lx data = %lx\n",
             address_of(list), 7ul, address_of(second), 8ul, address_of(third), 7ul);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    testing::internal::CaptureStdout();
    EXPECT_EQ(list_check_for_duplicates(list), 1);
    snprintf(expected, sizeof expected,
             "checking list %lx for duplicates\nduplicate item in list %lx %lx   %lx %lx\n",
             address_of(list), address_of(list), address_of(third), 7ul, 7ul);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

    list_remove_item(&list, item(8));
    list_remove_item(&list, item(7));
    testing::internal::CaptureStdout();
    EXPECT_EQ(list_check_for_duplicates(list), 0);
    testing::internal::GetCapturedStdout();

    // A link whose next is 1 ends the walk instead of following it.
    listitem *end = list_end(list);
    end->next = reinterpret_cast<listitem *>(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(list_remove_item(&list, item(5)), 0);
    snprintf(expected, sizeof expected, "next is 1! in list_remove_item %lx %lx\n",
             address_of(&list), 5ul);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    end->next = nullptr;
    list_free(&list);
}

// --- position cache -------------------------------------------------------

std::vector<int> range(int length)
{
    std::vector<int> result;
    for (int i = 1; i <= length; i++)
        result.push_back(i);
    return result;
}

// Unlinks the links holding the given items by hand, as no list operation
// would, so the cache is not told: walks that start at a cached link still
// count from its prepared position, which shows where each walk starts.
std::vector<listitem *> splice_out(listitem *list, const std::vector<int> &items)
{
    std::vector<listitem *> removed;
    for (int n : items) {
        listitem *before = list;
        while (number(before->next->data) != n)
            before = before->next;
        removed.push_back(before->next);
        before->next = before->next->next;
    }
    return removed;
}

void free_links(const std::vector<listitem *> &removed)
{
    for (listitem *link : removed) {
        link->next = nullptr;
        listitem *single = link;
        list_free(&single);
    }
}

TEST(ListCache, SixteenCachesQuarterHalfThreeQuarters)
{
    listitem *list = make(range(16)); // item n at position n - 1
    list_prepare_fast(list, 16);
    // One link gone in front of each cached link (positions 4, 8 and 12):
    // the list is now 1 3 4 5 6 8 9 10 12 13 14 15 16.
    std::vector<listitem *> removed = splice_out(list, {2, 7, 11});
    static const int kExpected[17] = {1, 3, 4, 5, 5, 6, 8, 9, 9, 10, 12, 13, 13, 14, 15, 16, 0};
    for (int p = 0; p <= 16; p++) {
        SCOPED_TRACE(p);
        EXPECT_EQ(number(list_get_item_fast(list, p)), kExpected[p]);
    }
    EXPECT_EQ(list_get_item_fast(list, -1), nullptr);
    free_links(removed);
    list_free(&list);
}

TEST(ListCache, FifteenClearsTheCache)
{
    listitem *sixteen = make(range(16));
    list_prepare_fast(sixteen, 16);
    listitem *list = make(range(15));
    list_prepare_fast(list, 15);
    std::vector<listitem *> removed = splice_out(sixteen, {2, 7, 11});
    std::vector<listitem *> removed15 = splice_out(list, {2, 7, 11});
    // Neither list is cached now: every lookup walks from the head.
    for (int p = 0; p <= 15; p++) {
        SCOPED_TRACE(p);
        EXPECT_EQ(list_get_item_fast(sixteen, p), list_get_item(sixteen, p));
        EXPECT_EQ(list_get_item_fast(list, p), list_get_item(list, p));
    }
    free_links(removed);
    free_links(removed15);
    list_free(&sixteen);
    list_free(&list);
}

// Lookups after the prepared list changed without being prepared again:
// they must give what list_get_item gives and never follow a freed link
// (which the sanitizer build reports).
struct CacheChange {
    const char *name;
    void (*change)(listitem **list);
};

const CacheChange kCacheChanges[] = {
    {"RemoveBeforeQuarter", [](listitem **l) { list_remove_item_at(l, 3); }},
    {"RemoveCachedLink", [](listitem **l) { list_remove_item(l, item(11)); }},
    // After list_append_list another list owns the links; freeing a cached
    // link through it must drop the cache as well.
    {"RemoveCachedLinkThroughOwner",
     [](listitem **l) {
         listitem *owner = make({0});
         list_append_list(&owner, *l);
         list_remove_item(&owner, item(6));
         list_remove_item_at(&owner, 0);
     }},
    {"RemoveHead", [](listitem **l) { list_remove_item_at(l, 0); }},
    {"InsertAtThreeQuarters", [](listitem **l) { list_insert_item_at(l, 12, item(99)); }},
    {"InsertBeforeItem", [](listitem **l) { list_insert_item(l, item(3), item(99)); }},
    {"AddHead", [](listitem **l) { list_add_item_head(l, item(99)); }},
    {"StaleTail", [](listitem **l) { list_add_item_fast(l, *l, item(99)); }},
    {"Reverse", [](listitem **l) { list_reverse(l); }},
    {"FreeAndRebuild",
     [](listitem **l) {
         // The new links are likely to reuse the freed addresses.
         list_free(l);
         *l = make(range(20));
         list_reverse(l);
     }},
    {"PrependList",
     [](listitem **l) {
         list_prepend_list(l, make({97, 98}));
     }},
    {"AppendAfterPrepareForMore",
     [](listitem **l) {
         // Prepared for 32 links while 20 exist: the later ones are empty.
         list_prepare_fast(*l, 32);
         for (int n = 21; n <= 30; n++)
             list_add_item(l, item(n));
     }},
    {"AppendListAfterPrepareForMore",
     [](listitem **l) {
         list_prepare_fast(*l, 32);
         list_append_list(l, make(range(10)));
     }},
    // The protocol's own case: appending keeps a full cache valid.
    {"Append", [](listitem **l) { list_add_item(l, item(99)); }},
    {"Sort",
     [](listitem **l) { list_sort(*l, [](void *a, void *b) { return number(b) - number(a); }); }},
};

TEST(ListCache, LookupsAfterTheListChanged)
{
    for (const CacheChange &c : kCacheChanges) {
        SCOPED_TRACE(c.name);
        listitem *list = make(range(20)); // cached positions 5, 10 and 15
        list_prepare_fast(list, 20);
        c.change(&list);
        int length = list_count(list);
        for (int p = 0; p <= length; p++) {
            SCOPED_TRACE(p);
            EXPECT_EQ(list_get_item_fast(list, p), list_get_item(list, p));
        }
        list_free(&list);
    }
}

// --- VorlArray --------------------------------------------------------------

TEST(VorlArray, AppendDoublesFullStorage)
{
    VorlArray<int> array;
    array.append(1); // no storage yet: room for 2
    EXPECT_EQ(array.capacity, 2);
    array.append(2);
    array.append(3);
    EXPECT_EQ(array.capacity, 4);
    EXPECT_EQ(array.count, 3);

    VorlArray<int> sized;
    sized.reserve_exact(4); // the per-vertex arrays start at 4
    for (int i = 0; i < 5; i++)
        sized.append(i * 10);
    EXPECT_EQ(sized.capacity, 8);
    EXPECT_EQ(sized.count, 5);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(sized.items[i], i * 10);

    // Storage of capacity 0 still grows to 2 instead of writing past it.
    VorlArray<int> empty;
    empty.reserve_exact(0);
    empty.append(7);
    EXPECT_EQ(empty.capacity, 2);
    EXPECT_EQ(empty.items[0], 7);

    array.release();
    sized.release();
    empty.release();
    EXPECT_EQ(array.items, nullptr);
    EXPECT_EQ(array.count, 0);
}

} // namespace

// Tests of the weight lists a store lends to vertices.
#include "model/vertex.h"
#include "model/weight_store.h"

#include <gtest/gtest.h>

namespace
{

// A lent list reads as the items given; the store keeps the storage, so the
// vertex's release frees nothing (a sanitizer build catches a bad free), and
// the first append copies the items out, leaving the lent ones as they were.
TEST(WeightStore, LentListsAreCopiedOutOnAppendAndNeverFreedByTheVertex)
{
    WeightStore store;
    Vertex *a = new_vertex(), *b = new_vertex();
    const vertex_weight_t given[] = {{a, 0.25f}, {b, 0.75f}, {a, 0.5f}};

    VorlArray<vertex_weight_t> lent, second, none;
    store.lend(lent, given, 3);
    store.lend(second, given, 2);
    store.lend(none, given, 0);
    ASSERT_EQ(lent.count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lent.items[i].vertex, given[i].vertex);
        EXPECT_EQ(lent.items[i].weight, given[i].weight);
    }
    EXPECT_EQ(second.items, lent.items + 3) << "lists follow each other in one block";
    EXPECT_EQ(none.items, nullptr);
    EXPECT_EQ(none.capacity, 0);

    const vertex_weight_t *kept = lent.items;
    lent.append({b, 1.0f});
    ASSERT_EQ(lent.count, 4);
    EXPECT_NE(lent.items, kept);
    EXPECT_GE(lent.capacity, 4);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(lent.items[i].weight, given[i].weight);
    EXPECT_EQ(lent.items[3].vertex, b);
    EXPECT_EQ(second.items[0].weight, 0.25f) << "the store's lists stay";

    lent.release();
    second.release();
    none.release();
    EXPECT_EQ(second.items, nullptr);
    vertex_free(a);
    vertex_free(b);
}

} // namespace

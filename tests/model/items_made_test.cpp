// items_made_test.cpp: what is being made while memory runs out is freed, not lost.
#include "model/alloc.h"
#include "model/items_made.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

std::vector<int> freed;

void free_number(int *number)
{
    freed.push_back(*number);
    delete number;
}

using Numbers = ItemsMade<int, free_number>;

TEST(ItemsMadeTest, FreesExactlyTheItemsNotHanded)
{
    struct Case {
        int handed_before_going; // -1: all of them
        std::vector<int> freed;
    };
    const Case cases[] = {
        {0, {1, 2, 3}},
        {2, {3}},
        {-1, {}},
    };
    for (const Case &c : cases) {
        freed.clear();
        std::vector<int> handed;
        {
            Numbers made;
            for (int n = 1; n <= 3; n++)
                made.add(new int(n));
            int left = c.handed_before_going;
            try {
                made.hand_each([&](int *number) {
                    if (left-- == 0)
                        throw std::bad_alloc();
                    handed.push_back(*number);
                    delete number; // now the owner's
                });
            } catch (const std::bad_alloc &) {
            }
            EXPECT_EQ(list_count(made.list()), 3);
        }
        EXPECT_EQ(freed, c.freed) << "handed before going: " << c.handed_before_going;
        for (int number : handed)
            EXPECT_EQ(std::count(freed.begin(), freed.end(), number), 0);
        freed.clear();
    }
}

// Fails the allocation after the next `left` ones.
int allocations_left = 0;
bool countdown_fails()
{
    return allocations_left-- == 0;
}

// A corner made, whose link then finds no memory, is freed by the
// unwinding (the sanitizer build sees a leak otherwise) and leaves the
// surface as it was.
TEST(CornerMadeTest, ACornerWhoseLinkFindsNoMemoryLeavesTheSurfaceAsItWas)
{
    Surface *surface = new_surface();
    Vertex *vertex = new_vertex_set(1, 2, 3);
    ASSERT_TRUE(surface && vertex);
    bool threw = false;
    {
        OutOfMemoryThrows throws;
        allocations_left = 1; // the corner, then its link fails
        allocation_should_fail = countdown_fails;
        try {
            surface_add_vertex(surface, vertex, 0, 0);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        allocation_should_fail = nullptr;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(surface->corner_count, 0);
    EXPECT_EQ(surface->corners, nullptr);
    surface_free(surface);
    vertex_free(vertex);
}

} // namespace

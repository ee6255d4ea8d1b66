// Tests of numbering vertices for a while in their index words.
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/vertex_places.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Numbers follow the list, then the order of asking, whatever the words
// held before (even another vertex's number); every word comes back but a
// forgotten one's.
TEST(VertexPlaces, NumbersInOrderAndGivesTheWordsBack)
{
    fixture::reset_scene();
    VorlObject *object = vorl_new_object();
    std::vector<Vertex *> listed;
    for (int i = 0; i < 3; i++) {
        point3_t p = {float(i), 0, 0};
        listed.push_back(object_add_new_vertex(object, &p));
    }
    VorlObject *elsewhere = vorl_new_object();
    point3_t p = {9, 9, 9};
    Vertex *outside = object_add_new_vertex(elsewhere, &p);
    Vertex *forgotten = object_add_new_vertex(elsewhere, &p);
    const std::vector<intptr_t> words = {1, 0, -5, 2, 2};
    const std::vector<Vertex *> all = {listed[0], listed[1], listed[2], outside, forgotten};
    for (size_t i = 0; i < all.size(); i++)
        all[i]->index = words[i];
    {
        VertexPlaces places(object);
        EXPECT_EQ(places.listed(), 3u);
        for (size_t i = 0; i < listed.size(); i++) {
            EXPECT_EQ(places.place(listed[i]), i);
            EXPECT_EQ(places.vertex(i), listed[i]);
        }
        EXPECT_EQ(places.place(outside), 3u);
        EXPECT_EQ(places.place(forgotten), 4u);
        EXPECT_EQ(places.place(outside), 3u);
        EXPECT_EQ(places.size(), 5u);
        places.forget(4);
    }
    for (size_t i = 0; i + 1 < all.size(); i++)
        EXPECT_EQ(all[i]->index, words[i]);
    EXPECT_EQ(forgotten->index, 4);
    object_free(object);
    object_free(elsewhere);
}

} // namespace

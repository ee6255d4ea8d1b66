// Tests of the hashed search for the vertex at a point.
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The index must give exactly the vertex the linear search gives.
TEST(VertexAtPoint, SharesAsTheListSearchDoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<point3_t> points = {
        {0, 0, 0}, {1, 2, 3}, {-0.0f, 0, 0}, {1, 2, 3}, {1, 2, 3.0000005f},
        {nan, 0, 0}, {nan, 0, 0}, {0, -0.0f, -0.0f}, {5, 5, 5}, {1, 2, 3.0000005f},
    };
    fixture::reset_scene();
    VorlObject *searched = vorl_new_object();
    VorlObject *hashed = vorl_new_object();
    // Both start with the same vertices, including a duplicate pair.
    for (VorlObject *object : {searched, hashed})
        for (point3_t p : {point3_t{5, 5, 5}, point3_t{7, 7, 7}, point3_t{5, 5, 5}})
            object_add_new_vertex_head(object, &p);

    VertexAtPoint index(hashed);
    for (point3_t p : points) {
        Vertex *by_search = object_add_new_vertex_reuse(searched, &p);
        Vertex *by_hash = index.reuse(hashed, p);
        ASSERT_TRUE(by_search && by_hash);
        EXPECT_EQ(list_index(searched->vertexlist, by_search),
                  list_index(hashed->vertexlist, by_hash));
    }
    EXPECT_EQ(list_count(searched->vertexlist), list_count(hashed->vertexlist));
    EXPECT_EQ(index.find({nan, 0, 0}), nullptr);
    EXPECT_NE(index.find({-0.0f, -0.0f, 0}), nullptr);
    object_delete(searched);
    object_delete(hashed);
}

} // namespace

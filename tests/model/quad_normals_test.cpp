// Tests of the centres and normals of four quads at once.
#include "model/corner_smoothing.h"
#include "model/quad_normals.h"
#include "support/concave_polygons.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

namespace {

struct Corner {
    point3_t position, shown;
};
using Quad = std::vector<Corner>;

bool same_bits(const point3_t &a, const point3_t &b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Each quad's centre and normal bit for bit as SurfaceNormalSum gives them,
// whichever lane it takes: a degenerate quad (zero normal), signed zeros, a
// quad shown apart from where it is, large and tiny coordinates.
TEST(QuadNormals, SameBitsAsTheSumOfOneSurface)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1, 1);
    auto point = [&](float scale) { return point3_t{scale * unit(random), scale * unit(random),
                                                    scale * unit(random)}; };
    std::vector<Quad> quads = {
        {{{0, 0, 0}, {0, 0, 0}}, {{1, 0, 0}, {1, 0, 0}}, {{2, 0, 0}, {2, 0, 0}},
         {{3, 0, 0}, {3, 0, 0}}},
        // In the plane x = -0: the sums start from +0, as the scalar ones.
        {{{-0.0f, 0, -0.0f}, {-0.0f, 0, -0.0f}}, {{-0.0f, -0.0f, 1}, {-0.0f, -0.0f, 1}},
         {{-0.0f, 1, 1}, {-0.0f, 1, 1}}, {{-0.0f, 1, -0.0f}, {-0.0f, 1, -0.0f}}},
    };
    // Concave quads whose triples turn wrong in some corner orders.
    for (const fixture::NamedPolygon &polygon : fixture::concave_ccw_polygons())
        if (polygon.corners.size() == 4) {
            Quad quad;
            for (const point3_t &p : polygon.corners)
                quad.push_back({p, p});
            quads.push_back(quad);
        }
    for (float scale : {1.0f, 1e-20f, 1e18f})
        for (int i = 0; i < 6; i++) {
            Quad quad;
            for (int k = 0; k < 4; k++) {
                const point3_t p = point(scale);
                const point3_t shown = i % 2 ? point(scale) : p;
                quad.push_back({p, shown});
            }
            quads.push_back(quad);
        }
    for (size_t first = 0; first < quads.size(); first += 4) {
        FourQuads four;
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                four.corner[j][k] = &quads[(first + j) % quads.size()][k].position;
        quad_normals_by_four(four);
        for (int j = 0; j < 4; j++) {
            const Quad &quad = quads[(first + j) % quads.size()];
            SurfaceNormalSum sum;
            for (const Corner &corner : quad)
                sum.add_corner(corner.position, corner.shown);
            point3_t centre, normal;
            sum.result(&centre, &normal);
            SCOPED_TRACE(testing::Message() << "quad " << (first + j) % quads.size());
            EXPECT_TRUE(same_bits(four.centre[j], centre));
            EXPECT_TRUE(same_bits(four.normal[j], normal));
        }
    }
}

// An arrowhead quad faces +z in every lane, whichever corner comes first.
TEST(QuadNormals, ArrowheadsFaceTheirTurningInEveryLane)
{
    std::vector<std::vector<point3_t>> arrowheads;
    for (const fixture::NamedPolygon &polygon : fixture::concave_ccw_polygons())
        if (polygon.corners.size() == 4)
            arrowheads.push_back(polygon.corners);
    ASSERT_EQ(arrowheads.size(), 4u);
    // Each corner given twice: as its position and as where it is shown.
    std::vector<std::array<point3_t, 2>> pairs;
    for (const std::vector<point3_t> &quad : arrowheads)
        for (const point3_t &p : quad)
            pairs.push_back({p, p});
    FourQuads four;
    for (int j = 0; j < 4; j++)
        for (int k = 0; k < 4; k++)
            four.corner[j][k] = &pairs[size_t(4 * j + k)][0];
    quad_normals_by_four(four);
    for (int j = 0; j < 4; j++) {
        SCOPED_TRACE(testing::Message() << "lane " << j);
        EXPECT_EQ(four.normal[j].x, 0);
        EXPECT_EQ(four.normal[j].y, 0);
        EXPECT_EQ(four.normal[j].z, 1);
    }
}

} // namespace

// boolean_classify_test.cpp: faces of a solid classified against another
// by their vertices or by a ray, and the wanted faces gathered into an
// object.
#include "modelling/surface_edit_cases.h"

#include "modelling/boolean_solid.h"
#include "model/edges.h"
#include "model/object_class.h"
#include "modelling/boolean.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using edit_case::surfaces_of;

// Projects a point (a, b) of the triangle (0,0) (1,0) (0,1) into a plane
// through the origin whose normal is the given axis.
struct Projection {
    const char *name;
    Point3d_t (*place)(double a, double b);
};
const Projection kProjections[] = {
    {"normal x", [](double a, double b) { return Point3d_t{0, a, b}; }},
    {"normal y", [](double a, double b) { return Point3d_t{b, 0, a}; }},
    {"normal z", [](double a, double b) { return Point3d_t{a, b, 0}; }},
};

TEST(BooleanClassify, HasPointInEachProjection)
{
    struct Probe {
        double a, b;
        int inside;
    };
    const Probe probes[] = {
        {0.25, 0.25, 1}, {0.5, 0.0, 1},  {0.5, 0.5, 1},   {0.0, 0.3, 1}, // inside, on edges
        {1.0, 1.0, 0},   {-0.5, 0.25, 0}, {0.25, 0.8, 0}, {0.3, -0.1, 0}, // outside
    };
    for (const Projection &projection : kProjections) {
        SCOPED_TRACE(projection.name);
        BVertex c1(projection.place(0, 0), BVERTEX_UNKNOWN);
        BVertex c2(projection.place(1, 0), BVERTEX_UNKNOWN);
        BVertex c3(projection.place(0, 1), BVERTEX_UNKNOWN);
        BFace face(&c1, &c2, &c3, nullptr);
        for (const Probe &probe : probes)
            EXPECT_EQ(face.hasPoint(projection.place(probe.a, probe.b)), probe.inside)
                << probe.a << ", " << probe.b;
    }
}

class BooleanCubeSolid : public testing::Test {
public:
    void SetUp() override
    {
        fixture::reset_scene();
        cube_ = fixture::add_to_world(fixture::cube("cube"));
        solid_ = std::make_unique<BObject>(cube_);
    }

    // A small triangle in probe, centred on (x, y, z), facing +z or -z.
    BFace *probe_face(double x, double y, double z, bool up)
    {
        BVertex *a = probe_.addVertex({x - 0.1, y - 0.1, z}, BVERTEX_UNKNOWN);
        BVertex *b = probe_.addVertex({x + 0.2, y - 0.1, z}, BVERTEX_UNKNOWN);
        BVertex *c = probe_.addVertex({x - 0.1, y + 0.2, z}, BVERTEX_UNKNOWN);
        BFace *face = up ? probe_.newFace(a, b, c, nullptr) : probe_.newFace(a, c, b, nullptr);
        probe_.addFace(face);
        return face;
    }

protected:
    VorlObject *cube_ = nullptr;
    std::unique_ptr<BObject> solid_;
    BObject probe_;
};

TEST_F(BooleanCubeSolid, RayFindsInsideOutsideAndCoplanarFaces)
{
    struct Case {
        const char *name;
        double x, y, z;
        bool up;
        int status;
    };
    const Case cases[] = {
        {"inside, facing up", 0.4, 0.4, 0.5, true, BFACE_INSIDE},
        {"inside, facing down", 0.4, 0.4, 0.5, false, BFACE_INSIDE},
        {"above", 0.4, 0.4, 2.0, true, BFACE_OUTSIDE},
        {"below, facing the bottom", 0.4, 0.4, -1.0, true, BFACE_OUTSIDE},
        {"beside", 3.0, 0.4, 0.5, true, BFACE_OUTSIDE},
        {"on the top, facing the same way", 0.4, 0.4, 1.0, true, BFACE_SAME},
        {"on the top, facing the other way", 0.4, 0.4, 1.0, false, BFACE_OPPOSITE},
        {"on the bottom, facing the other way", 0.4, 0.4, 0.0, true, BFACE_OPPOSITE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BFace *face = probe_face(c.x, c.y, c.z, c.up);
        face->rayTraceClassify(solid_.get());
        EXPECT_EQ(face->status, c.status);
    }
}

TEST_F(BooleanCubeSolid, SliverByTheSurfaceButOutOfItsPlaneTakesItsSide)
{
    // Two corners on the top (z = 1), the third 4e-10 below or above it,
    // beyond the solid's tolerance (1e-10 of its diagonal): the centroid
    // lies within the tolerance, yet the sliver is not in the top's plane.
    for (double off : {-4e-10, 4e-10}) {
        SCOPED_TRACE(off);
        const double y = off < 0 ? 0.2 : 0.6; // apart: the probe shares equal vertices
        BVertex *a = probe_.addVertex({0.2, y, 1}, BVERTEX_UNKNOWN);
        BVertex *b = probe_.addVertex({0.8, y, 1}, BVERTEX_UNKNOWN);
        BVertex *c = probe_.addVertex({0.5, y + 0.01, 1 + off}, BVERTEX_UNKNOWN);
        BFace *face = probe_.newFace(a, b, c, nullptr);
        ASSERT_NE(face, nullptr);
        probe_.addFace(face);
        face->rayTraceClassify(solid_.get());
        EXPECT_EQ(face->status, off < 0 ? BFACE_INSIDE : BFACE_OUTSIDE);
    }
}

TEST_F(BooleanCubeSolid, VerticesCarryARayResultToTheirNeighbours)
{
    // Two faces sharing an edge inside the cube; the first needs a ray, the
    // second takes inside from the vertices the first marked.
    BVertex *a = probe_.addVertex({0.3, 0.3, 0.5}, BVERTEX_UNKNOWN);
    BVertex *b = probe_.addVertex({0.6, 0.3, 0.5}, BVERTEX_UNKNOWN);
    BVertex *c = probe_.addVertex({0.3, 0.6, 0.5}, BVERTEX_UNKNOWN);
    BVertex *d = probe_.addVertex({0.6, 0.6, 0.5}, BVERTEX_BOUNDARY);
    BFace *first = probe_.newFace(a, b, c, nullptr);
    BFace *second = probe_.newFace(d, c, b, nullptr);
    probe_.addFace(first);
    probe_.addFace(second);
    EXPECT_EQ(second->simpleClassify(), 0); // boundary and unknown corners only

    probe_.classifyFaces(solid_.get());
    EXPECT_EQ(first->status, BFACE_INSIDE);
    EXPECT_EQ(second->status, BFACE_INSIDE);
    for (BVertex *v : {a, b, c})
        EXPECT_EQ(v->status, BVERTEX_INSIDE);
    EXPECT_EQ(d->status, BVERTEX_BOUNDARY);
    EXPECT_EQ(second->simpleClassify(), 1);
}

TEST_F(BooleanCubeSolid, InvertingSwapsTheFirstTwoCornersAndKeepsTheFlag)
{
    BFace *inside = probe_face(0.4, 0.4, 0.5, true);
    BFace *outside = probe_face(0.4, 0.4, 2.0, true);
    inside->status = BFACE_INSIDE;
    outside->status = BFACE_OUTSIDE;
    BVertex *c1 = inside->c1, *c2 = inside->c2;
    const Point3d_t normal = inside->normal;
    probe_.invertInsideFaces();
    EXPECT_EQ(inside->c1, c2);
    EXPECT_EQ(inside->c2, c1);
    EXPECT_EQ(inside->flags & BFACE_INVERTED, BFACE_INVERTED);
    EXPECT_EQ(inside->normal.z, normal.z);
    EXPECT_EQ(outside->flags & BFACE_INVERTED, 0);
    probe_.invertInsideFaces();
    EXPECT_EQ(inside->c1, c1);
    EXPECT_EQ(inside->flags & BFACE_INVERTED, BFACE_INVERTED);
}

TEST(BooleanClassify, PerturbationIsTheSameWhateverElseCallsRand)
{
    auto perturbed = [](int other_calls) {
        boolean_seed_random();
        for (int i = 0; i < other_calls; i++)
            (void)rand();
        BLine line({0, 0, 1}, {0, 0, 0});
        line.perturbDirection();
        line.perturbDirection();
        return line.getDirection();
    };
    const Point3d_t first = perturbed(0), second = perturbed(17);
    EXPECT_EQ(first.x, second.x);
    EXPECT_EQ(first.y, second.y);
    EXPECT_EQ(first.z, second.z);
    // Two turns of less than 1e-5 each per component, never negative.
    for (double moved : {first.x, first.y, first.z - 1})
        EXPECT_TRUE(moved >= 0 && moved < 2e-5) << moved;
    EXPECT_NE(first.x, 0);
}

TEST_F(BooleanCubeSolid, GatheringCopiesUntouchedSurfacesAndMergesCutOnes)
{
    // The top was cut (one of its triangles broken at its centroid): its
    // four triangles come back as pieces and merge; the rest come back
    // whole, once each, with their texture coordinates, the marked side
    // too, since none of its faces was cut.
    Surface *top = nullptr, *side = nullptr;
    for (Surface *s : surfaces_of(cube_)) {
        if (static_cast<svertex_t *>(s->corners->data)->vertex->position.z == 1 &&
            s->normal.z > 0.5f)
            top = s;
        if (s->normal.x > 0.5f)
            side = s;
    }
    ASSERT_NE(top, nullptr);
    ASSERT_NE(side, nullptr);
    top->marked = side->marked = 1;
    for (int i = 0; i < solid_->getNumFaces(); i++) {
        const BFace *f = solid_->getFace(i);
        if (f->surface == top) {
            const Point3d_t centroid = {
                (f->c1->position.x + f->c2->position.x + f->c3->position.x) / 3,
                (f->c1->position.y + f->c2->position.y + f->c3->position.y) / 3, 1};
            ASSERT_EQ(solid_->breakFaceInThreeInner(i, centroid), 1);
            break;
        }
    }
    for (Surface *s : surfaces_of(cube_))
        for (listitem *c = s->corners; c; c = c->next)
            static_cast<svertex_t *>(c->data)->u = 0.25f;
    for (int i = 0; i < solid_->getNumFaces(); i++)
        solid_->getFace(i)->status = BFACE_OUTSIDE;

    VorlObject *result = fixture::add_to_world(new_object(0));
    BooleanModeller modeller(nullptr, nullptr);
    modeller.groupObjectComponents(solid_.get(), result, BFACE_OUTSIDE, BFACE_SAME);
    EXPECT_EQ(result->numsurface, 5 + 4);
    EXPECT_EQ(result->numvert, 9);
    int pieces = 0;
    for (Surface *s : surfaces_of(result)) {
        const float u = static_cast<svertex_t *>(s->corners->data)->u;
        if (s->index_ptr == top) {
            pieces++;
            EXPECT_EQ(u, 0.0f);
        } else {
            EXPECT_EQ(s->index, 0);
            EXPECT_EQ(u, 0.25f);
        }
    }
    EXPECT_EQ(pieces, 4);
    for (Surface *s : surfaces_of(cube_))
        EXPECT_EQ(s->index, s == top ? 0 : 1);

    de_triangulate(result);
    EXPECT_EQ(result->numsurface, 6);
    EXPECT_TRUE(vorl_object_is_closed(result));
}

TEST_F(BooleanCubeSolid, AnInvertedUntouchedFaceCopiesItsSurfaceReversed)
{
    Surface *first = surfaces_of(cube_)[0];
    BFace *face = nullptr;
    for (int i = 0; i < solid_->getNumFaces(); i++)
        if (solid_->getFace(i)->surface == first)
            face = solid_->getFace(i);
    ASSERT_NE(face, nullptr);
    face->status = BFACE_INSIDE;
    solid_->invertInsideFaces();
    VorlObject *result = fixture::add_to_world(new_object(0));
    BooleanModeller modeller(nullptr, nullptr);
    modeller.groupObjectComponents(solid_.get(), result, BFACE_INSIDE, BFACE_INSIDE);
    ASSERT_EQ(result->numsurface, 1);
    std::vector<point3_t> want, got;
    for (listitem *c = first->corners; c; c = c->next)
        want.insert(want.begin(), static_cast<svertex_t *>(c->data)->vertex->position);
    for (listitem *c = surfaces_of(result)[0]->corners; c; c = c->next)
        got.push_back(static_cast<svertex_t *>(c->data)->vertex->position);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_TRUE(got[i].x == want[i].x && got[i].y == want[i].y && got[i].z == want[i].z);
}

} // namespace

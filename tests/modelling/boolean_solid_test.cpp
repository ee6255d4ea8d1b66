// boolean_solid_test.cpp: the boolean modeller's solids: lines and segments
// of two faces, vertex and face making, every break of a face, the marking
// of the surfaces that can meet, and splitting two overlapping cubes.
#include "modelling/boolean_solid.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// The point t of the way from a to b: t = 0 gives a, t = 1 gives b and t = 0.5 the midpoint, as
// on_edge and inner use it below.
Point3d_t lerp(const Point3d_t &a, const Point3d_t &b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

// Plain dot product, used for distances to planes and to check that directions are unit length or
// perpendicular to a normal.
double dot(const Point3d_t &a, const Point3d_t &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Signed distance of p from the face's plane, measured along face->normal from its corner c1, in
// units of the normal's length. It is positive on the side the normal points to: for a face in z =
// 1 with normal (0, 0, 1), the point (0, 0, 3) gives 2.
double plane_distance(const BFace *face, const Point3d_t &p)
{
    return dot(face->normal, p) - dot(face->normal, face->c1->position);
}

// Checks each coordinate on its own, so a failure names the axis that is off. The default of 1e-12
// suits exact inputs; callers pass more for rounded ones.
void expect_point(const Point3d_t &p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

// A solid of loose faces, each over vertices of its own.
struct Solid {
    // Owns every vertex and face that face() adds to it.
    BObject solid;
    // addVertex hands back an existing vertex within the tolerance, so a corner repeated across
    // calls ends up as one shared vertex.
    BFace *face(const Point3d_t &a, const Point3d_t &b, const Point3d_t &c)
    {
        // newFace can refuse and return null, for equal corners or a tiny area. Only a made face
        // is added, and the null is returned so callers can ASSERT on it.
        BFace *made = solid.newFace(solid.addVertex(a, BVERTEX_UNKNOWN),
                                    solid.addVertex(b, BVERTEX_UNKNOWN),
                                    solid.addVertex(c, BVERTEX_UNKNOWN), nullptr);
        if (made)
            solid.addFace(made);
        return made;
    }
};

// ---------------------------------------------------------------------------
// Breaks

// Every row of the break table on a tilted triangle, with its new points
// placed where splitFace would place them: on the edges the row names, or
// inside. Each must keep the area and the facing, and use the listed number
// of faces.
TEST(BooleanBreak, EveryRowKeepsAreaAndFacing)
{
    // No edge of this triangle lies along an axis, so the breaks run in general position.
    const Point3d_t P1 = {0.1, 0.2, 0.3}, P2 = {1.3, 0.1, 0.5}, P3 = {0.2, 1.1, 0.9};
    const Point3d_t corners[3] = {P1, P2, P3};
    const Point3d_t centroid = {(P1.x + P2.x + P3.x) / 3, (P1.y + P2.y + P3.y) / 3,
                                (P1.z + P2.z + P3.z) / 3};
    // A point t of the way along the edge that starts at corner k (0-based).
    auto on_edge = [&](int k, double t) { return lerp(corners[k], corners[(k + 1) % 3], t); };
    // A point t of the way from corner k (0-based) toward the centroid: inside the face for t > 0,
    // and the centroid itself at t = 1.
    auto inner = [&](int k, double t) { return lerp(corners[k], centroid, t); };

    using Break = std::function<int(BObject &, const BFace *)>;
    struct Row {
        std::string name;
        int faces;
        Break apply;
    };
    std::vector<Row> rows;
    // Edges are numbered 1 to 3 for the break calls, and edge e starts at corner e - 1: e = 2 puts
    // its points on P2 to P3.
    for (int e = 1; e <= 3; e++) {
        rows.push_back({"two on edge " + std::to_string(e), 2, [=](BObject &s, const BFace *) {
                            // One point 0.4 along the edge gives two pieces.
                            return s.breakFaceInTwoEdge(0, on_edge(e - 1, 0.4), e);
                        }});
        rows.push_back({"three on edge " + std::to_string(e), 3, [=](BObject &s, const BFace *) {
                            // Two points, 0.3 and 0.7 along the same edge, give three pieces.
                            return s.breakFaceInThreeEdge(0, on_edge(e - 1, 0.3),
                                                          on_edge(e - 1, 0.7), e);
                        }});
    }
    rows.push_back({"three at inner point", 3, [=](BObject &s, const BFace *) {
                        return s.breakFaceInThreeInner(0, centroid);
                    }});
    // The vertex lambda picks c1, c2 or c3 of the face it is handed, so each row passes a vertex
    // pointer of the live face, not a position.
    for (int v = 0; v < 3; v++) {
        auto vertex = [v](const BFace *f) { return v == 0 ? f->c1 : (v == 1 ? f->c2 : f->c3); };
        rows.push_back({"two by vertex " + std::to_string(v + 1), 2,
                        [=](BObject &s, const BFace *f) {
                            // The point sits 0.6 along the edge that starts at corner v, and the
                            // vertex passed is corner v.
                            return s.breakFaceInTwoVertex(0, on_edge(v, 0.6), vertex(f));
                        }});
        rows.push_back({"three by vertex " + std::to_string(v + 1), 3,
                        [=](BObject &s, const BFace *f) {
                            return s.breakFaceInThreeVertex(0, inner(v, 0.5), vertex(f));
                        }});
        rows.push_back({"four by vertex " + std::to_string(v + 1), 4,
                        [=](BObject &s, const BFace *f) {
                            // The midpoint of the edge that starts at corner v, plus the centroid
                            // inside.
                            return s.breakFaceInFour(0, on_edge(v, 0.5), centroid, vertex(f));
                        }});
        rows.push_back({"five lined " + std::to_string(v + 1), 5, [=](BObject &s, const BFace *) {
                            // Both points lie on the line from corner v to the centroid, at 0.8
                            // and then 0.3 of the way. The last argument is the corner's 1-based
                            // number.
                            return s.breakFaceInFive(0, inner(v, 0.8), inner(v, 0.3), v + 1);
                        }});
        // Ordered pairs of distinct corners: six rows in all.
        for (int w = 0; w < 3; w++) {
            if (w == v)
                continue;
            rows.push_back({"three by vertices " + std::to_string(v + 1) + std::to_string(w + 1),
                            3, [=](BObject &s, const BFace *f) {
                                auto end = [w](const BFace *g) {
                                    return w == 0 ? g->c1 : (w == 1 ? g->c2 : g->c3);
                                };
                                return s.breakFaceInThreeVertices(0, on_edge(v, 0.5),
                                                                  on_edge(w, 0.5), vertex(f),
                                                                  end(f));
                            }});
        }
    }
    // 3 edges times 2, plus 1 inner row, plus 3 corners times 4, plus 6 ordered pairs: 6 + 1 + 12
    // + 6 = 25. A change to the loops that drops or adds a row fails here.
    ASSERT_EQ(rows.size(), 25u);

    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh solid for each row, so the face to break is always at index 0, the index every
        // apply passes.
        Solid s;
        BFace *original = s.face(P1, P2, P3);
        ASSERT_TRUE(original);
        // Taken before the break. The original is read again afterwards, through the discarded
        // list, for its normal.
        double area = original->getArea();
        // 1 means the break was made; TinyPieceLeavesTheFaceWhole shows 0 for a refused one.
        ASSERT_EQ(row.apply(s.solid, original), 1);
        ASSERT_EQ(s.solid.getNumFaces(), row.faces);
        // The original is moved to the discarded list, not deleted, and it is the only face there.
        ASSERT_EQ(s.solid.discarded.count, 1);
        EXPECT_EQ(s.solid.discarded.items[0], original);
        double sum = 0;
        for (int i = 0; i < s.solid.getNumFaces(); i++) {
            const BFace *piece = s.solid.getFace(i);
            sum += piece->getArea();
            // A positive dot with the original normal means the piece keeps its facing; a piece
            // wound the other way would give a negative value.
            EXPECT_GT(dot(piece->normal, original->normal), 0.0) << "piece " << i;
            EXPECT_EQ(piece->surface, original->surface);
        }
        // The areas add up to the original, so the pieces neither overlap nor leave a gap.
        EXPECT_NEAR(sum, area, 1e-9);
    }
}

TEST(BooleanBreak, TinyPieceLeavesTheFaceWhole)
{
    Solid s;
    // A triangle of area 0.05: legs 1 along x and 0.1 along y.
    BFace *face = s.face({0, 0, 0}, {1, 0, 0}, {0, 0.1, 0});
    int vertices = s.solid.vertices.count;
    // 2e-8 along the edge from c1: the first piece would have an area of 1e-9.
    EXPECT_EQ(s.solid.breakFaceInTwoEdge(0, {2e-8, 0, 0}, 1), 0);
    // A refused break leaves the face list and the discarded list as they were.
    ASSERT_EQ(s.solid.getNumFaces(), 1);
    EXPECT_EQ(s.solid.getFace(0), face);
    EXPECT_EQ(s.solid.discarded.count, 0);
    // The vertex for the new point may already have been added and stay behind, so at most one
    // more vertex is allowed.
    EXPECT_LE(s.solid.vertices.count, vertices + 1);
}

// ---------------------------------------------------------------------------
// Vertices and faces

TEST(BooleanSolid, AddVertexFindsEqualVerticesWithinTheTolerance)
{
    BObject solid;
    BVertex *a = solid.addVertex({1, 2, 3}, BVERTEX_UNKNOWN);
    // About 0.7e-8 away, within the tolerance: the same vertex comes back, and the later known
    // status replaces BVERTEX_UNKNOWN.
    EXPECT_EQ(solid.addVertex({1 + 0.5e-8, 2 - 0.5e-8, 3}, BVERTEX_INSIDE), a);
    EXPECT_EQ(a->status, BVERTEX_INSIDE);
    EXPECT_EQ(solid.addVertex({1, 2, 3}, 7), a) << "status outside 1 to 4";
    EXPECT_EQ(a->status, BVERTEX_INSIDE);
    // 2e-8 away lies beyond the tolerance, so a new vertex is made.
    EXPECT_NE(solid.addVertex({1 + 2e-8, 2, 3}, BVERTEX_UNKNOWN), a);
    // Either side of a boundary of the index's cells.
    BVertex *b = solid.addVertex({3e-6 - 0.4e-8, 0, 0}, BVERTEX_UNKNOWN);
    // These two points are 0.8e-8 apart, one on each side of 3e-6, so the lookup must also search
    // the neighbouring cell.
    EXPECT_EQ(solid.addVertex({3e-6 + 0.4e-8, 0, 0}, BVERTEX_OUTSIDE), b);
    // The first equal vertex in the list wins.
    BVertex *c = solid.addVertex({5, 5, 5}, BVERTEX_UNKNOWN);
    solid.addVertex({5 + 1.5e-8, 5, 5}, BVERTEX_UNKNOWN);
    // 0.75e-8 from both c and the point 1.5e-8 away: both are within the tolerance, and c comes
    // earlier.
    EXPECT_EQ(solid.addVertex({5 + 0.75e-8, 5, 5}, BVERTEX_UNKNOWN), c);
    // a, the vertex 2e-8 away, b, c and the vertex 1.5e-8 away make five. The repeats merged.
    EXPECT_EQ(solid.vertices.count, 5);
}

TEST(BooleanSolid, NewFaceRefusesEqualCornersAndTinyAreas)
{
    BObject solid;
    BVertex *o = solid.addVertex({0, 0, 0}, BVERTEX_UNKNOWN);
    BVertex *x = solid.addVertex({1, 0, 0}, BVERTEX_UNKNOWN);
    BVertex *short_x = solid.addVertex({0.1, 0, 0}, BVERTEX_UNKNOWN);
    BVertex *thin = solid.addVertex({0, 2e-8, 0}, BVERTEX_UNKNOWN);
    BVertex *ok = solid.addVertex({0, 2e-7, 0}, BVERTEX_UNKNOWN);
    // Built directly, so it is owned here and deleted at the end.
    BVertex *copy = new BVertex({1, 0, 0.5e-8}, BVERTEX_UNKNOWN); // equal to x, not in the list
    EXPECT_EQ(solid.newFace(o, x, x, nullptr), nullptr);
    EXPECT_EQ(solid.newFace(o, x, copy, nullptr), nullptr) << "equal by the tolerance";
    // Area 0.5 * 0.1 * 2e-8 = 1e-9, below the limit.
    EXPECT_EQ(solid.newFace(o, short_x, thin, nullptr), nullptr) << "area 1e-9";
    // Area 0.5 * 1 * 2e-7 = 1e-7. The corner order o, x, ok gives (1,0,0) x (0,2e-7,0), which
    // points along +z.
    BFace *f = solid.newFace(o, x, ok, nullptr);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->getArea(), 1e-7, 1e-15);
    expect_point(f->normal, 0, 0, 1);
    // newFace's result was never added to the solid, so it is deleted here.
    delete f;
    delete copy;
}

TEST(BooleanSolid, FaceEqualsByVertexPointersInCyclicOrder)
{
    BObject solid;
    BVertex *a = solid.addVertex({0, 0, 0}, 1), *b = solid.addVertex({1, 0, 0}, 1),
            *c = solid.addVertex({0, 1, 0}, 1);
    // Built directly from the same three vertex pointers, so equals can only tell them apart by
    // order.
    BFace abc(a, b, c, nullptr), bca(b, c, a, nullptr), cab(c, a, b, nullptr),
        acb(a, c, b, nullptr);
    EXPECT_TRUE(abc.equals(&bca));
    EXPECT_TRUE(abc.equals(&cab));
    // acb runs the other way round, so it differs even with the same three vertices.
    EXPECT_FALSE(abc.equals(&acb));
}

// ---------------------------------------------------------------------------
// Lines and segments

TEST(BooleanLine, LineOfTwoFacesLiesInBothPlanes)
{
    struct Case {
        const char *name;
        Point3d_t f[3], g[3];
    } cases[] = {
        // The line runs along x, y and z in turn: each branch of the point.
        {"along x", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 2, 0}, {0, 2, 1}, {1, 2, 0}}},
        {"along y", {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}}},
        {"along z", {{2, 0, 0}, {2, 1, 0}, {2, 0, 1}}, {{0, -1, 0}, {0, -1, 1}, {1, -1, 0}}},
        {"tilted", {{0.1, 0.2, 0.3}, {1.3, 0.1, 0.5}, {0.2, 1.1, 0.9}},
         {{5, 0, 0}, {0, 6, 1}, {-1, -2, 7}}},
    };
    // For each case, the line of the two faces must lie in both planes and run perpendicular to
    // both normals.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Solid s;
        BFace *f = s.face(c.f[0], c.f[1], c.f[2]);
        BFace *g = s.face(c.g[0], c.g[1], c.g[2]);
        // The line of intersection of the planes of f and g.
        BLine line(f, g);
        EXPECT_NEAR(plane_distance(f, line.point), 0, 1e-12);
        EXPECT_NEAR(plane_distance(g, line.point), 0, 1e-12);
        EXPECT_NEAR(dot(line.direction, line.direction), 1, 1e-12);
        EXPECT_NEAR(dot(line.direction, f->normal), 0, 1e-12);
        EXPECT_NEAR(dot(line.direction, g->normal), 0, 1e-12);
    }
}

// The planes z = 1 and z = 2 never meet. The line then starts at f's corner c1, (4, 5, 1), and its
// direction is still unit length.
TEST(BooleanLine, ParallelFacesGiveALineAtTheFirstFace)
{
    Solid s;
    BFace *f = s.face({4, 5, 1}, {5, 5, 1}, {4, 6, 1});
    BFace *g = s.face({0, 0, 2}, {1, 0, 2}, {0, 1, 2});
    BLine line(f, g);
    expect_point(line.point, 4, 5, 1);
    EXPECT_NEAR(dot(line.direction, line.direction), 1, 1e-12);
}

TEST(BooleanLine, PlaneIntersection)
{
    // The arguments are direction, then point: (1, 2, 0) + t (0, 0, 2) meets the plane z = 5 at t
    // = 2.5, giving (1, 2, 5).
    BLine line({0, 0, 2}, {1, 2, 0});
    int ok = -1;
    expect_point(line.computePlaneIntersection({0, 0, 1}, {7, 7, 5}, &ok), 1, 2, 5);
    EXPECT_EQ(ok, 1);
    // Parallel, off the plane and in it: the line's point either way.
    expect_point(line.computePlaneIntersection({1, 0, 0}, {3, 0, 0}, &ok), 1, 2, 0);
    EXPECT_EQ(ok, 0);
    // The plane x = 1 holds the whole line: ok is 1, still with the line's point.
    expect_point(line.computePlaneIntersection({1, 0, 0}, {1, 9, 9}, &ok), 1, 2, 0);
    EXPECT_EQ(ok, 1);
}

TEST(BooleanLine, LineIntersectionAndSignedDistance)
{
    int ok = -1;
    BLine diagonal({1, 1, 0}, {0, 0, 0});
    // The line x = 2 meets the diagonal y = x at (2, 2, 0).
    expect_point(diagonal.computeLineIntersection(BLine({0, 1, 0}, {2, -5, 0}), &ok), 2, 2, 0);
    EXPECT_EQ(ok, 1);
    // Lines in an x-z plane (xy determinant 0), then in a y-z plane.
    BLine in_xz({1, 0, 1}, {0, 3, 0});
    // The line x = 4 through (4, 3, -1) meets (0, 3, 0) + t (1, 0, 1) at t = 4, giving (4, 3, 4).
    expect_point(in_xz.computeLineIntersection(BLine({0, 0, 1}, {4, 3, -1}), &ok), 4, 3, 4);
    EXPECT_EQ(ok, 1);
    BLine in_yz({0, 1, 1}, {7, 0, 0});
    // y = 2 on (7, 0, 0) + t (0, 1, 1) gives t = 2, so (7, 2, 2).
    expect_point(in_yz.computeLineIntersection(BLine({0, 0, 1}, {7, 2, 0}), &ok), 7, 2, 2);
    EXPECT_EQ(ok, 1);
    // A parallel line through (0, 1, 0) never meets the diagonal: ok is 0, and the diagonal's own
    // point comes back.
    expect_point(diagonal.computeLineIntersection(BLine({2, 2, 0}, {0, 1, 0}), &ok), 0, 0, 0);
    EXPECT_EQ(ok, 0);

    // The distance is signed along the direction: (3, 3, 0) lies sqrt(18) ahead of the origin and
    // (-1, -1, 0) lies sqrt(2) behind it.
    EXPECT_NEAR(diagonal.computePointToPointDistance({3, 3, 0}), std::sqrt(18.0), 1e-12);
    EXPECT_NEAR(diagonal.computePointToPointDistance({-1, -1, 0}), -std::sqrt(2.0), 1e-12);
}

TEST(BooleanSegment, SignCases)
{
    Solid s;
    BFace *face = s.face({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // s1 to s3 in each case are the signs of corners c1 to c3 against the other plane. An end is
    // typed V, E or F by whether it falls on a corner, on an edge, or in the face.
    const int V = BSEGMENT_VERTEX, E = BSEGMENT_EDGE, F = BSEGMENT_FACE;
    struct Case {
        const char *name;
        Point3d_t direction, point;
        int s1, s2, s3;
        int start_type, middle_type, end_type;
        int start_vertex, end_vertex; // 1 to 3: c1 to c3
        double start, end;
        Point3d_t start_pos, end_pos;
    } cases[] = {
        {"edge c1-c2 lies on the plane", {1, 0, 0}, {0, 0, 0}, 0, 0, 1, V, E, V, 1, 2, 0, 1,
         {0, 0, 0}, {1, 0, 0}},
        {"touches at c1 only", {0, 1, 0}, {0, 0, 0}, 0, 1, 1, V, V, V, 1, 1, 0, 0, {0, 0, 0},
         {0, 0, 0}},
        {"from c1 across to edge c2-c3", {1, 1, 0}, {0, 0, 0}, 0, 1, -1, V, F, E, 1, 2, 0,
         std::sqrt(0.5), {0, 0, 0}, {0.5, 0.5, 0}},
        {"across edges c1-c2 and c2-c3", {0, 1, 0}, {0.25, -1, 0}, -1, 1, -1, E, F, E, 1, 2, 1,
         1.75, {0.25, 0, 0}, {0.25, 0.75, 0}},
        {"the same, line reversed", {0, -1, 0}, {0.25, 2, 0}, -1, 1, -1, E, F, E, 2, 1, 1.25, 2,
         {0.25, 0.75, 0}, {0.25, 0, 0}},
    };
    // Slot 0 is unused, so the 1-based corner numbers in the cases index it directly.
    BVertex *corner[4] = {nullptr, face->c1, face->c2, face->c3};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BLine line(c.direction, c.point);
        BSegment segment(&line, face, c.s1, c.s2, c.s3);
        // The start is the nearer end along the line's direction. For an edge end, the vertex
        // given is the edge's first corner: c1-c2 gives c1. The reversed case therefore swaps the
        // ends and their distances: 1.25 at y = 0.75 and 2 at y = 0.
        EXPECT_EQ(segment.getNumEndsSet(), 2);
        EXPECT_EQ(segment.getStartType(), c.start_type);
        EXPECT_EQ(segment.getIntermediateType(), c.middle_type);
        EXPECT_EQ(segment.getEndType(), c.end_type);
        EXPECT_EQ(segment.getStartVertex(), corner[c.start_vertex]);
        EXPECT_EQ(segment.getEndVertex(), corner[c.end_vertex]);
        EXPECT_NEAR(segment.getStartDistance(), c.start, 1e-12);
        EXPECT_NEAR(segment.getEndDistance(), c.end, 1e-12);
        expect_point(segment.getStartPosition(), c.start_pos.x, c.start_pos.y, c.start_pos.z);
        expect_point(segment.getEndPosition(), c.end_pos.x, c.end_pos.y, c.end_pos.z);
    }
}

TEST(BooleanSegment, IntersectNeedsAnOverlapBeyondTheTolerance)
{
    Solid s;
    BFace *face = s.face({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    BLine along_x({1, 0, 0}, {0, 0, 0});
    // On edge c1-c2, from distance 0 to 1.
    BSegment base(&along_x, face, 0, 0, 1); // 0 to 1
    auto segment_from = [&](double start) {
        // Measured from (-start, 0, 0), the same edge spans the distances start to start + 1.
        BLine shifted({1, 0, 0}, {-start, 0, 0});
        BSegment other(&shifted, face, 0, 0, 1); // start to start + 1
        // The copy is pointed at along_x so that intersect compares the two segments as lying on
        // one line.
        other.line = &along_x;
        return other;
    };
    EXPECT_TRUE(base.intersect(segment_from(0.5)));
    // From -0.5 to 0.5: an overlap of 0.5.
    EXPECT_TRUE(base.intersect(segment_from(-0.5)));
    EXPECT_FALSE(base.intersect(segment_from(1.0))) << "touching ends";
    // An overlap of 0.5e-8 is within the tolerance, so it does not count.
    EXPECT_FALSE(base.intersect(segment_from(1.0 - 0.5e-8)));
    EXPECT_FALSE(base.intersect(segment_from(-1.5)));
}

// ---------------------------------------------------------------------------
// Solids of objects, marking and splitting

class BooleanCubes : public ::testing::Test {
protected:
    // Each case starts from an empty scene, so fixture objects and marks do not carry over between
    // cases.
    void SetUp() override { fixture::reset_scene(); }
};

TEST_F(BooleanCubes, SolidOfACube)
{
    VorlObject *cube = fixture::cube("a");
    // A two-vertex line surface, which gives no faces, to check that BObject skips it.
    Surface *line = new_surface();
    surface_add_vertex(line, (Vertex *)cube->vertexlist->data, 0, 0);
    surface_add_vertex(line, (Vertex *)cube->vertexlist->next->data, 0, 0);
    line->type = SURFACE_LINE;
    object_add_surface(cube, line);
    // Index 9 everywhere: the check below shows BObject set the faced surfaces' index to 0 and
    // left the line's at 9.
    for (listitem *l = cube->surfacelist; l; l = l->next)
        vorl_surface_set_index((Surface *)l->data, 9);

    BObject solid(cube);
    EXPECT_EQ(solid.vertices.count, 8);
    EXPECT_EQ(solid.getNumFaces(), 12) << "two triangles a quad, none from the line";
    double area = 0;
    for (int i = 0; i < solid.getNumFaces(); i++) {
        const BFace *f = solid.getFace(i);
        area += f->getArea();
        // Outward: the normal points away from the cube's centre.
        Point3d_t centre = {0.5, 0.5, 0.5};
        // The centre lies behind every face's plane, so every normal points outward.
        EXPECT_LT(plane_distance(f, centre), 0);
        EXPECT_NE(f->surface, line);
    }
    EXPECT_NEAR(area, 6, 1e-12);
    for (listitem *l = cube->surfacelist; l; l = l->next) {
        Surface *surface = (Surface *)l->data;
        EXPECT_EQ(vorl_surface_get_index(surface), surface == line ? 9 : 0);
    }
    expect_point({solid.bound.xMin, solid.bound.yMin, solid.bound.zMin}, 0, 0, 0);
    expect_point({solid.bound.xMax, solid.bound.yMax, solid.bound.zMax}, 1, 1, 1);

    // 12 triangles over 36 vertices: three vertices of their own for each surface.
    VorlObject *copy = solid.get_vorlobject();
    EXPECT_EQ(copy->numsurface, 12);
    EXPECT_EQ(copy->numvert, 36);
    object_free(copy);
    object_free(cube);
}

// The marked sides, by the order of fixture::cube's surfaces.
std::set<std::string> marked_sides(VorlObject *cube)
{
    static const char *names[] = {"bottom", "top", "front", "back", "left", "right"};
    std::set<std::string> marked;
    int k = 0;
    // k follows the surface order, so it relies on the cube having exactly its six sides in names'
    // order.
    for (listitem *l = cube->surfacelist; l; l = l->next, k++)
        if (vorl_surface_is_marked((Surface *)l->data))
            marked.insert(names[k]);
    return marked;
}

TEST_F(BooleanCubes, CornerOverlapMarksOnlyTheSurfacesNearIt)
{
    VorlObject *a = fixture::cube("a");
    // b spans 0.5 to 1.5 on each axis, overlapping a only in the corner cube [0.5, 1]^3.
    VorlObject *b = fixture::cube("b", {0.5f, 0.5f, 0.5f});
    // Stale marks are cleared.
    for (VorlObject *o : {a, b})
        for (listitem *l = o->surfacelist; l; l = l->next)
            vorl_surface_set_marked((Surface *)l->data, 1);
    // a's sides at x, y, z = 1 (right, back, top) reach into b's bound; b's sides at 0.5 (left,
    // front, bottom) reach into a's. All the stale marks are gone.
    mark_objects(a, b);
    EXPECT_EQ(marked_sides(a), (std::set<std::string>{"top", "right", "back"}));
    EXPECT_EQ(marked_sides(b), (std::set<std::string>{"bottom", "left", "front"}));

    // It spans x from 3 to 4, so the bounds do not overlap and nothing is marked.
    VorlObject *far_away = fixture::cube("c", {3, 0, 0});
    mark_objects(a, far_away);
    EXPECT_TRUE(marked_sides(a).empty());
    EXPECT_TRUE(marked_sides(far_away).empty());
    object_free(a);
    object_free(b);
    object_free(far_away);
}

// The area of the solid's faces whose centroids lie in the closed box.
double area_in_box(const BObject &solid, double lo, double hi)
{
    double area = 0;
    for (int i = 0; i < solid.getNumFaces(); i++) {
        const BFace *f = solid.getFace(i);
        Point3d_t c = {(f->c1->position.x + f->c2->position.x + f->c3->position.x) / 3,
                       (f->c1->position.y + f->c2->position.y + f->c3->position.y) / 3,
                       (f->c1->position.z + f->c2->position.z + f->c3->position.z) / 3};
        // The 1e-9 slack keeps centroids that lie on the box's faces inside, despite rounding.
        auto in = [&](double v) { return v >= lo - 1e-9 && v <= hi + 1e-9; };
        if (in(c.x) && in(c.y) && in(c.z))
            area += f->getArea();
    }
    return area;
}

double total_area(const BObject &solid)
{
    double area = 0;
    for (int i = 0; i < solid.getNumFaces(); i++)
        area += solid.getFace(i)->getArea();
    return area;
}

// No face may have corners strictly inside the open box and strictly
// outside the closed box at once.
void expect_no_face_crosses_box(const BObject &solid, double lo, double hi)
{
    // inside is shrunk by 1e-9 and outside grown by it, so corners on the box's faces count as
    // neither.
    auto inside = [&](const Point3d_t &p) {
        return p.x > lo + 1e-9 && p.x < hi - 1e-9 && p.y > lo + 1e-9 && p.y < hi - 1e-9 &&
               p.z > lo + 1e-9 && p.z < hi - 1e-9;
    };
    auto outside = [&](const Point3d_t &p) {
        return p.x < lo - 1e-9 || p.x > hi + 1e-9 || p.y < lo - 1e-9 || p.y > hi + 1e-9 ||
               p.z < lo - 1e-9 || p.z > hi + 1e-9;
    };
    for (int i = 0; i < solid.getNumFaces(); i++) {
        const BFace *f = solid.getFace(i);
        const Point3d_t *p[3] = {&f->c1->position, &f->c2->position, &f->c3->position};
        bool any_in = inside(*p[0]) || inside(*p[1]) || inside(*p[2]);
        bool any_out = outside(*p[0]) || outside(*p[1]) || outside(*p[2]);
        EXPECT_FALSE(any_in && any_out) << "face " << i;
    }
}

TEST_F(BooleanCubes, SplittingCutsEachCubeAlongTheOther)
{
    VorlObject *a = fixture::cube("a");
    VorlObject *b = fixture::cube("b", {0.5f, 0.5f, 0.5f});
    mark_objects(a, b);
    // The two solids are reached afterwards as modeller.first and modeller.second.
    BooleanModeller modeller(new BObject(a), new BObject(b));
    BObject &sa = *modeller.first, &sb = *modeller.second;
    // Each solid is cut along the other; 1 is the result expected in both directions.
    EXPECT_EQ(sa.splitFaces(&sb), 1);
    EXPECT_EQ(sb.splitFaces(&sa), 1);

    for (BObject *solid : {&sa, &sb}) {
        EXPECT_GT(solid->getNumFaces(), 12);
        // Splitting moves no surface, so the area of each unit cube stays 6.
        EXPECT_NEAR(total_area(*solid), 6, 1e-9);
        int unmarked = 0;
        for (int i = 0; i < solid->getNumFaces(); i++) {
            const BFace *f = solid->getFace(i);
            // Faces of surfaces that mark_objects left unmarked are not split, so they keep the
            // cube's own corners.
            if (!vorl_surface_is_marked(f->surface)) {
                unmarked++;
                // Over the object's own vertices, the first eight.
                for (const BVertex *v : {f->c1, f->c2, f->c3})
                    EXPECT_LT(std::find(solid->vertices.items, solid->vertices.items + 8, v) -
                                  solid->vertices.items,
                              8);
            }
        }
        EXPECT_EQ(unmarked, 6) << "three untouched sides, two triangles each";
    }
    // A's surface inside B: a quarter of each of three sides; likewise B's
    // inside A.
    EXPECT_NEAR(area_in_box(sa, 0.5, 1.5), 0.75, 1e-9);
    EXPECT_NEAR(area_in_box(sb, 0, 1), 0.75, 1e-9);
    // Every face now lies wholly inside or wholly outside the other cube.
    expect_no_face_crosses_box(sa, 0.5, 1.5);
    expect_no_face_crosses_box(sb, 0, 1);
    // The cut corners are boundary vertices.
    int boundary = 0;
    for (int i = 0; i < sa.vertices.count; i++)
        if (sa.vertices.items[i]->status == BVERTEX_BOUNDARY)
            boundary++;
    // The cut corners include at least the six where one cube's edges pierce the other's sides.
    EXPECT_GE(boundary, 6);
    object_free(a);
    object_free(b);
}

TEST_F(BooleanCubes, CoplanarOrDisjointSolidsAreNotSplit)
{
    // Sharing the face x = 1: the touching faces are coplanar; the others
    // only touch the other cube along edges.
    VorlObject *a = fixture::cube("a");
    VorlObject *b = fixture::cube("b", {1, 0, 0});
    VorlObject *c = fixture::cube("c", {5, 5, 5});
    mark_objects(a, b);
    BObject sa(a), sb(b);
    // The results are not checked: the counts below show that no face was split.
    sa.splitFaces(&sb);
    sb.splitFaces(&sa);
    EXPECT_EQ(sa.getNumFaces(), 12);
    EXPECT_EQ(sb.getNumFaces(), 12);
    BObject sc(c);
    // c is far from a, so a keeps its 12 faces.
    sa.splitFaces(&sc);
    EXPECT_EQ(sa.getNumFaces(), 12);
    object_free(a);
    object_free(b);
    object_free(c);
}

} // namespace

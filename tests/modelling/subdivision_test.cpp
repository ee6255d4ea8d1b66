// Refined copies: counts, positions and weights of the rules, lines and
// boundaries, texture coordinates, re-positioning against rebuilding, the
// cache's lifecycle, the native file and detaching a copy.
#include "model/edges.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/subdivision.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

void expect_point(const point3_t &p, float x, float y, float z, const std::string &what)
{
    EXPECT_NEAR(p.x, x, 1e-6) << what;
    EXPECT_NEAR(p.y, y, 1e-6) << what;
    EXPECT_NEAR(p.z, z, 1e-6) << what;
}

bool near(const point3_t &p, float x, float y, float z)
{
    return std::fabs(p.x - x) < 1e-6 && std::fabs(p.y - y) < 1e-6 && std::fabs(p.z - z) < 1e-6;
}

std::vector<Vertex *> vertices_of(VorlObject *object)
{
    std::vector<Vertex *> out;
    for (listitem *v = object->vertexlist; v; v = v->next)
        out.push_back(static_cast<Vertex *>(v->data));
    return out;
}

std::vector<Surface *> surfaces_of(VorlObject *object)
{
    std::vector<Surface *> out;
    for (listitem *s = object->surfacelist; s; s = s->next)
        out.push_back(static_cast<Surface *>(s->data));
    return out;
}

// The copy's vertex at the point; fails the test when there is none.
Vertex *vertex_at(VorlObject *copy, float x, float y, float z)
{
    for (Vertex *vertex : vertices_of(copy))
        if (near(vertex->position, x, y, z))
            return vertex;
    ADD_FAILURE() << "no vertex at " << x << " " << y << " " << z;
    return nullptr;
}

double weight_sum(const Vertex *vertex)
{
    double sum = 0;
    for (int i = 0; i < vertex_weights(vertex).count; i++)
        sum += vertex_weights(vertex).items[i].weight;
    return sum;
}

std::vector<Vertex *> corner_vertices(Surface *surface)
{
    std::vector<Vertex *> out;
    for (listitem *c = surface->corners; c; c = c->next)
        out.push_back(static_cast<svertex_t *>(c->data)->vertex);
    return out;
}

// The copy's edge records are exactly the sides of its polygons, once each.
void expect_edges_are_sides(VorlObject *copy)
{
    auto key = [](Vertex *a, Vertex *b) {
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    std::set<std::pair<Vertex *, Vertex *>> sides, edges;
    for (Surface *surface : surfaces_of(copy)) {
        if (surface_get_type(surface) != SURFACE_POLYGON)
            continue;
        std::vector<Vertex *> corners = corner_vertices(surface);
        for (size_t i = 0; i < corners.size(); i++)
            sides.insert(key(corners[i], corners[(i + 1) % corners.size()]));
    }
    VorlEdgeArray *array = copy->get_edges();
    ASSERT_NE(array, nullptr);
    for (int i = 0; i < array->count; i++) {
        EXPECT_EQ(array->items[i]->num_surfaces, 0);
        EXPECT_EQ(array->items[i]->midpoint, nullptr);
        edges.insert(key(array->items[i]->vertex1, array->items[i]->vertex2));
    }
    EXPECT_EQ(static_cast<size_t>(array->count), edges.size()) << "an edge made twice";
    EXPECT_EQ(edges, sides);
}

// An object of one line through the points (closed or open).
VorlObject *line(const char *name, const std::vector<point3_t> &points, int type)
{
    std::vector<int> indices;
    for (size_t i = 0; i < points.size(); i++)
        indices.push_back(static_cast<int>(i));
    VorlObject *object = fixture::mesh(name, points, {indices});
    surface_set_type(object_get_surface_at(object, 0), type);
    return object;
}

// Gives object a triangle of three new vertices, as an edit or an undo
// that puts surfaces back does.
void add_triangle_to(VorlObject *object)
{
    Surface *surface = new_surface();
    for (const point3_t &p : {point3_t{0, 0, 0}, point3_t{1, 0, 0}, point3_t{0, 1, 0}}) {
        Vertex *vertex = new_vertex_set(p.x, p.y, p.z);
        object_add_vertex(object, vertex);
        surface_add_vertex(surface, vertex, 0, 0);
    }
    object_add_surface_head(object, surface);
}

class Subdivision : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_ = prefs;
        prefs.subdiv_max_level = 3;
        prefs.subdivision_max_polys = 150000;
        prefs.subdiv_hard_boundaries = 1;
    }
    void TearDown() override
    {
        prefs = saved_;
        fixture::reset_scene();
    }

    // The object in the world at the level (set through the setter).
    VorlObject *at_level(VorlObject *object, int level)
    {
        fixture::add_to_world(object);
        EXPECT_EQ(vorl_object_set_subdivision_level(object, level), 1);
        return object;
    }

    VorlPrefs saved_;
};

VorlObject *cube2(const char *name = "cube") { return fixture::cube(name, {-1, -1, -1}, 2.0f); }

// The cube with corners at +-1: every point of level 1 worked out from the
// rules (images at +-5/9, edge points at 0.75 off two axes, face points at
// the face centres), and the counts of levels 1 and 2.
TEST_F(Subdivision, CubeLevelsByNumbers)
{
    VorlObject *cube = at_level(cube2(), 1);
    VorlObject *copy = vorl_object_get_subdivision(cube);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numvert, 26);
    EXPECT_EQ(copy->numsurface, 24);
    ASSERT_NE(copy->get_edges(), nullptr);
    EXPECT_EQ(copy->get_edges()->count, 48);

    const float s = 5.0f / 9;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            for (int z = -1; z <= 1; z += 2) {
                Vertex *image = vertex_at(copy, x * s, y * s, z * s);
                ASSERT_NE(image, nullptr);
                ASSERT_NE(image->proxy, nullptr);
                expect_point(image->proxy->position, x, y, z, "proxy of an image");
                EXPECT_EQ(image->cage, 1);
                // The edge points on the three edges from this corner.
                EXPECT_EQ(vertex_at(copy, 0, y * 0.75f, z * 0.75f)->cage, 1);
                EXPECT_EQ(vertex_at(copy, x * 0.75f, 0, z * 0.75f)->cage, 1);
                EXPECT_EQ(vertex_at(copy, x * 0.75f, y * 0.75f, 0)->cage, 1);
            }
    for (int sign = -1; sign <= 1; sign += 2) {
        for (Vertex *face : {vertex_at(copy, sign, 0, 0), vertex_at(copy, 0, sign, 0),
                             vertex_at(copy, 0, 0, sign)}) {
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->cage, 0);
            EXPECT_EQ(face->proxy, nullptr);
        }
    }
    // Every surface stands for a cage surface, and faces its way.
    std::unordered_set<Surface *> cage_surfaces;
    for (Surface *surface : surfaces_of(cube))
        cage_surfaces.insert(surface);
    for (Surface *quad : surfaces_of(copy)) {
        EXPECT_EQ(quad->corner_count, 4);
        EXPECT_EQ(cage_surfaces.count(quad->proxy), 1u);
        const point3_t &c = quad->centre;
        const point3_t &n = quad->normal;
        EXPECT_GT(c.x * n.x + c.y * n.y + c.z * n.z, 0) << "a quad faces inwards";
    }
    // No corner of the cage keeps a link to an edge record freed after the
    // refinement.
    for (Surface *surface : surfaces_of(cube))
        for (listitem *c = surface->corners; c; c = c->next)
            EXPECT_EQ(static_cast<svertex_t *>(c->data)->edge, nullptr);

    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 2), 1);
    VorlObject *level2 = vorl_object_get_subdivision(cube);
    ASSERT_NE(level2, nullptr);
    EXPECT_EQ(cube->subdivisions.items[0], copy) << "level 1 is kept and refined again";
    EXPECT_EQ(level2->numvert, 98);
    EXPECT_EQ(level2->numsurface, 96);
    EXPECT_EQ(level2->get_edges()->count, 192);
    int on_cage_edges = 0;
    for (Vertex *vertex : vertices_of(level2))
        on_cage_edges += vertex->cage;
    EXPECT_EQ(on_cage_edges, 8 + 12 * 3);
    for (Surface *quad : surfaces_of(level2))
        EXPECT_EQ(cage_surfaces.count(quad->proxy), 1u) << "the cage surface, not level 1's";
}

// Counts the rules give for other shapes, and every weight list summing to
// 1 at levels 1 and 2.
TEST_F(Subdivision, CountsAndWeightSums)
{
    const std::vector<point3_t> fan_points = {
        {0, 0, 1},
        {1, 0, 0},
        {0.309017f, 0.951057f, 0},
        {-0.809017f, 0.587785f, 0},
        {-0.809017f, -0.587785f, 0},
        {0.309017f, -0.951057f, 0}};
    struct Case {
        const char *name;
        VorlObject *object;
        int vertices, surfaces, edges; // level 1
    };
    const Case cases[] = {
        {"cube", cube2(), 26, 24, 48},
        {"triangle", fixture::triangle("triangle"), 7, 3, 9},
        {"pentagon", fixture::mesh("pentagon", fan_points, {{1, 2, 3, 4, 5}}), 11, 5, 15},
        // Valence 5 at the apex: 6 + 10 edge points + 5 face points.
        {"fan", fixture::mesh("fan", fan_points,
                              {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 1}}),
         21, 15, 35},
        {"3x3 grid", fixture::grid("grid", 3, 3), 49, 36, 84},
        // A vertex whose only edge borders both surfaces.
        {"repeated corners",
         fixture::mesh("repeated", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
                       {{1, 0, 1, 2}, {1, 0, 1, 3}}),
         -1, 8, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        at_level(c.object, 1);
        VorlObject *copy = vorl_object_get_subdivision(c.object);
        ASSERT_NE(copy, nullptr);
        if (c.vertices >= 0) {
            EXPECT_EQ(copy->numvert, c.vertices);
        }
        EXPECT_EQ(copy->numsurface, c.surfaces);
        if (c.edges >= 0) {
            EXPECT_EQ(copy->get_edges()->count, c.edges);
            expect_edges_are_sides(copy);
        }
        ASSERT_EQ(vorl_object_set_subdivision_level(c.object, 2), 1);
        VorlObject *level2 = vorl_object_get_subdivision(c.object);
        ASSERT_NE(level2, nullptr);
        EXPECT_EQ(level2->numsurface, 4 * c.surfaces);
        if (c.edges >= 0)
            expect_edges_are_sides(level2);
        for (VorlObject *each : {copy, level2})
            for (Vertex *vertex : vertices_of(each)) {
                EXPECT_GT(vertex_weights(vertex).count, 0);
                EXPECT_NEAR(weight_sum(vertex), 1.0, 1e-6);
                ASSERT_TRUE(std::isfinite(vertex->position.x));
            }
    }
    // The apex (valence 5, at height 1 over a flat rim) comes down to
    // (F + 2R + 2V) / 5 = (1/3 + 1 + 2) / 5.
    VorlObject *fan = fixture::find("fan");
    ASSERT_EQ(vorl_object_set_subdivision_level(fan, 1), 1);
    Vertex *apex = vertex_at(vorl_object_get_subdivision(fan), 0, 0, 2.0f / 3);
    ASSERT_NE(apex, nullptr);
    EXPECT_EQ(vertex_weights(apex).count, 15 + 1 + 5 + 1);
}

// Two quads over the same four vertices, back to back: every vertex is
// inside with two edges, and takes 1/3 for the faces, 1/6 for each
// neighbour and 1/3 for itself.
TEST_F(Subdivision, TwoEdgeInteriorWeights)
{
    VorlObject *pillow = fixture::mesh("pillow", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                       {{0, 1, 2, 3}, {3, 2, 1, 0}});
    at_level(pillow, 1);
    VorlObject *copy = vorl_object_get_subdivision(pillow);
    ASSERT_NE(copy, nullptr);
    Vertex *corner = object_get_vertex_at(pillow, 0);
    Vertex *image = nullptr;
    for (Vertex *vertex : vertices_of(copy))
        if (vertex->proxy == corner)
            image = vertex;
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(vertex_weights(image).count, 8 + 2 + 1);
    double faces = 0;
    for (int i = 0; i < 8; i++)
        faces += vertex_weights(image).items[i].weight;
    EXPECT_NEAR(faces, 1.0 / 3, 1e-7);
    for (int i = 8; i < 10; i++) {
        EXPECT_NE(vertex_weights(image).items[i].vertex, corner);
        EXPECT_NEAR(vertex_weights(image).items[i].weight, 1.0 / 6, 1e-7);
    }
    EXPECT_EQ(vertex_weights(image).items[10].vertex, corner);
    EXPECT_NEAR(vertex_weights(image).items[10].weight, 1.0 / 3, 1e-7);
    EXPECT_NEAR(weight_sum(image), 1.0, 1e-6);
}

// A quad alone: with hard boundaries its corners stay at every level;
// without, each moves 0.75 itself and 0.125 towards each neighbour.
TEST_F(Subdivision, SingleQuadBoundaries)
{
    struct Case {
        int hard;
        int level;
        point3_t corner_image; // of the corner (0, 0)
    };
    const Case cases[] = {
        {1, 1, {0, 0, 0}},
        {1, 2, {0, 0, 0}},
        {0, 1, {0.125f, 0.125f, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("hard " + std::to_string(c.hard) + " level " + std::to_string(c.level));
        fixture::reset_scene();
        prefs.subdiv_hard_boundaries = c.hard;
        VorlObject *quad = at_level(fixture::grid("quad", 1, 1), c.level);
        VorlObject *copy = vorl_object_get_subdivision(quad);
        ASSERT_NE(copy, nullptr);
        Vertex *origin = object_get_vertex_at(quad, 0);
        int images = 0;
        for (Vertex *vertex : vertices_of(copy))
            if (vertex->proxy == origin) {
                images++;
                expect_point(vertex->position, c.corner_image.x, c.corner_image.y,
                             c.corner_image.z, "image of the corner");
            }
        EXPECT_EQ(images, 1);
    }
}

// Lines refine into lines: an open one of k corners into 2k - 1 with its
// ends fixed, a closed one into 2k; lines with no edge, and polygons of 2
// corners, are left out.
TEST_F(Subdivision, LinesAndSmallSurfaces)
{
    VorlObject *open = at_level(line("open", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, SURFACE_LINE), 1);
    VorlObject *copy = vorl_object_get_subdivision(open);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->numsurface, 1);
    Surface *refined = object_get_surface_at(copy, 0);
    EXPECT_EQ(surface_get_type(refined), SURFACE_LINE);
    std::vector<Vertex *> corners = corner_vertices(refined);
    ASSERT_EQ(corners.size(), 5u);
    const point3_t expected[5] = {{0, 0, 0}, {0.5f, 0, 0}, {0.875f, 0.125f, 0}, {1, 0.5f, 0},
                                  {1, 1, 0}};
    for (int i = 0; i < 5; i++)
        expect_point(corners[i]->position, expected[i].x, expected[i].y, expected[i].z,
                     "open line corner " + std::to_string(i));
    ASSERT_EQ(vorl_object_set_subdivision_level(open, 2), 1);
    corners = corner_vertices(object_get_surface_at(vorl_object_get_subdivision(open), 0));
    ASSERT_EQ(corners.size(), 9u);
    expect_point(corners.front()->position, 0, 0, 0, "first end at level 2");
    expect_point(corners.back()->position, 1, 1, 0, "last end at level 2");

    VorlObject *closed =
        at_level(line("closed", {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, SURFACE_CLOSEDLINE), 1);
    copy = vorl_object_get_subdivision(closed);
    ASSERT_NE(copy, nullptr);
    corners = corner_vertices(object_get_surface_at(copy, 0));
    ASSERT_EQ(corners.size(), 6u);
    expect_point(corners[0]->position, 0.5f, 0.5f, 0, "no fixed corner on a closed line");
    expect_point(corners[5]->position, 0, 2, 0, "closing edge's point");

    // A 2-corner polygon beside a triangle: only the triangle's quads.
    VorlObject *mixed = fixture::triangle("mixed");
    Surface *pair = new_surface();
    surface_add_vertex(pair, object_get_vertex_at(mixed, 0), 0, 0);
    surface_add_vertex(pair, object_get_vertex_at(mixed, 1), 0, 0);
    object_add_surface_head(mixed, pair);
    at_level(mixed, 1);
    copy = vorl_object_get_subdivision(mixed);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numsurface, 3);

    // Nothing to refine: no copy, and the level stays, so that a redraw
    // never changes what is saved; once the cage has surfaces to refine
    // again the copy is made.
    struct Empty {
        const char *name;
        VorlObject *object;
    };
    VorlObject *lonely = fixture::mesh("lonely", {{0, 0, 0}, {1, 0, 0}}, {{0, 1}});
    VorlObject *dot = line("dot", {{0, 0, 0}}, SURFACE_LINE);
    for (const Empty &e : {Empty{"empty", vorl_new_object()}, Empty{"2-corner polygon", lonely},
                           Empty{"1-corner line", dot}}) {
        SCOPED_TRACE(e.name);
        at_level(e.object, 2);
        EXPECT_EQ(vorl_object_get_subdivision(e.object), nullptr);
        EXPECT_EQ(vorl_object_get_subdivision(e.object), nullptr);
        EXPECT_EQ(e.object->subdivision_level, 2);
        EXPECT_EQ(e.object->subdivision_count, 0);
        add_triangle_to(e.object);
        VorlObject *refined = vorl_object_get_subdivision(e.object);
        ASSERT_NE(refined, nullptr);
        EXPECT_EQ(refined->numsurface, 12);
    }
}

// The texture coordinates of an edge point are the means of the corners of
// each quad it lies in, so a seam stays a seam.
TEST_F(Subdivision, TextureSeamStays)
{
    VorlObject *pair = fixture::grid("pair", 2, 1);
    // Vertices 1 and 4 form the shared edge x = 1; the left quad maps it to
    // u 1, the right one to u 0.
    for (Surface *surface : surfaces_of(pair)) {
        const bool left = surface->centre.x < 1;
        for (listitem *c = surface->corners; c; c = c->next) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            const float x = corner->vertex->position.x;
            corner->u = left ? x : x - 1;
            corner->v = corner->vertex->position.y;
        }
    }
    at_level(pair, 1);
    VorlObject *copy = vorl_object_get_subdivision(pair);
    ASSERT_NE(copy, nullptr);
    // The shared edge's point: 0.25 for each end plus 1/16 of each corner.
    Vertex *seam = vertex_at(copy, 1, 0.5f, 0);
    ASSERT_NE(seam, nullptr);
    int left = 0, right = 0;
    for (Surface *quad : surfaces_of(copy))
        for (listitem *c = quad->corners; c; c = c->next) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            if (corner->vertex != seam)
                continue;
            const bool from_left = quad->proxy->centre.x < 1;
            EXPECT_FLOAT_EQ(corner->u, from_left ? 1.0f : 0.0f);
            EXPECT_FLOAT_EQ(corner->v, 0.5f);
            (from_left ? left : right)++;
        }
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, 2);
}

// A moved cage vertex re-positions the copies from their weights: the same
// copies, the same points as a rebuild, and only the refined vertices that
// depend on it written (dirty).
TEST_F(Subdivision, MovedVertexRepositionsWithoutRebuild)
{
    VorlObject *cube = at_level(cube2(), 2);
    VorlObject *level2 = vorl_object_get_subdivision(cube);
    ASSERT_NE(level2, nullptr);
    VorlObject *level1 = cube->subdivisions.items[0];
    cube->refresh();
    for (VorlObject *copy : {level1, level2})
        for (Vertex *vertex : vertices_of(copy))
            vertex->dirty = 0;

    Vertex *moved = object_get_vertex_at(cube, 6);
    point3_t to = {1.5f, 2.0f, 0.75f};
    vertex_set_point(moved, &to);
    vorl_position_subdivided_vertices(level1);
    int written = 0;
    for (Vertex *vertex : vertices_of(level1)) {
        bool depends = false;
        for (int i = 0; i < vertex_weights(vertex).count; i++)
            depends = depends || vertex_weights(vertex).items[i].vertex == moved;
        EXPECT_EQ(vertex->dirty, depends);
        written += vertex->dirty;
    }
    EXPECT_GT(written, 0);

    cube->refresh();
    EXPECT_EQ(vorl_object_get_subdivision(cube), level2) << "re-positioned, not rebuilt";
    EXPECT_EQ(cube->subdivisions.items[0], level1);
    std::vector<point3_t> repositioned;
    for (Vertex *vertex : vertices_of(level2))
        repositioned.push_back(vertex->position);

    cube->subdivisions_dirty = 1;
    VorlObject *rebuilt = vorl_object_get_subdivision(cube);
    ASSERT_NE(rebuilt, nullptr);
    std::vector<Vertex *> fresh = vertices_of(rebuilt);
    ASSERT_EQ(fresh.size(), repositioned.size());
    for (size_t i = 0; i < fresh.size(); i++)
        expect_point(fresh[i]->position, repositioned[i].x, repositioned[i].y, repositioned[i].z,
                     "vertex " + std::to_string(i));
}

// After the level is lowered the deeper copy waits to be freed on the next
// request; a vertex move meanwhile must recalculate the normals of the copy
// that request serves.
TEST_F(Subdivision, MovedVertexRenormalsTheCopyAtTheLevel)
{
    VorlObject *cube = at_level(cube2(), 2);
    ASSERT_NE(vorl_object_get_subdivision(cube), nullptr);
    cube->refresh();
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 1), 1);
    ASSERT_EQ(cube->subdivision_count, 2);
    VorlObject *level1 = cube->subdivisions.items[0];

    point3_t to = {3.0f, 3.0f, 3.0f};
    vertex_set_point(object_get_vertex_at(cube, 6), &to);
    cube->refresh();
    ASSERT_EQ(vorl_object_get_subdivision(cube), level1);
    std::vector<point3_t> refreshed;
    for (Surface *surface : surfaces_of(level1))
        refreshed.push_back(surface->normal);
    level1->calc_surface_normals_force();
    std::vector<Surface *> surfaces = surfaces_of(level1);
    for (size_t i = 0; i < surfaces.size(); i++)
        expect_point(refreshed[i], surfaces[i]->normal.x, surfaces[i]->normal.y,
                     surfaces[i]->normal.z, "surface " + std::to_string(i));
}

// Everything a copy shows, in list order: each vertex's position, each
// surface's normal and centre, each corner's vertex (by its place in the
// vertex list), texture coordinates and normal.
struct Shown {
    std::vector<float> values;
    std::vector<size_t> corner_vertices;
};

Shown shown(VorlObject *copy)
{
    Shown out;
    std::unordered_map<const Vertex *, size_t> place;
    auto add = [&out](const point3_t &p) { out.values.insert(out.values.end(), {p.x, p.y, p.z}); };
    for (Vertex *vertex : vertices_of(copy)) {
        place.emplace(vertex, place.size());
        add(vertex->position);
    }
    for (Surface *surface : surfaces_of(copy)) {
        add(surface->normal);
        add(surface->centre);
        for (listitem *c = surface->corners; c; c = c->next) {
            const svertex_t *corner = static_cast<svertex_t *>(c->data);
            out.corner_vertices.push_back(place.at(corner->vertex));
            out.values.insert(out.values.end(), {corner->u, corner->v});
            add(corner->normal);
        }
    }
    return out;
}

// Moves some of the dome's vertices in two rounds, refreshing its copy
// after each, and compares the copy with a fresh build.
void expect_refresh_equals_fresh_build(VorlObject *dome)
{
    ASSERT_NE(vorl_object_get_subdivision(dome), nullptr);
    dome->refresh();
    // Two rounds: the second refresh reuses what the first kept with the
    // copy.
    const struct {
        int round;
        int vertex;
        point3_t by;
    } moves[] = {{0, 0, {0.1f, -0.2f, 0.3f}},
                 {0, 5, {0.0f, 0.05f, -0.4f}},
                 {0, 140, {-0.3f, 0.2f, 0.1f}},
                 {1, 5, {0.2f, 0.1f, 0.0f}},
                 {1, 71, {0.0f, -0.1f, 0.25f}}};
    for (int round = 0; round < 2; round++) {
        for (const auto &move : moves) {
            if (move.round != round)
                continue;
            Vertex *vertex = object_get_vertex_at(dome, move.vertex);
            point3_t to = {vertex->position.x + move.by.x, vertex->position.y + move.by.y,
                           vertex->position.z + move.by.z};
            vertex_set_point(vertex, &to);
        }
        dome->refresh_subdivision();
    }
    VorlObject *refreshed_copy = vorl_object_get_subdivision(dome);
    for (Vertex *vertex : vertices_of(refreshed_copy))
        ASSERT_EQ(vertex->dirty, 0) << "a refresh leaves the copy's vertices clean";
    const Shown refreshed = shown(refreshed_copy);

    dome->subdivisions_dirty = 1;
    VorlObject *rebuilt = vorl_object_get_subdivision(dome);
    ASSERT_NE(rebuilt, nullptr);
    const Shown fresh = shown(rebuilt);
    EXPECT_EQ(refreshed.corner_vertices, fresh.corner_vertices);
    ASSERT_EQ(refreshed.values.size(), fresh.values.size());
    size_t differing = 0;
    for (size_t i = 0; i < fresh.values.size(); i++)
        if (std::memcmp(&refreshed.values[i], &fresh.values[i], sizeof(float)) != 0 &&
            differing++ == 0)
            ADD_FAILURE() << "first difference at value " << i << ": " << refreshed.values[i]
                          << " refreshed, " << fresh.values[i] << " built";
    EXPECT_EQ(differing, 0u);
}

// A refresh after cage moves leaves the copy bit for bit as a fresh build
// of the moved cage makes it: positions, normals, centres, corners and their
// order. The dome has a boundary, a fan of triangles and quads, so every
// rule and both the smoothed and the fan normals are met; at a small crease
// angle some neighbours stay out of a corner's sum.
TEST_F(Subdivision, RefreshedCopyEqualsFreshBuild)
{
    for (bool small_crease : {false, true}) {
        VorlObject *dome = at_level(fixture::hemisphere("dome", 70, 3), 2);
        if (small_crease)
            dome->crease = 6;
        SCOPED_TRACE(testing::Message() << "crease " << dome->crease);
        expect_refresh_equals_fresh_build(dome);
    }
}

// The texture coordinates of every corner of the object's copies, level by
// level, each copy's corners in list order.
std::vector<std::vector<float>> copies_uv(VorlObject *object)
{
    std::vector<std::vector<float>> levels;
    for (VorlObject *copy : vorl_object_cached_subdivisions(object)) {
        levels.emplace_back();
        for (Surface *surface : surfaces_of(copy))
            for (listitem *c = surface->corners; c; c = c->next) {
                levels.back().push_back(static_cast<svertex_t *>(c->data)->u);
                levels.back().push_back(static_cast<svertex_t *>(c->data)->v);
            }
    }
    return levels;
}

// Edited texture coordinates reach the copies without a rebuild: the same
// copies then hold, bit for bit, what a fresh build from the edited cage
// gives them, on polygons of three and four corners, open and closed lines
// beside a polygon too small to refine, at both levels.
TEST_F(Subdivision, EditedTextureCoordinatesReachTheCopies)
{
    VorlObject *dome = fixture::hemisphere("dome", 12, 3);
    auto add = [&](std::vector<int> corners, int type) {
        Surface *surface = new_surface();
        for (int i : corners)
            surface_add_vertex(surface, object_get_vertex_at(dome, i), 0, 0);
        surface_set_type(surface, type);
        object_add_surface_head(dome, surface);
    };
    add({0, 1, 2}, SURFACE_LINE);
    add({3, 4, 5}, SURFACE_CLOSEDLINE);
    add({6, 7}, SURFACE_POLYGON);
    at_level(dome, 2);
    ASSERT_NE(vorl_object_get_subdivision(dome), nullptr);
    const std::vector<VorlObject *> copies = vorl_object_cached_subdivisions(dome);
    ASSERT_EQ(copies.size(), 2u);
    const std::vector<std::vector<float>> before = copies_uv(dome);

    int n = 0;
    for (Surface *surface : surfaces_of(dome))
        for (listitem *c = surface->corners; c; c = c->next, n++) {
            svertex_t *corner = static_cast<svertex_t *>(c->data);
            corner->u = 0.1f + 0.37f * float(n % 11);
            corner->v = 0.3f - 0.21f * float(n % 7);
        }
    vorl_object_texture_coords_changed(dome);
    EXPECT_EQ(vorl_object_cached_subdivisions(dome), copies) << "no rebuild";
    EXPECT_EQ(dome->subdivisions_dirty, 0);
    const std::vector<std::vector<float>> edited = copies_uv(dome);
    EXPECT_NE(edited, before);

    dome->subdivisions_dirty = 1;
    ASSERT_NE(vorl_object_get_subdivision(dome), nullptr);
    const std::vector<std::vector<float>> rebuilt = copies_uv(dome);
    ASSERT_EQ(edited.size(), rebuilt.size());
    for (size_t level = 0; level < rebuilt.size(); level++) {
        ASSERT_EQ(edited[level].size(), rebuilt[level].size());
        EXPECT_EQ(0, std::memcmp(edited[level].data(), rebuilt[level].data(),
                                 rebuilt[level].size() * sizeof(float)))
            << "level " << level + 1;
    }
}

// A stale cache is never served: a topology change or the dirty mark
// rebuild it on the next request, also when the level set is the cached
// one.
TEST_F(Subdivision, StaleCacheIsRebuilt)
{
    VorlObject *cube = at_level(cube2(), 1);
    ASSERT_NE(vorl_object_get_subdivision(cube), nullptr);

    Surface *top = object_get_surface_at(cube, 0);
    ASSERT_EQ(object_remove_surface(cube, top), 1);
    surface_free(top);
    VorlObject *copy = vorl_object_get_subdivision(cube);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numsurface, 20);
    EXPECT_EQ(copy->numvert, 8 + 12 + 5);

    cube->subdivisions_dirty = 1;
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 1), 1);
    EXPECT_EQ(cube->subdivisions_dirty, 1) << "the cached level keeps a stale cache stale";
    ASSERT_NE(vorl_object_get_subdivision(cube), nullptr);
    EXPECT_EQ(cube->subdivisions_dirty, 0);

    // Lowering a level frees the deeper copies on the next request.
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 3), 1);
    ASSERT_NE(vorl_object_get_subdivision(cube), nullptr);
    EXPECT_EQ(cube->subdivision_count, 3);
    VorlObject *level1 = cube->subdivisions.items[0];
    ASSERT_EQ(vorl_object_set_subdivision_level(cube, 1), 1);
    EXPECT_EQ(vorl_object_get_subdivision(cube), level1);
    EXPECT_EQ(cube->subdivision_count, 1);
}

// A level saved in the native file comes back, and so do its copies.
TEST_F(Subdivision, NativeFileKeepsTheLevel)
{
    create_palette();
    TempDir dir("vorl_subdivision_");
    ASSERT_FALSE(dir.path().empty());
    at_level(cube2("box"), 2);
    const std::string path = dir.path() + "/box.vorl";
    testing::internal::CaptureStdout();
    const int written = write_vorl_object(path.c_str(), world);
    VorlObject *loaded = written ? readfile_vorl2(path.c_str()) : nullptr;
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(written, 1);
    ASSERT_NE(loaded, nullptr);
    VorlObject *box = object_get_kid_at(loaded, 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->subdivision_level, 2);
    VorlObject *copy = vorl_object_get_subdivision(box);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->numvert, 98);
    EXPECT_EQ(copy->numsurface, 96);
    object_free(loaded);
}

// The detached copy is a plain object: no weights, proxies, drag offsets,
// cage bits or edge records; the object keeps its cage at level 0.
TEST_F(Subdivision, DetachedCopyIsClean)
{
    VorlObject *cube = at_level(cube2(), 2);
    VorlObject *level2 = vorl_object_get_subdivision(cube);
    ASSERT_NE(level2, nullptr);
    // As a drag leaves it on a vertex of the copy drawn.
    vertex_set_offset(object_get_vertex_at(level2, 0), {0.5f, 0, 0});
    VorlObject *detached = cube->get_and_remove_subdivision();
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(detached->numvert, 98);
    EXPECT_EQ(detached->numsurface, 96);
    EXPECT_EQ(detached->get_edges(), nullptr);
    for (Vertex *vertex : vertices_of(detached)) {
        EXPECT_EQ(vertex_weights(vertex).count, 0);
        EXPECT_EQ(vertex->proxy, nullptr);
        EXPECT_EQ(vertex->cage, 0);
        expect_point(vertex_offset(vertex), 0, 0, 0, "offset");
    }
    for (Surface *surface : surfaces_of(detached))
        EXPECT_EQ(surface->proxy, nullptr);
    EXPECT_EQ(cube->subdivision_level, 0);
    EXPECT_EQ(cube->subdivision_count, 0);
    EXPECT_EQ(cube->numvert, 8);
    EXPECT_EQ(cube->get_and_remove_subdivision(), nullptr);
    object_delete(detached);
}

// Each vertex goes to the mean of the centres of the surfaces at its
// corners; one that no surface uses stays.
TEST_F(Subdivision, SmoothVerticesNew)
{
    VorlObject *pair = fixture::grid("pair", 2, 1);
    point3_t apart = {7, 7, 7};
    object_add_vertex_head(pair, new_vertex_set(apart.x, apart.y, apart.z));
    smooth_vertices_new(pair);
    // Bottom row 0 1 2, top row 3 4 5 (after the extra vertex at the head).
    expect_point(object_get_vertex_at(pair, 0)->position, 7, 7, 7, "unused");
    expect_point(object_get_vertex_at(pair, 1)->position, 0.5f, 0.5f, 0, "one quad");
    expect_point(object_get_vertex_at(pair, 2)->position, 1, 0.5f, 0, "two quads");
    object_delete(pair);
}

} // namespace

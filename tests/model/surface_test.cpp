// Tests of surfaces: corner-list operations, accessors, area, coplanarity and
// the operations over lists of surfaces.
#include "model/entity.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

//   D(0,2) ---- C(2,2) ---- F(4,2)
//     |           |           |
//   A(0,0) ---- B(2,0) ---- E(4,0)          X(9,9,9) lies apart
const std::map<char, point3_t> kPoints = {
    {'A', {0, 0, 0}}, {'B', {2, 0, 0}}, {'C', {2, 2, 0}}, {'D', {0, 2, 0}},
    {'E', {4, 0, 0}}, {'F', {4, 2, 0}}, {'X', {9, 9, 9}},
};

// The expected messages are built with this, so it must render a pointer the way the printed lines
// do: lowercase hex digits with no 0x prefix and no padding.
std::string address_text(const void *p)
{
    // 32 bytes hold the 16 hex digits of a 64-bit value plus the terminating zero, with room to
    // spare.
    char text[32];
    snprintf(text, sizeof text, "%lx", (unsigned long)(uintptr_t)p);
    return text;
}

// An object holding the named vertices A..F and X, in that order.
class SurfaceTest : public testing::Test {
protected:
    // Every surface a test builds with make_surface(corners) lands in this object unless told
    // otherwise; TearDown deletes it with whatever surfaces and vertices it still holds.
    VorlObject *object = nullptr;
    // Lets the tables name corners by letter; a test that deletes one of these vertices also
    // erases its entry, so vertex() and corners_of never touch a freed pointer.
    std::map<char, Vertex *> named;

    // kPoints is a std::map, so the loop visits its keys in order and the vertices are added to
    // the object as A, B, C, D, E, F, X.
    void SetUp() override
    {
        init_classes();
        object = vorl_new_object();
        for (const auto &entry : kPoints) {
            point3_t p = entry.second;
            named[entry.first] = object_add_new_vertex(object, &p);
        }
    }

    void TearDown() override
    {
        // object stays null if SetUp stopped before making it; surfaces still in the object are
        // left for object_delete, while tests free the ones they kept out of it themselves.
        if (object)
            object_delete(object);
    }

    // Letter 0 maps to nullptr, which the tables use for an unused vertex argument; an unknown
    // letter makes map::at throw, failing the test instead of passing a stray pointer.
    Vertex *vertex(char name) { return name ? named.at(name) : nullptr; }

    // Corner i gets u = i, v = 10 + i and the normal (0, 0, 1 + i).
    Surface *make_surface(const char *corners, bool add_to_object = true)
    {
        Surface *surface = new_surface();
        for (int i = 0; corners[i]; i++) {
            svertex_t *corner = surface_add_vertex(surface, vertex(corners[i]), float(i),
                                                   float(10 + i));
            // The per-corner values make corners tell apart after a move: for "ABC", A gets u 0, v
            // 10, normal z 1 and C gets u 2, v 12, normal z 3.
            corner->normal = {0, 0, float(1 + i)};
        }
        // With add_to_object false the surface has no owner and the caller must free it with
        // surface_free.
        if (add_to_object)
            object_add_surface(object, surface);
        return surface;
    }

    // The corners as vertex names; '*' for a vertex outside the named set.
    std::string corners_of(Surface *surface)
    {
        std::string text;
        // Walks the corner list in order; each link's data is an svertex_t whose vertex is mapped
        // back to its letter by a linear search of named.
        for (listitem *link = surface->corners; link; link = link->next) {
            Vertex *v = static_cast<svertex_t *>(link->data)->vertex;
            // Any vertex not in named, such as one made by surface_insert_vertex, shows as '*',
            // and a repeated vertex shows its letter each time.
            char name = '*';
            for (const auto &entry : named)
                if (entry.second == v)
                    name = entry.first;
            text += name;
        }
        return text;
    }
};

TEST_F(SurfaceTest, NewSurfaceDefaultsAndFlagWord)
{
    Surface *surface = new_surface();
    EXPECT_EQ(surface_get_type(surface), SURFACE_POLYGON);
    EXPECT_EQ(surface_get_shading(surface), 1);
    EXPECT_EQ(surface_get_twosided(surface), 1);
    EXPECT_EQ(vorl_surface_get_col(surface), 1);
    EXPECT_EQ(vorl_surface_get_flags(surface), 0x30);
    EXPECT_EQ(surface->needs_recalc, 1);
    EXPECT_EQ(surface->corner_count, 0);

    vorl_surface_set_flags(surface, 0x12);
    EXPECT_EQ(surface_get_type(surface), SURFACE_LINE);
    EXPECT_EQ(surface_get_shading(surface), 1);
    EXPECT_EQ(surface_get_twosided(surface), 0);
    // The flag word is read here as type in the low three bits, shading at 0x10 and two-sidedness
    // at 0x20: 0x30 is polygon, shaded, two-sided; 0x12 is type 2, shaded, one-sided.
    surface_set_type(surface, 0xF); // only the low three bits are kept
    EXPECT_EQ(surface_get_type(surface), 7);
    // 0x17 is the shading bit 0x10 kept from 0x12 with the type field now 7, so setting the type
    // replaces those three bits rather than OR-ing into them.
    EXPECT_EQ(vorl_surface_get_flags(surface), 0x17);
    surface_free(surface);
}

// A surface holds a 16-bit palette index: one it cannot hold is refused
// with a line, never narrowed to another material.
TEST_F(SurfaceTest, MaterialIndexBeyondSixteenBitsIsRefused)
{
    const struct {
        int index;
        int kept;
    } kCases[] = {{0, 0}, {65535, 65535}, {65536, 1}, {70000, 1}, {-1, 1}};
    // Shared tail of the refusal line, used both for a single surface and for the whole-object
    // call below.
    const std::string refusal = " is outside 0 to 65535 - material not changed\n";
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.index);
        Surface *surface = new_surface();
        testing::internal::CaptureStdout();
        // Indices 65536, 70000 and -1 are refused, so the colour stays at the default 1 and
        // exactly one line is printed; 0 and 65535 are stored and print nothing.
        surface_set_col(surface, c.index);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(vorl_surface_get_col(surface), c.kept);
        // The expected output is empty exactly when the kept value equals the index asked for.
        EXPECT_EQ(out, c.kept == c.index ? ""
                                         : "surface_set_col: palette index " +
                                               std::to_string(c.index) + refusal);
        surface_free(surface);
    }
    // Over a tree: one line, no surface changed.
    make_surface("ABC");
    // Both surfaces go into the fixture's object so object_set_col_index has two to refuse.
    make_surface("ACD");
    testing::internal::CaptureStdout();
    // The call returns 0 and prints the refusal once for the whole object, not once per surface;
    // the loop then confirms both still hold material 1.
    EXPECT_EQ(object_set_col_index(object, 65536), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "surface_set_col: palette index 65536" + refusal);
    for (listitem *link = object->surfacelist; link; link = link->next)
        EXPECT_EQ(vorl_surface_get_col(static_cast<Surface *>(link->data)), 1);
}

TEST_F(SurfaceTest, AddVertexNullPrintsAndSkips)
{
    Surface *surface = make_surface("AB", false);
    // Cleared so that the 1 expected afterwards shows the calls below set it.
    surface->needs_recalc = 0;
    const std::string line =
        "surface_add_vertex - attempt to add NULL vertex being added to surface - not good\n";

    testing::internal::CaptureStdout();
    EXPECT_EQ(surface_add_vertex(surface, nullptr, 0, 0), nullptr);
    EXPECT_EQ(surface_add_vertex_head(surface, nullptr, 0, 0), nullptr);
    // A null middle vertex is skipped with the same line while C and D are still added, so "AB"
    // becomes "ABCD" with four corners.
    surface_add_tri_refs(surface, vertex('C'), nullptr, vertex('D'));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), line + line + line);
    EXPECT_EQ(corners_of(surface), "ABCD");
    EXPECT_EQ(surface->corner_count, 4);
    EXPECT_EQ(surface->needs_recalc, 1);
    surface_free(surface);
}

// surface_add_quad_refs gives its corners the unit square's coordinates in corner order; index 4
// is past the end and -1 is before it, both giving nullptr.
TEST_F(SurfaceTest, QuadRefsGetUnitSquareCoordinates)
{
    Surface *surface = new_surface();
    surface_add_quad_refs(surface, vertex('A'), vertex('B'), vertex('C'), vertex('D'));
    static const float kUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        svertex_t *corner = surface_get_svertex_at(surface, i);
        EXPECT_EQ(corner->u, kUV[i][0]);
        EXPECT_EQ(corner->v, kUV[i][1]);
    }
    EXPECT_EQ(surface_get_svertex_at(surface, 4), nullptr);
    EXPECT_EQ(surface_get_vertex(surface, -1), nullptr);
    surface_free(surface);
}

// The count field is 16-bit: a corner past 65535 must be refused, not
// wrap the count.
TEST_F(SurfaceTest, CornerCountRefusedPast65535)
{
    Surface *surface = new_surface();
    // B is put at the head first and every A after it, so B ends as the last corner and A as the
    // first.
    surface_add_vertex_head(surface, vertex('B'), 0, 0);
    for (int i = 1; i < kMaxSurfaceCorners; i++)
        ASSERT_NE(surface_add_vertex_head(surface, vertex('A'), 0, 0), nullptr);
    object_add_surface(object, surface);
    // One B plus kMaxSurfaceCorners - 1 A's makes kMaxSurfaceCorners corners, which this assertion
    // pins at 65535, the most the 16-bit count can hold.
    ASSERT_EQ(surface->corner_count, 65535);

    // spare is one corner record that the over-long list below points at from every link, 65536
    // times.
    svertex_t *spare = new_svertex(vertex('C'), 0, 0);
    listitem *too_long = nullptr;
    for (int i = 0; i <= kMaxSurfaceCorners; i++)
        list_add_item_head(&too_long, spare);
    // Kept, with the vertex count, to show every refused call below left both the corner list and
    // the object untouched.
    listitem *old_corners = surface->corners;
    int vertices = object->numvert;

    testing::internal::CaptureStdout();
    EXPECT_EQ(surface_add_vertex(surface, vertex('C'), 0, 0), nullptr);
    EXPECT_EQ(surface_add_vertex_head(surface, vertex('C'), 0, 0), nullptr);
    EXPECT_EQ(surface_add_svertex(surface, spare), nullptr);
    EXPECT_EQ(surface_add_svertex_head(surface, spare), nullptr);
    // A and B are the first and last corners, the closing edge, so only the corner limit can stop
    // this insert; a new midpoint vertex in the object would show in numvert.
    EXPECT_EQ(surface_insert_vertex(surface, vertex('A'), vertex('B'), nullptr), nullptr);
    // When refused, the call hands back the list it was given, which therefore stays the caller's
    // to free.
    EXPECT_EQ(vorl_surface_replace_svlist(surface, too_long), too_long);
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(surface->corner_count, 65535);
    EXPECT_EQ(surface->corners, old_corners);
    EXPECT_EQ(list_count(surface->corners), 65535);
    EXPECT_EQ(object->numvert, vertices);
    // Six refused calls must give six lines; only the surface_add_vertex line is checked word for
    // word.
    size_t lines = 0;
    for (char c : out)
        lines += c == '\n';
    EXPECT_EQ(lines, 6u) << out;
    EXPECT_NE(out.find("surface_add_vertex - surface " + address_text(surface) +
                       " already has 65535 corners - corner not added\n"),
              std::string::npos)
        << out;
    // list_free frees only the links here; the one shared corner record is freed once, separately.
    list_free(&too_long);
    svertex_free(spare);
}

// One row per call: run adapts each surface operation to a common signature, a and b are vertex
// letters (0 for none), result is the expected return and after the corners left behind.
struct CornerCase {
    const char *name;
    const char *corners;
    int (*run)(Surface *surface, Vertex *a, Vertex *b);
    char a, b;
    int result;
    const char *after;
};

int run_optimize(Surface *s, Vertex *, Vertex *)
{
    return surface_optimize(s);
}
int run_remove_vertex(Surface *s, Vertex *a, Vertex *)
{
    return surface_remove_vertex(s, a);
}
int run_replace_all(Surface *s, Vertex *a, Vertex *b)
{
    return surface_replace_vertex_all(s, a, b);
}
int run_delete_first_corner_at(Surface *s, Vertex *a, Vertex *)
{
    return surface_delete_svertex(s, surface_get_svertex(s, a));
}
int run_vertex_index(Surface *s, Vertex *a, Vertex *)
{
    return surface_vertex_index(s, a);
}
int run_contains_pair(Surface *s, Vertex *a, Vertex *b)
{
    return surface_contains_vertex_pair(s, a, b);
}
// The order change returns nothing, so the adapter returns 0 to match the table.
int run_change_order(Surface *s, Vertex *, Vertex *)
{
    surface_change_vertex_order(s);
    return 0;
}

// For "ABABA", A at corners 1, 3 and 5 gives three pairs and B at 2 and 4 one more, hence 4; the
// result keeps each vertex once, in first-seen order, as "AB".
const CornerCase kCornerCases[] = {
    // The pair count is taken over the list as it was: A, A, A holds the
    // pairs (1, 2), (1, 3) and (2, 3).
    {"OptimizeRepeatOnce", "ABAC", run_optimize, 0, 0, 1, "ABC"},
    {"OptimizeTriple", "AAA", run_optimize, 0, 0, 3, "A"},
    {"OptimizeTwoVertices", "ABABA", run_optimize, 0, 0, 4, "AB"},
    {"OptimizeNothing", "ABCD", run_optimize, 0, 0, 0, "ABCD"},
    {"RemoveVertexEveryCorner", "ABAC", run_remove_vertex, 'A', 0, 2, "BC"},
    {"RemoveVertexAbsent", "ABC", run_remove_vertex, 'D', 0, 0, "ABC"},
    {"ReplaceAll", "ABAC", run_replace_all, 'A', 'D', 2, "DBDC"},
    {"DeleteSvertex", "ABAC", run_delete_first_corner_at, 'A', 0, 1, "BAC"},
    {"DeleteSvertexAbsent", "ABC", run_delete_first_corner_at, 'D', 0, 0, "ABC"},
    {"VertexIndexFirst", "ABAC", run_vertex_index, 'A', 0, 0, "ABAC"},
    {"VertexIndexAbsent", "ABC", run_vertex_index, 'D', 0, -1, "ABC"},
    {"PairSameVertex", "ABC", run_contains_pair, 'B', 'B', 1, "ABC"},
    {"PairBoth", "ABC", run_contains_pair, 'C', 'A', 1, "ABC"},
    {"PairOneMissing", "ABC", run_contains_pair, 'A', 'D', 0, "ABC"},
    {"ChangeOrderFirstToLast", "ABCD", run_change_order, 0, 0, 0, "BCDA"},
    {"ChangeOrderTwoCorners", "AB", run_change_order, 0, 0, 0, "BA"},
    {"ChangeOrderRepeatedVertex", "ABA", run_change_order, 0, 0, 0, "BAA"},
    {"ChangeOrderOneCorner", "A", run_change_order, 0, 0, 0, "A"},
    {"ChangeOrderNoCorners", "", run_change_order, 0, 0, 0, ""},
};

TEST_F(SurfaceTest, CornerListOperations)
{
    for (const CornerCase &c : kCornerCases) {
        SCOPED_TRACE(c.name);
        Surface *surface = make_surface(c.corners, false);
        // Zeroed so the value afterwards tells whether the operation itself asked for a
        // recalculation.
        surface->needs_recalc = 0;
        EXPECT_EQ(c.run(surface, vertex(c.a), vertex(c.b)), c.result);
        EXPECT_EQ(corners_of(surface), c.after);
        EXPECT_EQ(surface->corner_count, list_count(surface->corners));
        // A recalculation must be flagged exactly when the corners changed: queries, a no-op
        // optimize and a single- or no-corner order change leave it 0.
        EXPECT_EQ(surface->needs_recalc, std::string(c.after) != c.corners);
        surface_free(surface);
    }
}

TEST_F(SurfaceTest, ChangeVertexOrderMovesTheCornerRecordAndMarksTheOwner)
{
    Surface *surface = make_surface("ABC");
    svertex_t *first = surface_get_svertex_at(surface, 0);
    // The surface is in the object so it has an owner; the flag is cleared to see the order change
    // set it.
    object->geometry_changed = 0;
    surface_change_vertex_order(surface);
    // The first corner's record itself moves to the end, so its u 0 and v 10 travel with it rather
    // than being copied.
    EXPECT_EQ(surface_get_svertex_at(surface, 2), first); // the same record, u and v kept
    EXPECT_EQ(first->u, 0.0f);
    EXPECT_EQ(first->v, 10.0f);
    EXPECT_EQ(object->geometry_changed, 1);
}

TEST_F(SurfaceTest, PrintSurfaceGivesAddressAndCornerCount)
{
    Surface *surface = make_surface("ABCD");
    testing::internal::CaptureStdout();
    print_surface(surface);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "surface " + address_text(surface) + " numvert 4\n");
}

struct InsertCase {
    const char *name;
    const char *corners;
    char a, b;
    const char *after; // '*' marks the new corner; NULL: refused
    // middle is the expected position of the new vertex, the midpoint of a and b; it is unused for
    // refused rows.
    point3_t middle;
};

// On the closing edge the new corner goes at the head; elsewhere it goes between the two corners,
// whichever way round a and b are given: B and C in "ABCD" give (2, 1, 0) and "AB*CD".
const InsertCase kInsertCases[] = {
    {"ClosingEdge", "ABCD", 'D', 'A', "*ABCD", {0, 1, 0}},
    {"ClosingEdgeReversed", "ABCD", 'A', 'D', "*ABCD", {0, 1, 0}},
    {"Middle", "ABCD", 'B', 'C', "AB*CD", {2, 1, 0}},
    {"MiddleReversed", "ABCD", 'C', 'B', "AB*CD", {2, 1, 0}},
    {"FirstEdge", "ABCD", 'A', 'B', "A*BCD", {1, 0, 0}},
    {"TwoCornerLine", "AB", 'B', 'A', "A*B", {1, 0, 0}},
    // The first corners decide: B first comes last, so this is the closing
    // edge although A and B also neighbour inside the ring.
    {"ClosingEdgeOverAnInnerPair", "ACAB", 'A', 'B', "*ACAB", {1, 0, 0}},
    {"FirstOfRepeatedPairs", "ABCDAB", 'A', 'B', "A*BCDAB", {1, 0, 0}},
    {"Diagonal", "ABCD", 'A', 'C', nullptr, {}},
    {"VertexNotInSurface", "ABCD", 'A', 'E', nullptr, {}},
    {"BothNotInSurface", "ABCD", 'E', 'F', nullptr, {}},
    {"SameVertex", "ABCD", 'B', 'B', nullptr, {}},
};

TEST_F(SurfaceTest, InsertVertexBetweenAdjacentCornersOnly)
{
    for (const InsertCase &c : kInsertCases) {
        SCOPED_TRACE(c.name);
        Surface *surface = make_surface(c.corners);
        int vertices = object->numvert;
        int status = -1;
        Vertex *made = surface_insert_vertex(surface, vertex(c.a), vertex(c.b), &status);
        // Refused rows cover a diagonal, a vertex outside the surface and the same vertex twice.
        if (!c.after) {
            // Refused before anything changed: no stray vertex in the object.
            EXPECT_EQ(made, nullptr);
            EXPECT_EQ(corners_of(surface), c.corners);
            EXPECT_EQ(object->numvert, vertices);
        } else {
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(corners_of(surface), c.after);
            EXPECT_EQ(surface->corner_count, list_count(surface->corners));
            EXPECT_EQ(status, 1);
            EXPECT_EQ(object->numvert, vertices + 1);
            EXPECT_EQ(made->owner, object);
            EXPECT_EQ(made->position.x, c.middle.x);
            EXPECT_EQ(made->position.y, c.middle.y);
            EXPECT_EQ(made->position.z, c.middle.z);
            // Removing the new vertex matters: the next row may want the same midpoint, (0, 1, 0)
            // for both closing-edge rows, and would reuse it with status 0 instead of making one.
            object_delete_vertex(object, made);
        }
        delete_surface(surface);
    }
}

TEST_F(SurfaceTest, InsertVertexAveragesCornersAndReusesVertex)
{
    // A vertex already at the middle is reused: status 0, no new vertex.
    point3_t middle = {1, 0, 0};
    // Placed at (1, 0, 0), the midpoint of A (0, 0, 0) and B (2, 0, 0), before the surface is
    // made.
    Vertex *existing = object_add_new_vertex(object, &middle);
    Surface *surface = make_surface("ABCD");
    int vertices = object->numvert;
    int status = -1;
    EXPECT_EQ(surface_insert_vertex(surface, vertex('B'), vertex('A'), &status), existing);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(object->numvert, vertices);

    // Corners A and B carry u 0, 1, v 10, 11 and normals z 1, 2.
    svertex_t *corner = surface_get_svertex(surface, existing);
    ASSERT_NE(corner, nullptr);
    // u, v and the normal are the plain averages of A's corner (0, 10, z 1) and B's (1, 11, z 2).
    EXPECT_EQ(corner->u, 0.5f);
    EXPECT_EQ(corner->v, 10.5f);
    EXPECT_EQ(corner->normal.z, 1.5f); // halved, not renormalised
    EXPECT_EQ(corner->edge, nullptr);
}

TEST_F(SurfaceTest, ReverseNormalReversesAndDirtiesVertices)
{
    Surface *surface = make_surface("ABCD");
    for (char name : std::string("ABCD"))
        vertex(name)->dirty = 0;
    surface->needs_recalc = 0;
    surface_reverse_normal(surface);
    EXPECT_EQ(corners_of(surface), "DCBA");
    EXPECT_EQ(surface->needs_recalc, 1);
    for (char name : std::string("ABCD"))
        EXPECT_EQ(vertex(name)->dirty, 1) << name;
}

// The copy gets new corner records on the same vertices, keeps material, smoothing and normal, but
// starts unselected, visible and ownerless, so it is freed with surface_free.
TEST_F(SurfaceTest, CloneCopiesCornersAndProperties)
{
    Surface *surface = make_surface("ABC");
    surface->material = 9;
    surface->smooth = 0;
    surface->selected = 1;
    surface->hidden = 1;
    surface->normal = {0, 0, 1};
    Surface *copy = surface_clone(surface);
    EXPECT_EQ(corners_of(copy), "ABC");
    EXPECT_EQ(copy->corner_count, 3);
    EXPECT_NE(copy->corners->data, surface->corners->data);
    EXPECT_EQ(copy->material, 9);
    EXPECT_EQ(copy->smooth, 0);
    EXPECT_EQ(copy->normal.z, 1.0f);
    EXPECT_EQ(copy->selected, 0);
    EXPECT_EQ(copy->hidden, 0);
    EXPECT_EQ(copy->owner, nullptr);
    surface_free(copy);
}

TEST_F(SurfaceTest, CloneTranslateReusesVerticesAtTheMovedPoints)
{
    // Moving A B C D by (2, 0, 0): A lands on B, B on E, D on C; only C's
    // image (4, 2, 0) is new once F is gone.
    object_delete_vertex(object, vertex('F'));
    // F sat at (4, 2, 0), C's image, so after it goes that image has to be a new vertex.
    named.erase('F');
    Surface *surface = make_surface("ABCD");
    surface->material = 5;
    point3_t vector = {2, 0, 0};
    int vertices = object->numvert;

    // The first pass makes the vertex at (4, 2, 0) and the second finds it, so numvert stays at
    // vertices + 1 in both passes.
    for (int reverse = 0; reverse <= 1; reverse++) {
        SCOPED_TRACE(reverse ? "Reverse" : "Forward");
        listitem *made = nullptr;
        Surface *copy =
            surface_clone_translate_track(surface, object, &vector, reverse, &made);
        // Forward maps A, B, C, D to B, E, new, C; reversed lists the same images backwards as C,
        // new, E, B, so the moved C sits at index 2 forward and 1 reversed.
        EXPECT_EQ(corners_of(copy), reverse ? "C*EB" : "BE*C");
        EXPECT_EQ(copy->material, 5);
        EXPECT_EQ(copy->owner, nullptr);
        // The first pass makes the vertex at (4, 2, 0); the second finds it.
        EXPECT_EQ(list_count(made), reverse ? 0 : 1);
        // The new vertex is added to the object, which TearDown frees with it.
        EXPECT_EQ(object->numvert, vertices + 1);
        svertex_t *moved_c = surface_get_svertex_at(copy, reverse ? 1 : 2);
        EXPECT_EQ(moved_c->vertex->position.x, 4.0f);
        EXPECT_EQ(moved_c->vertex->position.y, 2.0f);
        EXPECT_EQ(moved_c->u, 2.0f); // C's corner
        EXPECT_EQ(moved_c->normal.z, 3.0f);
        list_free(&made);
        surface_free(copy);
    }
}

TEST_F(SurfaceTest, AreaOfTriangulation)
{
    //   unit square, and a sliver whose Heron product rounds below zero in
    //   single precision
    point3_t points[] = {{10, 10, 0},
                         {11, 10, 0},
                         {11, 11, 0},
                         {10, 11, 0},
                         {5.78389597f, 9.41836929f, 0},
                         {4.08136797f, 3.798033f, 0},
                         {5.38049889f, 8.08615303f, 0}};
    // The seven vertices go into the object so TearDown frees them; the surfaces stay outside and
    // are freed here.
    Vertex *v[7];
    for (int i = 0; i < 7; i++)
        v[i] = object_add_new_vertex(object, &points[i]);
    Surface *square = new_surface();
    surface_add_quad_refs(square, v[0], v[1], v[2], v[3]);
    // The unit square from (10, 10) to (11, 11) has area 1.
    EXPECT_FLOAT_EQ(vorl_surface_calculate_area(square), 1.0f);

    Surface *sliver = new_surface();
    surface_add_tri_refs(sliver, v[4], v[5], v[6]);
    // The sliver's area must come back as a small non-negative number, never NaN.
    float area = vorl_surface_calculate_area(sliver);
    EXPECT_FALSE(std::isnan(area));
    EXPECT_GE(area, 0.0f);
    EXPECT_LT(area, 1e-4f);

    Surface *line = make_surface("AB", false);
    EXPECT_EQ(vorl_surface_calculate_area(line), 0.0f);
    surface_free(square);
    surface_free(sliver);
    surface_free(line);
}

TEST_F(SurfaceTest, PointsAreCoplanar)
{
    struct Case {
        const char *name;
        std::vector<point3_t> points;
        int result;
        const char *printed;
    };
    const Case kCases[] = {
        {"TwoPoints", {{0, 0, 0}, {1, 0, 0}}, 0, ""},
        {"Collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, 0, "zero plane normal\n"},
        {"Triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, ""},
        {"TiltedSquare", {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}, {0, 1, 0}}, 1, ""},
        {"WithinPrecision", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5e-6f}}, 1, ""},
        {"BeyondPrecision", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5e-5f}}, 0, ""},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Copied into a vector that is not resized afterwards, so the pointers put in the list
        // stay valid.
        std::vector<point3_t> points = c.points;
        listitem *list = nullptr;
        for (point3_t &p : points)
            list_add_item(&list, &p);
        testing::internal::CaptureStdout();
        // Two points give 0 silently, three collinear points give 0 and print the zero-normal
        // line; an offset of 5e-6 off the plane z = 0 still counts as coplanar, 5e-5 does not.
        EXPECT_EQ(points_are_coplanar(list), c.result);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        list_free(&list);
    }

    // Vertices stand in for points: the position comes first.
    listitem *vertices = nullptr;
    // A to D lie on z = 0 and X at (9, 9, 9) does not, so the list is coplanar only once X is
    // removed.
    for (char name : std::string("ABCDX"))
        list_add_item(&vertices, vertex(name));
    EXPECT_EQ(points_are_coplanar(vertices), 0);
    list_remove_item(&vertices, vertex('X'));
    EXPECT_EQ(points_are_coplanar(vertices), 1);
    list_free(&vertices);
}

TEST_F(SurfaceTest, SurfacesOfVertexAndProxyMessages)
{
    Surface *s1 = make_surface("ABC");
    make_surface("CDA");
    Surface *s3 = make_surface("BEF");
    // B is a corner of the first and third surfaces only; the surface "CDA" does not hold it.
    listitem *found = surfaces_of_vertex(vertex('B'));
    ASSERT_EQ(list_count(found), 2);
    // Each surface found is put at the head, so the last found comes first.
    EXPECT_EQ(found->data, s3); // last found first
    EXPECT_EQ(found->next->data, s1);
    list_free(&found);

    Vertex *loose = new_vertex();
    testing::internal::CaptureStdout();
    // A vertex in no object yields nullptr and one line; a null surface passed to
    // vorl_surface_get_proxy prints its own error line.
    EXPECT_EQ(surfaces_of_vertex(loose), nullptr);
    EXPECT_EQ(vorl_surface_get_proxy(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "vertex " + address_text(loose) + " not found in whole world!\n" +
                  "ERROR - vorl_surface_get_proxy passed NULL surface\n");
    vertex_free(loose);
}

TEST_F(SurfaceTest, ListQueries)
{
    Surface *s[4];
    // Materials 3, 1, 3, 0 are set directly on the four surfaces, while foreign keeps the default
    // 1.
    const int materials[4] = {3, 1, 3, 0};
    for (int i = 0; i < 4; i++) {
        s[i] = make_surface("ABC");
        s[i]->material = uint16_t(materials[i]);
    }
    VorlObject *other = vorl_new_object();
    Surface *foreign = new_surface();
    object_add_surface(other, foreign);
    listitem *list = nullptr;
    for (Surface *surface : s)
        list_add_item(&list, surface);
    list_add_item(&list, foreign);

    // foreign has material 1, already listed by then.
    listitem *cols = vorl_surfacelist_get_cols_used(list);
    // Each material is listed once, in the order first met: 3, 1, 0, with foreign's 1 already
    // present.
    ASSERT_EQ(list_count(cols), 3);
    // The list's data holds each material as an integer in place of a pointer, hence the intptr_t
    // cast.
    EXPECT_EQ(intptr_t(list_get_item(cols, 0)), 3);
    EXPECT_EQ(intptr_t(list_get_item(cols, 1)), 1);
    EXPECT_EQ(intptr_t(list_get_item(cols, 2)), 0);

    // s[0] and s[2] carry material 3; s[2] is found last and so heads the list.
    listitem *with_3 = vorl_surfacelist_get_surfaces_with_col(list, 3);
    ASSERT_EQ(list_count(with_3), 2);
    EXPECT_EQ(with_3->data, s[2]);

    // The owning objects are listed once each in the order first met: object, then other.
    listitem *objects = vorl_surfacelist_get_objects(list);
    ASSERT_EQ(list_count(objects), 2);
    EXPECT_EQ(objects->data, object);
    EXPECT_EQ(objects->next->data, other);

    // The five surfaces get indexes 0 to 4 in list order, so foreign, added last, gets 4;
    // set_hidden also returns the count of surfaces it touched.
    EXPECT_EQ(vorl_surfacelist_set_indexes(list), 5);
    EXPECT_EQ(vorl_surface_get_index(foreign), 4);
    EXPECT_EQ(vorl_surfacelist_set_hidden(list, 1), 5);
    EXPECT_EQ(vorl_surface_is_hidden(s[1]), 1);
    // Unhiding through object reaches only its own surfaces, so foreign in the other object stays
    // hidden.
    vorl_unhide_all_surfaces(object);
    EXPECT_EQ(vorl_surface_is_hidden(s[1]), 0);
    EXPECT_EQ(vorl_surface_is_hidden(foreign), 1);

    list_free(&cols);
    list_free(&with_3);
    list_free(&objects);
    list_free(&list);
    object_delete(other);
}

TEST_F(SurfaceTest, DeleteSurfacesOfTree)
{
    VorlObject *child = vorl_new_object();
    object_add_child(object, child);
    make_surface("ABC");
    make_surface("CDA");
    object_add_surface(child, new_surface());
    int vertices = object->numvert;
    // The count takes in the child's surface too, 2 + 1 = 3, and the child is emptied as well.
    EXPECT_EQ(object_delete_surfaces(object), 3);
    EXPECT_EQ(object->surfacelist, nullptr);
    EXPECT_EQ(object->numsurface, 0);
    EXPECT_EQ(child->numsurface, 0);
    // Deleting surfaces leaves every vertex in place.
    EXPECT_EQ(object->numvert, vertices);
}

// A scene under the world: object (A..F, X) and a second object holding one
// triangle of its own.
class SurfaceSceneTest : public SurfaceTest {
protected:
    // A second object under the world holding one triangle of its own, g h i at z = 5.
    VorlObject *second = nullptr;
    Vertex *g = nullptr, *h = nullptr, *i = nullptr;
    Surface *triangle = nullptr;

    void SetUp() override
    {
        SurfaceTest::SetUp();
        // The world is made on first use and kept for later tests; each SetUp adds both objects to
        // it as children.
        if (!world)
            world = new_world();
        object_add_child(world, object);
        second = vorl_new_object();
        object_add_child(world, second);
        point3_t p[3] = {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}};
        g = object_add_new_vertex(second, &p[0]);
        h = object_add_new_vertex(second, &p[1]);
        i = object_add_new_vertex(second, &p[2]);
        triangle = new_surface();
        surface_add_tri_refs(triangle, g, h, i);
        object_add_surface(second, triangle);
    }

    void TearDown() override
    {
        // second is deleted only while still under the world; a test that sees the object go with
        // its last surface sets second to null first.
        if (second && list_index(world->childrenlist, second) >= 0)
            object_delete(second);
        SurfaceTest::TearDown();
    }
};

TEST_F(SurfaceSceneTest, GetVerticesOfSurfacesEachOnceAndMarked)
{
    Surface *s1 = make_surface("ABCD");
    Surface *s2 = make_surface("BEFC");
    vertex('X')->marked = 1; // a stale mark is cleared
    listitem *list = nullptr;
    list_add_item(&list, s2);
    list_add_item(&list, triangle);
    list_add_item(&list, s1);

    // Only vertices of the listed surfaces are returned, so X, though in object, is left out and
    // its old mark cleared.
    listitem *vertices = vorl_surfacelist_get_vertices(list);
    // The world's tree walked in order, each marked vertex prepended.
    std::vector<Vertex *> expected = {i, h, g, vertex('F'), vertex('E'),
                                      vertex('D'), vertex('C'), vertex('B'), vertex('A')};
    std::vector<Vertex *> got;
    for (listitem *link = vertices; link; link = link->next)
        got.push_back(static_cast<Vertex *>(link->data));
    // The order follows the world tree, object's A to F then second's g h i, with each found
    // vertex prepended, not the order of the surface list.
    EXPECT_EQ(got, expected);
    EXPECT_EQ(vertex('X')->marked, 0);
    EXPECT_EQ(vertex('A')->marked, 1);
    list_free(&vertices);
    list_free(&list);
}

TEST_F(SurfaceSceneTest, DeleteWithVerticesKeepsSharedOnesAndFreesOnce)
{
    // s1 and s2 are listed below, s1 and the triangle twice each, to show a surface given twice is
    // freed once.
    Surface *s1 = make_surface("ABCD");
    Surface *s2 = make_surface("BEFC"); // shares B and C with s1
    make_surface("DCF");                // not listed: keeps D, C and F
    // Out of its object but still naming it as owner, as an undo record
    // keeps it: not ours to free.
    Surface *held = new_surface();
    // held uses C, one of the vertices the listed surfaces share.
    surface_add_vertex(held, vertex('C'), 0, 0);
    // Naming object as owner without being in its surface list makes held a surface the call must
    // not free.
    held->owner = object;

    listitem *list = nullptr;
    // The list holds s1, s2, s1, triangle, held, triangle.
    for (Surface *surface : {s1, s2, s1, triangle, held, triangle})
        list_add_item(&list, surface);
    int children = world->numchildren;

    surfacelist_delete_with_vertices(list);

    // Only the unlisted "DCF" survives in object.
    EXPECT_EQ(object->numsurface, 1);
    // A, B and E were only in deleted surfaces and go; C, D and F stay with "DCF", and X, in no
    // surface, is kept.
    EXPECT_EQ(object->numvert, 4); // C, D, F and X remain
    for (char name : std::string("CDFX"))
        EXPECT_TRUE(object_contains_vertex(object, vertex(name))) << name;
    // The second object lost its only surface and vertices, and with them
    // itself.
    EXPECT_EQ(world->numchildren, children - 1);
    // The second object is gone from the world's children once its last surface and vertices are.
    EXPECT_EQ(list_index(world->childrenlist, second), -1);
    // Cleared so TearDown does not delete the already removed object again.
    second = nullptr;
    EXPECT_EQ(corners_of(held), "C");
    surface_free(held);
    list_free(&list);
}

} // namespace

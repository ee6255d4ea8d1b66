// Tests of object contents and lifetime: adds, deletion cascades, cloning,
// hide/lock flags, centres and the diagnostics.
#include "model/entity.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace {

// Fixture for every test below: each test gets a fresh world and leaves it to TearDown, so a test
// only frees what it keeps outside the scene.
class ObjectTest : public testing::Test {
protected:
    // init_classes runs before new_world, and the assert stops a test early when no world could be
    // made, so no test body ever runs against a null global.
    void SetUp() override
    {
        init_classes();
        world = new_world();
        ASSERT_NE(world, nullptr);
    }

    // Runs even after a failed assertion, so a test that stops part-way still has its scene freed
    // here.
    void TearDown() override
    {
        // Deleting the world frees everything the test left in the scene.
        if (world)
            object_delete(world);
        // Deleting the world also clears the global world pointer, which the world-deletion test
        // below checks directly; a test that already deleted the world skips the delete and only
        // meets this check.
        EXPECT_EQ(world, nullptr);
        // The global lights list is freed here because a test may register a light; its entries
        // are only pointers, and the objects themselves went with the world.
        list_free(&lights);
    }
};

// Makes and names an object of the given type; with a parent it is linked after that parent's
// existing children (the ungroup and tree-printing tests rely on this order), with null it stays
// detached and the caller must free it.
VorlObject *add_object(VorlObject *parent, const char *name, int type = OBJECT_NORMAL)
{
    VorlObject *object = new_object(type);
    object_set_name(object, name);
    if (parent)
        object_add_child(parent, object);
    return object;
}

// Makes a vertex at the given position and appends it to the object's vertex list, so vertices
// added in turn a, b, c sit in that order.
Vertex *add_vertex(VorlObject *object, float x, float y, float z)
{
    Vertex *vertex = new_vertex_set(x, y, z);
    object_add_vertex(object, vertex);
    return vertex;
}

// Builds a surface whose corners get distinct texture coordinates: u goes 0, 0.25, 0.5, ... and v
// is always u + 0.5, so three corners get (0, 0.5), (0.25, 0.75), (0.5, 1). The clone test
// compares these per corner. The type is set before the surface is handed to the object.
Surface *add_surface(VorlObject *object, std::initializer_list<Vertex *> corners, int type = 0)
{
    Surface *surface = new_surface();
    float u = 0;
    for (Vertex *vertex : corners) {
        surface_add_vertex(surface, vertex, u, u + 0.5f);
        u += 0.25f;
    }
    surface_set_type(surface, type);
    object_add_surface(object, surface);
    return surface;
}

// Copies a raw list into a vector by casting each data pointer to T; an empty (null) list gives an
// empty vector, and the caller must name the type the list really holds.
template <class T>
std::vector<T *> items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back((T *)list->data);
    return result;
}

// Names of the object's children in list order, with an unnamed child shown as an empty string so
// the comparison never reads a null name.
std::vector<std::string> child_names(VorlObject *object)
{
    std::vector<std::string> names;
    for (VorlObject *child : items<VorlObject>(object->childrenlist))
        names.push_back(child->name ? child->name : "");
    return names;
}

// Both checks compare pointers only, so they are safe on deleted objects.
bool alive(VorlObject *object)
{
    // vorl_entity_exists gives 0 for an entity that is gone, so deleted objects can be checked
    // after their memory is freed.
    return vorl_entity_exists(object) != 0;
}

// Captures stdout so that object_validate's report doesn't clutter the test output and only the
// count of problems is compared, as in the diagnostics test where two faults give 2.
int validate_quietly(VorlObject *object)
{
    testing::internal::CaptureStdout();
    int problems = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return problems;
}

// Replaces each address in printed text with '#', so the expected strings don't depend on where
// objects were allocated: for instance "vertex 0x5581a2c0 not found" becomes "vertex # not found".
// Bare runs of 6 to 16 lower-case hex digits between word boundaries are replaced too.
std::string mask_addresses(const std::string &text)
{
    static const std::regex kAddress("0x[0-9A-Fa-f]+|\\b[0-9a-f]{6,16}\\b");
    return std::regex_replace(text, kAddress, "#");
}

// ---------------------------------------------------------------------------
// Adding
// ---------------------------------------------------------------------------

struct NullAddCase {
    // Function name reported by SCOPED_TRACE when a case fails.
    const char *name;
    // Calls one add function on the target object with a null vertex or surface.
    void (*add)(VorlObject *object);
    // Exact text the call must print, including the newline.
    const char *message;
};

TEST_F(ObjectTest, NullAddsPrintAndChangeNothing)
{
    // Each add function, the ordinary, head and fast variants alike, must refuse null and print a
    // warning; only object_add_new_vertex_head names itself in its message.
    static const NullAddCase kCases[] = {
        {"object_add_vertex", [](VorlObject *o) { object_add_vertex(o, nullptr); },
         "warning - attempt to add null point to object\n"},
        {"object_add_vertex_head", [](VorlObject *o) { object_add_vertex_head(o, nullptr); },
         "warning - attempt to add null point to object\n"},
        {"vorl_object_add_vertex_fast",
         [](VorlObject *o) { vorl_object_add_vertex_fast(o, nullptr, nullptr); },
         "warning - attempt to add null point to object\n"},
        {"object_add_surface", [](VorlObject *o) { object_add_surface(o, nullptr); },
         "warning - attempt to add null surface to object\n"},
        {"object_add_surface_head", [](VorlObject *o) { object_add_surface_head(o, nullptr); },
         "warning - attempt to add null surface to object\n"},
        {"object_add_surface_fast",
         [](VorlObject *o) { object_add_surface_fast(o, nullptr, nullptr); },
         "warning - attempt to add null surface to object\n"},
        {"object_add_new_vertex", [](VorlObject *o) { object_add_new_vertex(o, nullptr); },
         "warning - attempt to add null point to object\n"},
        {"object_add_new_vertex_head",
         [](VorlObject *o) { object_add_new_vertex_head(o, nullptr); },
         "warning object_add_new_vertex_head - attempt to add null point to object\n"},
        {"object_add_new_vertex_reuse",
         [](VorlObject *o) { object_add_new_vertex_reuse(o, nullptr); },
         "warning - attempt to add null point to object\n"},
        {"object_add_new_vertex_reuse_close",
         [](VorlObject *o) { object_add_new_vertex_reuse_close(o, nullptr); },
         "warning - attempt to add null point to object\n"},
    };
    // One target serves all cases, so a null add that left any trace would also upset every later
    // case.
    VorlObject *object = add_object(world, "target");
    for (const NullAddCase &c : kCases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        c.add(object);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
        // After each refused add, both lists, both counts and the geometry_changed flag must still
        // be zero.
        EXPECT_EQ(object->vertexlist, nullptr);
        EXPECT_EQ(object->surfacelist, nullptr);
        EXPECT_EQ(object->numvert, 0);
        EXPECT_EQ(object->numsurface, 0);
        EXPECT_EQ(object->geometry_changed, 0u);
    }
}

// Lists are built with list_add_item, which appends, so a list of a, b, c stays in that order
// before the object takes it.
TEST_F(ObjectTest, ListAddsPrependInTurnAndUniqueAppends)
{
    VorlObject *object = add_object(world, "target");
    Vertex *x = add_vertex(object, 9, 9, 9);
    Vertex *a = new_vertex_set(1, 0, 0);
    Vertex *b = new_vertex_set(2, 0, 0);
    Vertex *c = new_vertex_set(3, 0, 0);
    listitem *abc = nullptr;
    for (Vertex *v : {a, b, c})
        list_add_item(&abc, v);

    // object_add_vertices returns how many it added and puts each one at the head in turn, so a,
    // b, c ahead of x ends as c, b, a, x, with each new vertex owned by the object.
    EXPECT_EQ(object_add_vertices(object, abc), 3);
    EXPECT_EQ(items<Vertex>(object->vertexlist), (std::vector<Vertex *>{c, b, a, x}));
    EXPECT_EQ(object->numvert, 4);
    EXPECT_EQ(a->owner, object);
    EXPECT_EQ(list_count(abc), 3); // the caller's list is untouched
    list_free(&abc);

    // Held vertices are skipped, repeats are appended once, the order kept.
    Vertex *d = new_vertex_set(4, 0, 0);
    listitem *mixed = nullptr;
    for (Vertex *v : {d, x, d, b})
        list_add_item(&mixed, v);
    object_add_vertices_unique(object, mixed);
    EXPECT_EQ(items<Vertex>(object->vertexlist), (std::vector<Vertex *>{c, b, a, x, d}));
    EXPECT_EQ(object->numvert, 5);
    EXPECT_EQ(d->owner, object);
    list_free(&mixed);

    Surface *s1 = new_surface();
    Surface *s2 = new_surface();
    listitem *surfaces = nullptr;
    list_add_item(&surfaces, s1);
    list_add_item(&surfaces, s2);
    // object_add_surfaces prepends in turn in the same way, so s1, s2 end up as s2, s1.
    object_add_surfaces(object, surfaces);
    EXPECT_EQ(items<Surface>(object->surfacelist), (std::vector<Surface *>{s2, s1}));
    EXPECT_EQ(object->numsurface, 2);
    EXPECT_EQ(s1->owner, object);
    list_free(&surfaces);
    // A validation count of zero confirms that the counts and owners set by the list adds agree
    // with the lists.
    EXPECT_EQ(validate_quietly(object), 0);
}

// The status out-parameter is 1 when a new vertex was made and 0 when an existing vertex at the
// exact position was returned; the plain reuse call returns that same vertex, so the count stays
// at 1.
TEST_F(ObjectTest, ReuseFindsExactThenCloseVertices)
{
    VorlObject *object = add_object(world, "target");
    point3_t p = {1, 2, 3};
    int status = -1;
    Vertex *first = object_add_new_vertex_reuse_status(object, &p, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(object_add_new_vertex_reuse_status(object, &p, &status), first);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(object_add_new_vertex_reuse(object, &p), first);
    EXPECT_EQ(object->numvert, 1);

    // The plain reuse function needs an exact match: 0.0005 off in x is enough to make a new
    // vertex, which goes to the head of the list.
    point3_t near = {1.0005f, 2, 3};
    Vertex *second = object_add_new_vertex_reuse(object, &near);
    EXPECT_EQ(second, object->vertexlist->data) << "an inexact point makes a new head vertex";
    EXPECT_EQ(object->numvert, 2);
    // The close variant accepts a point 0.00005 off on every axis as the first vertex, but 0.001
    // off in x gives a new head vertex, so its tolerance lies between those two distances.
    point3_t nearer = {1.00005f, 2.00005f, 2.99995f};
    EXPECT_EQ(object_add_new_vertex_reuse_close(object, &nearer), first);
    EXPECT_EQ(object->numvert, 2);
    point3_t far = {1.001f, 2, 3};
    Vertex *third = object_add_new_vertex_reuse_close(object, &far);
    EXPECT_EQ(third, object->vertexlist->data);
    EXPECT_EQ(object->numvert, 3);
}

// Six floats make two vertices, appended after the existing one; the return value is the position
// of the first new vertex, here 1 because one vertex came before.
TEST_F(ObjectTest, FloatArrayAppendsInOrderAndAnswersFirstPosition)
{
    VorlObject *object = add_object(world, "target");
    add_vertex(object, 0, 0, 0);
    float xyz[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(vorl_object_add_vertices_from_float_array(object, xyz, 2), 1);
    ASSERT_EQ(object->numvert, 3);
    // object_get_vertex_at counts from 0 in list order and gives null one past the end, at
    // position 3 of three vertices.
    EXPECT_EQ(object_get_vertex_at(object, 1)->position.x, 1);
    EXPECT_EQ(object_get_vertex_at(object, 2)->position.z, 6);
    EXPECT_EQ(object_get_vertex_at(object, 3), nullptr);
    EXPECT_EQ(validate_quietly(object), 0);
}

// The three polygons and the line are added in that order; only polygons with at least three
// corners are split, giving one triangle for a b e and two for the quad, while the line and the
// two-corner polygon give none.
TEST_F(ObjectTest, TriangleSurfacesCoverPolygonsInReverseOrder)
{
    //  d---c
    //  |   |   quad a b c d, triangle a b e, line a c
    //  a---b---e
    VorlObject *object = add_object(world, "target");
    Vertex *a = add_vertex(object, 0, 0, 0);
    Vertex *b = add_vertex(object, 1, 0, 0);
    Vertex *c = add_vertex(object, 1, 1, 0);
    Vertex *d = add_vertex(object, 0, 1, 0);
    Vertex *e = add_vertex(object, 2, 0, 0);
    Surface *triangle = add_surface(object, {a, b, e});
    add_surface(object, {a, c}, SURFACE_LINE);
    add_surface(object, {a, b, c, d});
    add_surface(object, {a, b}); // a polygon of two corners

    // The triangles are new surfaces, outside the object's surface list and without an owner, so
    // the caller frees them with vorl_surfacelist_free.
    listitem *triangles = vorl_object_get_triangle_surfaces(object);
    std::vector<Surface *> found = items<Surface>(triangles);
    ASSERT_EQ(found.size(), 3u);
    for (Surface *s : found) {
        EXPECT_EQ(s->corner_count, 3);
        EXPECT_EQ(s->owner, nullptr);
        EXPECT_EQ(list_index(object->surfacelist, s), -1);
    }
    // The quad came last, so its two triangles stand first.
    std::vector<svertex_t *> last = items<svertex_t>(found[2]->corners);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(last[0]->vertex, a);
    EXPECT_EQ(last[1]->vertex, b);
    EXPECT_EQ(last[2]->vertex, e);
    EXPECT_NE(found[2], triangle);
    vorl_surfacelist_free(&triangles);
    // Making and freeing the triangles left the object's own four surfaces in place.
    EXPECT_EQ(object->numsurface, 4);
}

// ---------------------------------------------------------------------------
// Removing and deleting geometry
// ---------------------------------------------------------------------------

TEST_F(ObjectTest, RemovingAndDeletingTheObjectsOwnListIsSafe)
{
    // Passing the object's own surface or vertex list means the function changes the list it is
    // walking; the test checks that it still clears everything.
    VorlObject *object = add_object(world, "target");
    Vertex *a = add_vertex(object, 0, 0, 0);
    Vertex *b = add_vertex(object, 1, 0, 0);
    Vertex *c = add_vertex(object, 0, 1, 0);
    add_surface(object, {a, b, c});
    add_surface(object, {c, b, a});

    // The deletions edit the very list they are given.
    vorl_object_delete_surfaces(object, object->surfacelist);
    EXPECT_EQ(object->surfacelist, nullptr);
    EXPECT_EQ(object->numsurface, 0);

    // Removed vertices are unlinked but not freed, so a copy of the list is kept here to free them
    // once the object no longer holds them.
    listitem *held = list_clone(object->vertexlist);
    // The return value counts the removed vertices, 3 here.
    EXPECT_EQ(vorl_object_remove_vertexlist(object, object->vertexlist), 3);
    EXPECT_EQ(object->vertexlist, nullptr);
    EXPECT_EQ(object->numvert, 0);
    EXPECT_EQ(a->owner, object) << "removed vertices keep their owner for undo";
    vorl_vertexlist_free(&held);
}

// A surface owned by a different object must not be taken out of that object's list through the
// wrong owner.
TEST_F(ObjectTest, DeleteSurfaceLeavesAnotherObjectsSurfaceAlone)
{
    VorlObject *mine = add_object(world, "mine");
    VorlObject *other = add_object(world, "other");
    Vertex *a = add_vertex(other, 0, 0, 0);
    Vertex *b = add_vertex(other, 1, 0, 0);
    Surface *theirs = add_surface(other, {a, b}, SURFACE_LINE);

    testing::internal::CaptureStdout();
    // The call returns 0, prints a complaint and leaves the other object's surface list and counts
    // valid.
    EXPECT_EQ(object_delete_surface(mine, theirs), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(items<Surface>(other->surfacelist), (std::vector<Surface *>{theirs}));
    EXPECT_EQ(validate_quietly(other), 0);

    // Through its real owner the same surface is deleted, the call returns 1 and the count drops
    // to zero.
    EXPECT_EQ(object_delete_surface(other, theirs), 1);
    EXPECT_EQ(other->numsurface, 0);
}

// The deleted surface names a twice, and only a is in no other surface, since b and c also belong
// to the b d c triangle. So only a goes, once, leaving b, c, d in their original order.
TEST_F(ObjectTest, DeleteSurfacePointsFreesOnlyUnsharedVertices)
{
    VorlObject *object = add_object(world, "target");
    Vertex *a = add_vertex(object, 0, 0, 0);
    Vertex *b = add_vertex(object, 1, 0, 0);
    Vertex *c = add_vertex(object, 0, 1, 0);
    Vertex *d = add_vertex(object, 1, 1, 0);
    Surface *gone = add_surface(object, {a, b, c, a});
    add_surface(object, {b, d, c});
    object_delete_surface_and_points(object, gone);
    EXPECT_EQ(items<Vertex>(object->vertexlist), (std::vector<Vertex *>{b, c, d}));
    EXPECT_EQ(object->numsurface, 1);
    EXPECT_EQ(validate_quietly(object), 0);
}

// Deleting a removes its corner from every surface: the triangle keeps 2 corners, and the line
// whose corners are all at a is emptied and freed as well.
TEST_F(ObjectTest, DeleteVertexFreesItsCornersAndEmptiedSurfaces)
{
    VorlObject *object = add_object(world, "target");
    Vertex *a = add_vertex(object, 0, 0, 0);
    Vertex *b = add_vertex(object, 1, 0, 0);
    Vertex *c = add_vertex(object, 0, 1, 0);
    Surface *triangle = add_surface(object, {a, b, c});
    add_surface(object, {a, a}, SURFACE_LINE); // only corners at a

    EXPECT_EQ(object_delete_vertex(object, a), 1);
    EXPECT_EQ(items<Surface>(object->surfacelist), (std::vector<Surface *>{triangle}));
    EXPECT_EQ(triangle->corner_count, 2);
    EXPECT_EQ(object->numvert, 2);
    EXPECT_EQ(validate_quietly(object), 0);

    // A vertex the object doesn't hold gives a printed message, still returns 1 and leaves the
    // count alone; it stays the caller's to free.
    Vertex *stranger = new_vertex_set(5, 5, 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(object_delete_vertex(object, stranger), 1);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(mask_addresses(said), "object_delete_vertex vertex # not found in object #\n");
    EXPECT_EQ(object->numvert, 2);
    vertex_free(stranger);
}

// ---------------------------------------------------------------------------
// Deletion cascades
// ---------------------------------------------------------------------------

// world -> G -> P -> L, L holding vertices a, b and the line a-b. Deleting a
// leaves the line with one corner; deleting b empties L, which goes, and the
// emptied ancestors follow up to the first one that keeps something.
struct CascadeCase {
    // Case name shown by SCOPED_TRACE.
    const char *name;
    // Gives P a vertex of its own, so emptying its children does not empty P.
    bool parent_has_vertex;
    // Gives G a vertex of its own, so the cascade stops at G.
    bool grandparent_has_vertex;
    // Adds child S beside L under P, so P keeps a child when L goes.
    bool leaf_has_sibling;
    // Whether P must still exist after L is deleted.
    bool parent_survives;
    // Whether G must still exist after L is deleted.
    bool grandparent_survives;
};

TEST_F(ObjectTest, DeletingTheLastVertexCascadesUpToWhatKeepsSomething)
{
    // Worked case for GrandparentWithVertexStays: L loses its last vertex and goes, P is then
    // empty and goes, and G stays because it holds a vertex, so the world keeps one child.
    static const CascadeCase kCases[] = {
        {"EmptyAncestorsGoUpToTheWorld", false, false, false, false, false},
        {"ParentWithVertexStays", true, false, false, true, true},
        {"GrandparentWithVertexStays", false, true, false, false, true},
        {"SiblingKeepsParent", false, false, true, true, true},
    };
    for (const CascadeCase &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlObject *g = add_object(world, "G", OBJECT_GROUP);
        VorlObject *p = add_object(g, "P", OBJECT_GROUP);
        VorlObject *leaf = add_object(p, "L");
        if (c.parent_has_vertex)
            add_vertex(p, 0, 0, 0);
        if (c.grandparent_has_vertex)
            add_vertex(g, 0, 0, 0);
        if (c.leaf_has_sibling)
            add_object(p, "S");
        Vertex *a = add_vertex(leaf, 1, 0, 0);
        Vertex *b = add_vertex(leaf, 2, 0, 0);
        add_surface(leaf, {a, b}, SURFACE_LINE);

        // After a goes, the line keeps the corner at b and L still has b, so L stays in the scene.
        EXPECT_EQ(object_delete_vertex(leaf, a), 1);
        EXPECT_TRUE(object_exists(leaf));
        // Deleting b empties L; the return value of 0 comes with L itself being deleted.
        EXPECT_EQ(object_delete_vertex(leaf, b), 0);

        EXPECT_FALSE(object_exists(leaf));
        EXPECT_FALSE(alive(leaf));
        EXPECT_EQ(object_exists(p) != 0, c.parent_survives);
        EXPECT_EQ(alive(p), c.parent_survives);
        EXPECT_EQ(object_exists(g) != 0, c.grandparent_survives);
        EXPECT_EQ(alive(g), c.grandparent_survives);
        ASSERT_NE(world, nullptr) << "the world is never deleted by the cascade";
        EXPECT_EQ(world->numchildren, c.grandparent_survives ? 1 : 0);
        EXPECT_EQ(validate_quietly(world), 0);

        // Start the next case from an empty world.
        if (c.grandparent_survives)
            object_delete_nocleanup(g);
        EXPECT_EQ(world->childrenlist, nullptr);
    }

    // The world itself is never deleted when emptied.
    VorlObject *the_world = world;
    // A vertex added to the world and deleted again returns 1, and the now empty world stays the
    // same live object.
    EXPECT_EQ(object_delete_vertex(world, add_vertex(world, 0, 0, 0)), 1);
    EXPECT_EQ(world, the_world);
    EXPECT_TRUE(alive(the_world));
}

// All four objects below A go, including a descendant two levels down and A1, which held a vertex;
// the sibling B and the group G stay.
TEST_F(ObjectTest, DeletingASubtreeFreesItAndKeepsSiblings)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *a = add_object(g, "A", OBJECT_GROUP);
    std::vector<VorlObject *> below = {add_object(a, "A1"), add_object(a, "A2"),
                                       add_object(a, "A3", OBJECT_GROUP)};
    below.push_back(add_object(below[2], "A3a"));
    add_vertex(below[0], 0, 0, 0);
    add_object(g, "B");

    object_delete(a);
    EXPECT_FALSE(alive(a));
    for (VorlObject *object : below)
        EXPECT_FALSE(alive(object));
    EXPECT_EQ(child_names(g), (std::vector<std::string>{"B"}));
    EXPECT_EQ(g->numchildren, 1);
    EXPECT_EQ(validate_quietly(world), 0);
}

// Without cleanup, deleting G's only child leaves G in the scene with no children.
TEST_F(ObjectTest, NocleanupDeletionKeepsTheEmptiedParent)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *only = add_object(g, "only");
    object_delete_nocleanup(only);
    EXPECT_TRUE(object_exists(g));
    EXPECT_EQ(g->numchildren, 0);

    // Deleting the newly added last child with cleanup now removes G as well, since G holds no
    // vertex.
    VorlObject *kept = add_object(g, "kept");
    object_delete(kept);
    EXPECT_FALSE(alive(g)) << "with cleanup the emptied group goes";

    // Null is refused by both object_free and object_delete, each with its own printed message.
    testing::internal::CaptureStdout();
    object_free(nullptr);
    object_delete(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "object_free called will NULL object - please report\n"
              "NULL object passed to object_delete!\n");
}

// The list holds child first and then G; deleting child empties G, which the cascade deletes, so
// when the list reaches G it must skip it rather than delete it a second time.
TEST_F(ObjectTest, ObjectlistDeleteSkipsObjectsAnEarlierCascadeDeleted)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *child = add_object(g, "child");
    // Deleting the child empties G, which the cascade deletes before the
    // list reaches it.
    listitem *list = nullptr;
    list_add_item(&list, child);
    list_add_item(&list, g);
    objectlist_delete(list);
    EXPECT_FALSE(alive(child));
    EXPECT_FALSE(alive(g));
    EXPECT_EQ(world->numchildren, 0);
    list_free(&list);

    // objectlist_free frees K and clears the caller's list pointer, but unlike the delete calls it
    // leaves the emptied H in the scene.
    VorlObject *h = add_object(world, "H", OBJECT_GROUP);
    VorlObject *k = add_object(h, "K");
    listitem *own = list_clone(h->childrenlist);
    objectlist_free(&own);
    EXPECT_EQ(own, nullptr);
    EXPECT_FALSE(alive(k));
    EXPECT_TRUE(object_exists(h)) << "objectlist_free does not clean up parents";
}

// Builds three groups of three triangle objects each, with a registered light under the first
// group, to show that one world delete reaches every level.
TEST_F(ObjectTest, DeletingTheWorldFreesTheSceneAndClearsTheGlobal)
{
    std::vector<VorlObject *> all;
    for (int i = 0; i < 3; i++) {
        VorlObject *group = add_object(world, "group", OBJECT_GROUP);
        all.push_back(group);
        for (int j = 0; j < 3; j++) {
            VorlObject *object = add_object(group, "object");
            Vertex *a = add_vertex(object, 0, 0, 0);
            Vertex *b = add_vertex(object, 1, 0, 0);
            Vertex *c = add_vertex(object, 0, 1, 0);
            add_surface(object, {a, b, c});
            all.push_back(object);
        }
    }
    VorlObject *light = add_object(all[0], "light", OBJECT_LIGHT);
    all.push_back(light);
    register_light(light);
    VorlObject *old_world = world;

    // The delete also clears the global world pointer and the lights list, and frees every object
    // below it.
    object_delete(world);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(lights, nullptr);
    EXPECT_FALSE(alive(old_world));
    for (VorlObject *object : all)
        EXPECT_FALSE(alive(object));
}

// Children of the group move to the end of the world's child list, after C; the group is then
// deleted if that left it empty, or left in its place if it still holds a vertex.
TEST_F(ObjectTest, UngroupMovesChildrenToTheEndOfTheWorld)
{
    struct Case {
        const char *name;
        bool group_has_vertex;
        std::vector<std::string> world_after;
    };
    static const Case kCases[] = {
        {"EmptyGroupIsDeleted", false, {"C", "A", "B"}},
        {"GroupWithVertexStays", true, {"G", "C", "A", "B"}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlObject *g = add_object(world, "G", OBJECT_GROUP);
        add_object(g, "A");
        add_object(g, "B");
        add_object(world, "C");
        if (c.group_has_vertex)
            add_vertex(g, 0, 0, 0);
        object_ungroup(g);
        EXPECT_EQ(child_names(world), c.world_after);
        EXPECT_EQ(alive(g), c.group_has_vertex);
        EXPECT_EQ(validate_quietly(world), 0);
        // Clears the world's children so the next case starts from an empty world; the world
        // itself stays.
        while (world->childrenlist)
            object_delete((VorlObject *)world->childrenlist->data);
    }
}

// object_exists never reads through the pointer it is given, so a freed pointer or one that never
// pointed to an object is compared and answered 0.
TEST_F(ObjectTest, ExistsComparesWithoutReadingTheCandidate)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *deep = add_object(add_object(g, "H", OBJECT_GROUP), "deep");
    VorlObject *detached = add_object(nullptr, "detached");
    VorlObject *deleted = add_object(g, "deleted");
    object_delete(deleted);

    EXPECT_EQ(object_exists(world), 1);
    EXPECT_EQ(object_exists(deep), 1);
    EXPECT_EQ(object_exists(detached), 0);
    EXPECT_EQ(object_exists(nullptr), 0);
    // Under ASan a read of either pointer would be reported.
    EXPECT_EQ(object_exists(deleted), 0);
    EXPECT_EQ(object_exists((VorlObject *)(uintptr_t)0x10), 0);
    object_delete(detached);
}

// ---------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------

TEST_F(ObjectTest, CloneReversesGeometryAndRemapsCorners)
{
    // Sets name, data, texture repeat, location, crease and a surface colour, so each copied field
    // has a value other than its default to compare.
    VorlObject *source = add_object(world, "source");
    Vertex *a = add_vertex(source, 1, 0, 0);
    Vertex *b = add_vertex(source, 0, 1, 0);
    Vertex *c = add_vertex(source, 0, 0, 1);
    Surface *s1 = add_surface(source, {a, b, c});
    Surface *s2 = add_surface(source, {c, a}, SURFACE_LINE);
    surface_set_col(s2, 7);
    add_object(source, "k1");
    add_object(source, "k2");
    vorl_object_set_data(source, "data");
    source->texture_repeat_x = 3;
    source->loc = {4, 5, 6};
    source->crease = 30;

    // The clone is returned detached, with no parent, and does not count as part of the scene.
    VorlObject *copy = object_clone(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent, nullptr);
    EXPECT_FALSE(object_exists(copy));
    EXPECT_STREQ(copy->name, "source");
    EXPECT_STREQ(copy->data, "data");
    // The data string is duplicated: the text is equal but the pointers differ.
    EXPECT_NE(copy->data, source->data);
    EXPECT_EQ(copy->texture_repeat_x, 3);
    EXPECT_EQ(copy->loc.z, 6);
    EXPECT_EQ(copy->crease, 30);

    std::vector<Vertex *> vertices = items<Vertex>(copy->vertexlist);
    ASSERT_EQ(vertices.size(), 3u);
    // Vertices come out in reverse order, c, b, a; each is a new vertex owned by the copy at the
    // same position.
    const Vertex *expected_order[] = {c, b, a};
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(vertices[i], expected_order[i]);
        EXPECT_EQ(vertices[i]->owner, copy);
        EXPECT_EQ(vertices[i]->position.x, expected_order[i]->position.x);
        EXPECT_EQ(vertices[i]->position.y, expected_order[i]->position.y);
    }
    // Matches each copied vertex with its source, using the reversed order above.
    Vertex *a2 = vertices[2], *b2 = vertices[1], *c2 = vertices[0];

    std::vector<Surface *> surfaces = items<Surface>(copy->surfacelist);
    ASSERT_EQ(surfaces.size(), 2u);
    struct Expected {
        Surface *source;
        std::vector<Vertex *> corners;
    };
    // Surfaces are reversed too, so the line comes first; each copied corner must point to the
    // copy's vertex for its source vertex and keep the same u and v.
    const Expected expected[] = {{s2, {c2, a2}}, {s1, {a2, b2, c2}}};
    for (int i = 0; i < 2; i++) {
        Surface *clone = surfaces[i];
        EXPECT_EQ(clone->owner, copy);
        EXPECT_EQ(clone->material, expected[i].source->material);
        EXPECT_EQ(clone->type, expected[i].source->type);
        std::vector<svertex_t *> corners = items<svertex_t>(clone->corners);
        std::vector<svertex_t *> old = items<svertex_t>(expected[i].source->corners);
        ASSERT_EQ(corners.size(), expected[i].corners.size());
        for (size_t k = 0; k < corners.size(); k++) {
            EXPECT_EQ(corners[k]->vertex, expected[i].corners[k]);
            EXPECT_EQ(corners[k]->u, old[k]->u);
            EXPECT_EQ(corners[k]->v, old[k]->v);
        }
    }
    // Children are copied in their original order, not reversed, and are new objects rather than
    // shared ones.
    EXPECT_EQ(child_names(copy), (std::vector<std::string>{"k1", "k2"}));
    EXPECT_NE(copy->childrenlist->data, source->childrenlist->data);
    EXPECT_EQ(validate_quietly(copy), 0);
    // The detached copy with its copied children is freed through object_delete.
    object_delete(copy);
}

TEST_F(ObjectTest, ClonedLightKeepsHowItShines)
{
    // An OBJECT_LIGHT object is a VorlLightObject, so the cast succeeds and the light fields can
    // be set.
    auto *light = dynamic_cast<VorlLightObject *>(add_object(world, "spot", OBJECT_LIGHT));
    ASSERT_NE(light, nullptr);
    light->light_type = 3;
    light->ambient = {0.1f, 0.2f, 0.3f};
    light->diffuse = {0.4f, 0.5f, 0.6f};
    light->specular = {0.7f, 0.8f, 0.9f};
    light->direction = {0, -1, 0};
    light->exponent = 12;
    light->cutoff = 20;

    // The clone keeps the derived type, so the copy casts back to VorlLightObject with every light
    // field carried over.
    VorlObject *copy_object = object_clone(light);
    auto *copy = dynamic_cast<VorlLightObject *>(copy_object);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type, OBJECT_LIGHT);
    EXPECT_TRUE(object_is_light(copy));
    EXPECT_STREQ(copy->name, "spot");
    EXPECT_EQ(copy->light_type, 3);
    EXPECT_EQ(copy->ambient.z, 0.3f);
    EXPECT_EQ(copy->diffuse.x, 0.4f);
    EXPECT_EQ(copy->specular.y, 0.8f);
    EXPECT_EQ(copy->direction.y, -1.0f);
    EXPECT_EQ(copy->exponent, 12.0f);
    EXPECT_EQ(copy->cutoff, 20.0f);
    object_delete(copy_object);
}

// ---------------------------------------------------------------------------
// Flags, texture settings and centres over a tree
// ---------------------------------------------------------------------------

TEST_F(ObjectTest, HideAndLockFlagsAreStickyUntilReset)
{
    // Hiding or locking a group also covers its descendants, while the objects_are_hidden and
    // objects_are_locked globals only record that it happened.
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *child = add_object(g, "child");
    VorlObject *other = add_object(world, "other");
    // Both globals are reset first, since an earlier test may have left them set.
    objects_are_hidden = 0;
    objects_are_locked = 0;

    object_set_visible(g, 0);
    EXPECT_TRUE(vorl_object_is_hidden(child));
    EXPECT_FALSE(vorl_object_is_hidden(other));
    EXPECT_EQ(objects_are_hidden, 1);
    // Showing the group again clears the child's hidden state, but objects_are_hidden stays at 1.
    object_set_visible(g, 1);
    EXPECT_FALSE(vorl_object_is_hidden(child));
    EXPECT_EQ(objects_are_hidden, 1) << "showing again does not clear the flag";

    object_set_locked(g, 1);
    EXPECT_TRUE(vorl_object_is_locked(child));
    EXPECT_FALSE(vorl_object_is_visible(child)) << "visible means visible and not locked";
    EXPECT_EQ(objects_are_locked, 1);

    // reset_hide_lock shows and unlocks every object checked here, including other, which was
    // hidden on its own, and clears both globals.
    object_set_visible(other, 0);
    reset_hide_lock();
    for (VorlObject *object : {world, g, child, other}) {
        EXPECT_TRUE(vorl_object_is_visible(object));
    }
    EXPECT_EQ(objects_are_hidden, 0);
    EXPECT_EQ(objects_are_locked, 0);
}

TEST_F(ObjectTest, TextureSettingsReachOnlyChildlessObjects)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *leaf = add_object(g, "leaf");
    VorlObject *inner = add_object(g, "inner", OBJECT_GROUP);
    VorlObject *deep = add_object(inner, "deep");

    // Repeat and offset reach only objects without children, leaf and deep at any depth; the
    // groups G and inner keep their defaults of repeat 1 and offset 0.
    object_set_texture_repeat(g, 2, 3);
    object_set_texture_offset(g, 0.5f, 0.25f);
    for (VorlObject *object : {leaf, deep}) {
        EXPECT_EQ(object->texture_repeat_x, 2);
        EXPECT_EQ(object->texture_repeat_y, 3);
        EXPECT_EQ(object->texture_offset_y, 0.25f);
    }
    for (VorlObject *object : {g, inner}) {
        EXPECT_EQ(object->texture_repeat_x, 1);
        EXPECT_EQ(object->texture_offset_x, 0);
    }

    // The crease angle, by contrast, is set on every object in the tree, and each one is marked
    // for new normals.
    vorl_object_set_crease_angle(g, 60);
    for (VorlObject *object : {g, leaf, inner, deep}) {
        EXPECT_EQ(object->crease, 60);
        EXPECT_EQ(object->normals_dirty, 1u);
    }
}

TEST_F(ObjectTest, SurfaceSettersCountEverySurfaceOfTheTree)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *child = add_object(g, "child");
    Vertex *a = add_vertex(g, 0, 0, 0);
    Vertex *b = add_vertex(child, 0, 0, 0);
    Surface *s1 = add_surface(g, {a});
    Surface *s2 = add_surface(child, {b});
    Surface *s3 = add_surface(child, {b});
    // The colour setter returns how many surfaces it changed over the whole tree: one in G and two
    // in the child make 3.
    EXPECT_EQ(object_set_col_index(g, 9), 3);
    // Shading set from the child reaches only the child's two surfaces, so G's surface keeps a
    // smooth value of 1.
    EXPECT_EQ(object_set_surface_shading(child, 0), 2);
    for (Surface *s : {s1, s2, s3})
        EXPECT_EQ(s->material, 9);
    EXPECT_EQ(s1->smooth, 1);
    EXPECT_EQ(s2->smooth, 0);
}

// Each surface of the object itself turns its first corner to the end; the
// answer says whether an open line, whose shape that changes, was among them.
TEST_F(ObjectTest, ChangeVertexOrderTurnsOwnSurfacesAndReportsOpenLines)
{
    struct Case {
        const char *name;
        int type;
        int answer;
    };
    const Case cases[] = {
        {"Polygon", SURFACE_POLYGON, 0},
        {"ClosedLine", SURFACE_CLOSEDLINE, 0},
        {"OpenLine", SURFACE_LINE, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        VorlObject *object = add_object(world, "o");
        VorlObject *child = add_object(object, "child");
        Vertex *a = add_vertex(object, 0, 0, 0);
        Vertex *b = add_vertex(object, 1, 0, 0);
        Vertex *d = add_vertex(object, 1, 1, 0);
        Surface *triangle = add_surface(object, {a, b, d});
        Surface *other = add_surface(object, {d, b, a}, c.type);
        Vertex *k = add_vertex(child, 0, 0, 0);
        Vertex *m = add_vertex(child, 0, 1, 0);
        Surface *kept = add_surface(child, {k, m});

        // Worked case: triangle a b d becomes b d a, so corner 0 is b and corner 2 is a; d b a
        // becomes b a d. The child's surface is not turned. The answer is 1 only for the open-line
        // case.
        EXPECT_EQ(object_surface_change_vertex_order(object), c.answer);
        EXPECT_EQ(surface_get_vertex(triangle, 0), b);
        EXPECT_EQ(surface_get_vertex(triangle, 2), a);
        EXPECT_EQ(surface_get_vertex(other, 0), b);
        EXPECT_EQ(surface_get_vertex(other, 2), d);
        EXPECT_EQ(surface_get_vertex(kept, 0), k); // descendants stay
        EXPECT_EQ(validate_quietly(object), 0);
        object_delete(object);
    }
}

// box spans (0,0,0) to (2,4,6), so its centre is (1,2,3); empty starts at (5,5,5).
TEST_F(ObjectTest, CentresFollowExtentOrChildren)
{
    VorlObject *g = add_object(world, "G", OBJECT_GROUP);
    VorlObject *box = add_object(g, "box");
    add_vertex(box, 0, 0, 0);
    add_vertex(box, 2, 4, 6);
    VorlObject *empty = add_object(g, "empty");
    empty->loc = {5, 5, 5};
    world->loc = {9, 9, 9};

    object_calculate_centre(box);
    EXPECT_EQ(box->loc.x, 1);
    EXPECT_EQ(box->loc.y, 2);
    EXPECT_EQ(box->loc.z, 3);

    // Centre of G is the average of its children's locations: ((1+5)/2, (2+5)/2, (3+5)/2) = (3,
    // 3.5, 4).
    object_calculate_centre(g); // no vertices: the average of the children
    EXPECT_EQ(g->loc.x, 3);
    EXPECT_EQ(g->loc.z, 4);

    // The test expects 0 for box and for empty after this call, while the world's own location
    // stays at 9.
    object_calculate_mincentre(world);
    EXPECT_EQ(empty->loc.x, 0) << "neither vertices nor children gives the origin";
    EXPECT_EQ(box->loc.x, 0);
    EXPECT_EQ(box->loc.y, 0);
    EXPECT_EQ(world->loc.x, 9) << "the world is left untouched";

    // Children are worked out before their parent: box returns to y 2, then G averages box's 2
    // with empty's 0 to get 1.
    object_calculate_centre_recurse(g);
    EXPECT_EQ(box->loc.y, 2);
    EXPECT_EQ(g->loc.y, 1);
}

// ---------------------------------------------------------------------------
// Diagnostics
// ---------------------------------------------------------------------------

TEST_F(ObjectTest, ListObjectsPrintsTheTreeAndTotals)
{
    // The tree printout shows four spaces of indent per level and a trailing '*' on a selected
    // object; the totals count the world among the objects.
    VorlObject *box = add_object(world, "box");
    Vertex *a = add_vertex(box, 0, 0, 0);
    Vertex *b = add_vertex(box, 1, 0, 0);
    Vertex *c = add_vertex(box, 0, 1, 0);
    add_surface(box, {a, b, c});
    box->selected = 1;
    add_object(box, "kid", OBJECT_GROUP);
    add_object(world, "lamp", OBJECT_LIGHT);

    testing::internal::CaptureStdout();
    list_objects();
    EXPECT_EQ(mask_addresses(testing::internal::GetCapturedStdout()),
              "\nObject hierarchy:\n"
              "Object \"WORLD\", #, v 0, s 0, kids 2, parent # \n"
              "    Object \"box\", #, v 3, s 1, kids 1, parent # *\n"
              "        Object \"kid\", #, v 0, s 0, kids 0, parent # \n"
              "    Object \"lamp\", #, v 0, s 0, kids 0, parent # \n"
              "\nObjects: 4   Surfaces: 1   Vertices: 3\n");
}

TEST_F(ObjectTest, DiagnosticsReportBrokenCountsAndOwners)
{
    VorlObject *object = add_object(world, "broken");
    VorlObject *other = add_object(world, "other");
    Vertex *a = add_vertex(object, 0, 0, 0);
    Surface *surface = add_surface(object, {a});
    // Corrupts the vertex count and the surface's owner on purpose, to see what each diagnostic
    // reports.
    object->numvert = 5;
    surface->owner = other;

    testing::internal::CaptureStdout();
    // With a depth of 1 the line is indented once, and only the count mismatch is reported, not
    // the wrong owner.
    print_objects(object, 1);
    EXPECT_EQ(mask_addresses(testing::internal::GetCapturedStdout()),
              "    Object \"broken\", #, v 1, s 1, kids 0, parent # \n"
              "**** warning - numvert count is different to number of actual vertices - Please "
              "report this problem to Talbrook.\n");

    testing::internal::CaptureStdout();
    // Validation prints from depth 0 and counts two problems: the vertex count and the surface
    // whose owner doesn't match.
    EXPECT_EQ(object_validate(object, 0), 2);
    EXPECT_EQ(mask_addresses(testing::internal::GetCapturedStdout()),
              "Object \"broken\", #, v 1, s 1, kids 0, parent # \n"
              "**** warning - numvert count is different to number of actual vertices - Please "
              "report this problem to Talbrook.\n"
              "numsurface = 1\n"
              "children = 0\n"
              "surface 0 (#) has 1 vertex refs\n"
              "**** surface #, owner object doesn't match real owner (# should be #)\n");
    // Restores the count and owner so that deleting the world in TearDown meets consistent data.
    object->numvert = 1;
    surface->owner = object;
}

} // namespace

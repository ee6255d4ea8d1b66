// Tests of the object tree (links, order, reparenting) and the geometry container.
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Collects a parent's children in list order by following the childrenlist links and casting each
// link's data, so the tests can compare whole orders at once; a parent with no children gives an
// empty vector.
std::vector<VorlObject *> kids(VorlObject *parent)
{
    std::vector<VorlObject *> result;
    for (listitem *link = parent->childrenlist; link; link = link->next)
        result.push_back(static_cast<VorlObject *>(link->data));
    return result;
}

// The same walk over any list, with the item type chosen by the caller; the cast is unchecked, so
// the caller must name the type the list really holds.
template <class T>
std::vector<T *> items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back(static_cast<T *>(list->data));
    return result;
}

// Runs the validator quietly. Results: the number of problems it found.
int problems(VorlObject *object)
{
    // Stdout is captured around the validator so its report stays out of the test output; fetching
    // the captured text both drops it and ends the capture, so the two calls must stay paired.
    testing::internal::CaptureStdout();
    int found = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return found;
}

// A fresh world for every test; whatever a test leaves in it is freed with
// it, so LeakSanitizer sees every object that went astray.
class Tree : public testing::Test {
protected:
    // Classes are set up and a new world is made before every test; if no world comes back, the
    // assertion stops the test and world stays null.
    void SetUp() override
    {
        init_classes();
        world = new_world();
        ASSERT_NE(world, nullptr);
    }
    // Freeing the world frees whatever a test left under it; the null check covers a SetUp that
    // failed before a world was made.
    void TearDown() override
    {
        if (world)
            object_free(world);
        world = nullptr;
    }

    // Each leaf gets one vertex at (x, 0, 0), so it is not an empty object; the RemoveChild test
    // shows that an object holding a vertex is not deleted when emptied.
    static VorlObject *object_with_vertex(float x)
    {
        VorlObject *object = vorl_new_object();
        object_add_vertex(object, new_vertex_set(x, 0, 0));
        return object;
    }
    static VorlObject *group()
    {
        return vorl_new_group();
    }
    // Attaches child at the end of parent's children and hands child back, so one line both builds
    // and names a node; the result of object_add_child is not checked here.
    static VorlObject *under(VorlObject *parent, VorlObject *child)
    {
        object_add_child(parent, child);
        return child;
    }
};

using Hierarchy = Tree;

// world > G1 > G2 > A
//           > B
TEST_F(Hierarchy, AddingAnAncestorUnderItsDescendantIsRefused)
{
    // Builds the tree drawn above: g1 under world, g2 and then b under g1, and a under g2.
    VorlObject *g1 = under(world, group());
    VorlObject *g2 = under(g1, group());
    VorlObject *a = under(g2, object_with_vertex(1));
    VorlObject *b = under(g1, object_with_vertex(2));

    // Each adder answers whether the add took effect; the list-taking forms are judged by a change
    // in numchildren rather than by a return value.
    struct Case {
        const char *name;
        std::function<bool(VorlObject *parent, VorlObject *child)> add;
    };
    // Every way of adding a child, so no single path can let a cycle through.
    const Case cases[] = {
        {"add_child", [](VorlObject *p, VorlObject *c) { return object_add_child(p, c) != 0; }},
        {"add_child_head",
         [](VorlObject *p, VorlObject *c) { return object_add_child_head(p, c) != 0; }},
        {"add_child_at",
         [](VorlObject *p, VorlObject *c) { return object_add_child_at(p, c, 0) != 0; }},
        {"add_child_fast",
         [](VorlObject *p, VorlObject *c) {
             // The fast form is given the children list's last link as the place to append after,
             // and a non-null result counts as a success.
             return object_add_child_fast(p, c, list_end(p->childrenlist)) != nullptr;
         }},
        {"reparent", [](VorlObject *p, VorlObject *c) { return object_reparent(c, p) != 0; }},
        {"add_children",
         [](VorlObject *p, VorlObject *c) {
             // A one-item list holding the child; numchildren is read before and after the call to
             // see whether anything was linked.
             listitem *list = nullptr;
             list_add_item(&list, c);
             int before = p->numchildren;
             object_add_children(p, list);
             // Only the temporary list links are freed here; the tree checks that follow show the
             // objects stay where they were.
             list_free(&list);
             return p->numchildren != before;
         }},
        {"add_children_head",
         [](VorlObject *p, VorlObject *c) {
             listitem *list = nullptr;
             list_add_item(&list, c);
             int before = p->numchildren;
             object_add_children_head(p, list);
             list_free(&list);
             return p->numchildren != before;
         }},
    };
    struct Attempt {
        const char *name;
        VorlObject *parent, *child;
    };
    // Each attempt would either make a loop in the tree or put the world under one of its own
    // objects.
    const Attempt attempts[] = {
        {"grandparent under grandchild", a, g1},
        {"parent under child", g2, g1},
        {"object under itself", g2, g2},
        {"world under an object", a, world},
    };
    // Seven adders times four attempts gives 28 tries, all against the same tree; a refusal that
    // linked anything would show up in the checks right after it.
    for (const Case &c : cases) {
        for (const Attempt &attempt : attempts) {
            SCOPED_TRACE(std::string(c.name) + ": " + attempt.name);
            // Each refusal must print a warning containing "warning - attempt to add object".
            testing::internal::CaptureStdout();
            EXPECT_FALSE(c.add(attempt.parent, attempt.child));
            std::string out = testing::internal::GetCapturedStdout();
            EXPECT_NE(out.find("warning - attempt to add object"), std::string::npos) << out;

            // After every refused add the whole tree must be exactly as built: same children, same
            // order, same parents.
            EXPECT_EQ(kids(world), std::vector<VorlObject *>({g1}));
            EXPECT_EQ(kids(g1), std::vector<VorlObject *>({g2, b}));
            EXPECT_EQ(kids(g2), std::vector<VorlObject *>({a}));
            EXPECT_TRUE(kids(a).empty());
            EXPECT_EQ(g1->parent, world);
            EXPECT_EQ(g2->parent, g1);
            EXPECT_EQ(world->parent, nullptr);
            // The top ancestor of a is g1, the world's own child, not the world itself.
            EXPECT_EQ(object_top_ancestor(a), g1);
        }
    }
    // Once all 28 refusals are done, the validator must find no problem anywhere under the world.
    EXPECT_EQ(problems(world), 0);
}

// Each of the four single-child adders refuses a null child and prints exactly one line of the
// same warning.
TEST_F(Hierarchy, NullChildIsRefusedWithTheWarning)
{
    VorlObject *g = under(world, group());
    testing::internal::CaptureStdout();
    EXPECT_EQ(object_add_child(g, nullptr), 0);
    EXPECT_EQ(object_add_child_head(g, nullptr), 0);
    EXPECT_EQ(object_add_child_at(g, nullptr, 0), 0);
    // The fast form answers with a pointer, so its refusal is nullptr rather than 0; a null tail
    // is given here as well.
    EXPECT_EQ(object_add_child_fast(g, nullptr, nullptr), nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "warning - attempt to add null child to object\n"
              "warning - attempt to add null child to object\n"
              "warning - attempt to add null child to object\n"
              "warning - attempt to add null child to object\n");
    // Nothing was linked, so the count stays 0 and the list stays null.
    EXPECT_EQ(g->numchildren, 0);
    EXPECT_EQ(g->childrenlist, nullptr);
}

// Positions run from 0 to numchildren: with [a, b], 3 and -1 are refused, 1 gives [a, c, b], and
// with three children 3 appends d.
TEST_F(Hierarchy, AddChildAtInsertsOnlyWithinTheList)
{
    VorlObject *p = under(world, group());
    VorlObject *a = under(p, object_with_vertex(1));
    VorlObject *b = under(p, object_with_vertex(2));
    VorlObject *c = object_with_vertex(3);

    // One past the length: nothing is linked, so neither the count nor the
    // child's parent may change.
    EXPECT_EQ(object_add_child_at(p, c, 3), 0);
    // The refused insert must leave the count at 2 and c still detached.
    EXPECT_EQ(p->numchildren, 2);
    EXPECT_EQ(c->parent, nullptr);
    EXPECT_EQ(object_add_child_at(p, c, -1), 0);
    EXPECT_EQ(c->parent, nullptr);

    // Index 1 puts c before the child currently at position 1, which is b.
    EXPECT_EQ(object_add_child_at(p, c, 1), 1);
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({a, c, b}));
    EXPECT_EQ(c->parent, p);
    VorlObject *d = object_with_vertex(4);
    EXPECT_EQ(object_add_child_at(p, d, 3), 1); // the length itself appends
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({a, c, b, d}));
    EXPECT_EQ(problems(world), 0);
}

// The list form appends its items in list order; the head form puts each item at the head in turn,
// so [c, d] ends up as d, c in front of x.
TEST_F(Hierarchy, AddChildrenAppendsInOrderAndHeadFormReverses)
{
    VorlObject *p = under(world, group());
    VorlObject *x = under(p, object_with_vertex(0));
    VorlObject *a = object_with_vertex(1), *b = object_with_vertex(2);
    VorlObject *c = object_with_vertex(3), *d = object_with_vertex(4);
    // The list holds only links to the objects; it is freed right after each call, before any
    // check, which shows the children do not depend on it.
    listitem *list = nullptr;
    list_add_item(&list, a);
    list_add_item(&list, b);
    object_add_children(p, list);
    list_free(&list);
    list_add_item(&list, c);
    list_add_item(&list, d);
    object_add_children_head(p, list);
    list_free(&list);

    // x was the only child; a and b follow it in order, while d and c come before it reversed.
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({d, c, x, a, b}));
    EXPECT_EQ(p->numchildren, 5);
    for (VorlObject *kid : {a, b, c, d})
        EXPECT_EQ(kid->parent, p);
    EXPECT_EQ(problems(world), 0);
}

// world > G1 > G2 > A: removing A empties G2 and then G1; both go, the
// world stays. With vertices of its own G1 survives.
TEST_F(Hierarchy, RemoveChildDeletesEmptiedAncestorsUpToTheWorld)
{
    // Both passes use the same world, so each must leave the world childless (checked below) for
    // the next pass to start clean.
    for (bool g1_has_vertices : {false, true}) {
        SCOPED_TRACE(g1_has_vertices ? "G1 has a vertex" : "G1 empty");
        VorlObject *g1 = under(world, group());
        if (g1_has_vertices)
            object_add_vertex(g1, new_vertex_set(0, 0, 0));
        VorlObject *g2 = under(g1, group());
        VorlObject *a = under(g2, object_with_vertex(1));

        // Removal answers 1 and detaches a without freeing it; the test frees a itself at the end
        // of the pass.
        EXPECT_EQ(object_remove_child(g2, a), 1);
        EXPECT_EQ(a->parent, nullptr);
        if (g1_has_vertices) {
            EXPECT_EQ(kids(world), std::vector<VorlObject *>({g1}));
            EXPECT_TRUE(kids(g1).empty());
            // With its vertex g1 survives the cleanup, so the test deletes it to leave the world
            // empty for the next pass.
            object_delete(g1);
        } else {
            EXPECT_TRUE(kids(world).empty());
        }
        EXPECT_EQ(world->numchildren, 0);
        object_free(a);
    }

    // The world itself is never cleaned up; NULL stands for it.
    VorlObject *last = under(world, object_with_vertex(1));
    // A null parent means the world; the world's child goes, while the world itself stays.
    EXPECT_EQ(object_remove_child(nullptr, last), 1);
    EXPECT_EQ(world->numchildren, 0);
    EXPECT_EQ(problems(world), 0);
    object_free(last);
}

// Both removal forms refuse a null child and a child the parent does not hold, answer 0, and print
// messages that start with the function's name.
TEST_F(Hierarchy, RemovingWhatIsNotThereSaysSoAndChangesNothing)
{
    VorlObject *p = under(world, group());
    VorlObject *a = under(p, object_with_vertex(1));
    VorlObject *stranger = object_with_vertex(2);

    struct Case {
        const char *name;
        std::function<int(VorlObject *, VorlObject *)> remove;
        const char *prefix;
    };
    const Case cases[] = {
        {"remove_child", object_remove_child, "object_remove_child: "},
        {"remove_child_nocleanup", object_remove_child_nocleanup,
         "object_remove_child_nocleanup: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.remove(p, nullptr), 0);
        EXPECT_EQ(c.remove(p, stranger), 0);
        std::string out = testing::internal::GetCapturedStdout();
        std::string prefix = c.prefix;
        // The null-child message must come first in the output, and the stranger message on a
        // later line.
        EXPECT_EQ(out.find(prefix + "attempt to remove null child of object "), 0u) << out;
        EXPECT_NE(out.find("\n" + prefix + "attempt to remove non existant child "),
                  std::string::npos)
            << out;
        EXPECT_EQ(kids(p), std::vector<VorlObject *>({a}));
        EXPECT_EQ(p->numchildren, 1);
    }

    // A detached object names no parent: the world is asked, and does not
    // hold it.
    listitem *list = nullptr;
    // stranger was never attached, so it names no parent; the printed prefix shows the request
    // reaches the no-cleanup removal.
    list_add_item(&list, stranger);
    testing::internal::CaptureStdout();
    objectlist_remove_from_parent(list);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("object_remove_child_nocleanup: attempt to remove non existant child "), 0u)
        << out;
    list_free(&list);
    // stranger never joined the world, so the world's teardown would not free it.
    object_free(stranger);
}

// Unlike object_remove_child, this leaves p under the world even after its last child goes.
TEST_F(Hierarchy, ObjectlistRemoveFromParentKeepsEmptiedParents)
{
    VorlObject *p = under(world, group());
    VorlObject *a = under(p, object_with_vertex(1));
    VorlObject *b = under(p, object_with_vertex(2));
    listitem *list = nullptr;
    list_add_item(&list, a);
    list_add_item(&list, b);
    objectlist_remove_from_parent(list);
    list_free(&list);

    EXPECT_EQ(kids(world), std::vector<VorlObject *>({p}));
    EXPECT_EQ(p->numchildren, 0);
    EXPECT_EQ(a->parent, nullptr);
    EXPECT_EQ(b->parent, nullptr);
    // a and b are detached now, so the world's teardown would not free them.
    object_free(a);
    object_free(b);
}

TEST_F(Hierarchy, ReparentAppendsToTheNewParent)
{
    VorlObject *p = under(world, group());
    VorlObject *q = under(world, group());
    VorlObject *a = under(p, object_with_vertex(1));
    VorlObject *b = under(p, object_with_vertex(2));
    VorlObject *c = under(p, object_with_vertex(3));
    VorlObject *x = under(q, object_with_vertex(4));

    // a leaves p's list and is appended after x in q's.
    EXPECT_EQ(object_reparent(a, q), 1);
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({b, c}));
    EXPECT_EQ(kids(q), std::vector<VorlObject *>({x, a}));
    EXPECT_EQ(a->parent, q);

    // Within one parent it goes to the tail.
    EXPECT_EQ(object_reparent(b, p), 1);
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({c, b}));

    // Emptying a parent by reparenting deletes nothing.
    EXPECT_EQ(object_reparent(c, q), 1);
    // p is now empty but still under the world: reparenting does no cleanup.
    EXPECT_EQ(object_reparent(b, q), 1);
    EXPECT_EQ(kids(world), std::vector<VorlObject *>({p, q}));
    EXPECT_EQ(p->numchildren, 0);
    EXPECT_EQ(kids(q), std::vector<VorlObject *>({x, a, c, b}));

    // A detached object is simply placed.
    VorlObject *loose = object_with_vertex(5);
    // The loose object is appended to the empty p and is then freed with the world.
    EXPECT_EQ(object_reparent(loose, p), 1);
    EXPECT_EQ(kids(p), std::vector<VorlObject *>({loose}));
    EXPECT_EQ(problems(world), 0);
}

TEST_F(Hierarchy, MoveOperationsReorderSiblings)
{
    VorlObject *p = under(world, group());
    VorlObject *a = under(p, object_with_vertex(1));
    VorlObject *b = under(p, object_with_vertex(2));
    VorlObject *c = under(p, object_with_vertex(3));
    using Order = std::vector<VorlObject *>;

    struct Case {
        const char *name;
        int (*move)(VorlObject *);
        VorlObject *object;
        Order expected;
    };
    // The expected orders show that a move at the end it is heading for leaves the order
    // unchanged: "up first" and "down last" keep [a, b, c].
    const Case cases[] = {
        {"up first", object_move_up, a, {a, b, c}},
        {"up middle", object_move_up, b, {b, a, c}},
        {"up last", object_move_up, c, {a, c, b}},
        {"down first", object_move_down, a, {b, a, c}},
        {"down last", object_move_down, c, {a, b, c}},
        {"head last", object_move_to_head, c, {c, a, b}},
        {"head first", object_move_to_head, a, {a, b, c}},
        {"tail first", object_move_to_tail, a, {b, c, a}},
        {"tail last", object_move_to_tail, c, {a, b, c}},
    };
    // Moving a, b and c to the tail in that order gives [a, b, c] whatever the previous case left.
    for (const Case &c_ : cases) {
        SCOPED_TRACE(c_.name);
        // Back to [a, b, c].
        for (VorlObject *o : {a, b, c})
            object_move_to_tail(o);
        ASSERT_EQ(kids(p), Order({a, b, c}));
        // Every move answers 1 while the object has a parent, even when the order does not change.
        EXPECT_EQ(c_.move(c_.object), 1);
        EXPECT_EQ(kids(p), c_.expected);
        EXPECT_EQ(p->numchildren, 3);
    }

    // Without a parent, each of the four moves answers 0.
    VorlObject *loose = object_with_vertex(0);
    for (int (*move)(VorlObject *) :
         {object_move_up, object_move_down, object_move_to_head, object_move_to_tail})
        EXPECT_EQ(move(loose), 0);
    object_free(loose);
}

TEST_F(Hierarchy, TopAncestorAndDescendantWalkTheParents)
{
    VorlObject *g1 = under(world, group());
    VorlObject *g2 = under(g1, group());
    VorlObject *a = under(g2, object_with_vertex(1));

    // The top ancestor is the one directly under the world; the world itself and null have none.
    EXPECT_EQ(object_top_ancestor(a), g1);
    EXPECT_EQ(object_top_ancestor(g1), g1);
    EXPECT_EQ(object_top_ancestor(world), nullptr);
    EXPECT_EQ(object_top_ancestor(nullptr), nullptr);

    // A tree that does not reach the world has no top-level ancestor.
    VorlObject *loose = group();
    VorlObject *inside = under(loose, object_with_vertex(2));
    // The walk stops at loose, which has no parent, so neither loose nor inside has a top
    // ancestor.
    EXPECT_EQ(object_top_ancestor(inside), nullptr);
    EXPECT_EQ(object_top_ancestor(loose), nullptr);

    // Being a descendant is strict: the world counts as an ancestor of a, but a is not a
    // descendant of itself.
    EXPECT_EQ(vorl_object_is_descentdent_of(a, g1), 1);
    EXPECT_EQ(vorl_object_is_descentdent_of(a, world), 1);
    EXPECT_EQ(vorl_object_is_descentdent_of(a, a), 0);
    EXPECT_EQ(vorl_object_is_descentdent_of(g1, a), 0);
    EXPECT_EQ(vorl_object_has_children(g2), 1);
    EXPECT_EQ(vorl_object_has_children(a), 0);
    EXPECT_EQ(object_parent(a), g2);
    // The getter gives the object's own list head, not a copy.
    EXPECT_EQ(vorl_object_get_childrenlist(g2), g2->childrenlist);
    // Only loose is freed here; inside hangs under it.
    object_free(loose);
}

// An object with vertices v0 v1 v2 v3 and surfaces:
//   S1 = v0 v1 v2 (u, v set per corner), S2 = v2 v1 v3 (a line).
struct Mesh {
    // The object and, in creation order, the vertices and surfaces it was given, so tests can
    // compare them by pointer later.
    VorlObject *object;
    std::vector<Vertex *> vertices;
    std::vector<Surface *> surfaces;
};

// Vertex i is placed at (x_offset + i, 2i, 0), so two meshes built with different offsets differ;
// corner k of surface s gets u = 0.25k and v = 0.5 + s, so S2's third corner is (0.5, 1.5).
Mesh make_mesh(float x_offset)
{
    Mesh mesh;
    mesh.object = vorl_new_object();
    for (int i = 0; i < 4; i++) {
        Vertex *vertex = new_vertex_set(x_offset + i, i * 2.0f, 0);
        object_add_vertex(mesh.object, vertex);
        mesh.vertices.push_back(vertex);
    }
    const int corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (int s = 0; s < 2; s++) {
        Surface *surface = new_surface();
        for (int k = 0; k < 3; k++)
            surface_add_vertex(surface, mesh.vertices[corners[s][k]], 0.25f * k, 0.5f + s);
        object_add_surface(mesh.object, surface);
        mesh.surfaces.push_back(surface);
    }
    // Making S2 a line with colour 7 gives the clone test a second surface whose type differs from
    // the first.
    surface_set_type(mesh.surfaces[1], SURFACE_LINE);
    surface_set_col(mesh.surfaces[1], 7);
    return mesh;
}

// Checks that the counts match the lengths of the lists and that every vertex, every surface and
// the vertex of every corner points back to object as its owner.
void expect_owned_by(VorlObject *object, int vertex_count, int surface_count)
{
    EXPECT_EQ(object->numvert, vertex_count);
    EXPECT_EQ(list_count(object->vertexlist), vertex_count);
    EXPECT_EQ(object->numsurface, surface_count);
    EXPECT_EQ(list_count(object->surfacelist), surface_count);
    for (Vertex *vertex : items<Vertex>(object->vertexlist))
        EXPECT_EQ(vertex->owner, object);
    for (Surface *surface : items<Surface>(object->surfacelist)) {
        EXPECT_EQ(surface->owner, object);
        for (svertex_t *corner : items<svertex_t>(surface->corners))
            EXPECT_EQ(corner->vertex->owner, object);
    }
}

using GeometryContainer = Tree;

TEST_F(GeometryContainer, SwapTwiceRestoresAndOwnersFollowTheGeometry)
{
    Mesh first = make_mesh(0);
    VorlObject *second = vorl_new_object();
    Vertex *lone = new_vertex_set(9, 9, 9);
    object_add_vertex(second, lone);
    under(world, first.object);
    under(world, second);
    // The list heads are kept to show that a swap moves the lists themselves rather than copies of
    // them.
    listitem *first_vertices = first.object->vertexlist;
    listitem *first_surfaces = first.object->surfacelist;

    vorl_object_swap_geometry(first.object, second);
    expect_owned_by(first.object, 1, 0);
    expect_owned_by(second, 4, 2);
    EXPECT_EQ(items<Vertex>(first.object->vertexlist), std::vector<Vertex *>({lone}));
    EXPECT_EQ(second->vertexlist, first_vertices);
    EXPECT_EQ(problems(world), 0);

    // A second swap must bring back the very same list heads and vertex order.
    vorl_object_swap_geometry(first.object, second);
    expect_owned_by(first.object, 4, 2);
    expect_owned_by(second, 1, 0);
    EXPECT_EQ(first.object->vertexlist, first_vertices);
    EXPECT_EQ(first.object->surfacelist, first_surfaces);
    EXPECT_EQ(items<Vertex>(first.object->vertexlist), first.vertices);
    EXPECT_EQ(problems(world), 0);
}

TEST_F(GeometryContainer, CloneCopiesEverythingAndSharesNothing)
{
    Mesh mesh = make_mesh(0);
    under(world, mesh.object);
    // Weights belong to their vertex; a copy sharing them would be freed
    // twice.
    vertex_weights_to_change(mesh.vertices[1])->append({mesh.vertices[0], 0.5f});
    vertex_weights_to_change(mesh.vertices[1])->append({mesh.vertices[2], 0.5f});
    // One selected vertex, to see that the flag is copied.
    mesh.vertices[2]->selected = 1;

    VorlGeom_t *clone = vorl_object_clone_geometry(mesh.object);
    ASSERT_NE(clone, nullptr);
    std::vector<Vertex *> copies = items<Vertex>(clone->vertexlist);
    std::vector<Surface *> surface_copies = items<Surface>(clone->surfacelist);
    ASSERT_EQ(copies.size(), 4u);
    ASSERT_EQ(surface_copies.size(), 2u);
    EXPECT_EQ(clone->numvert, 4);
    EXPECT_EQ(clone->numsurface, 2);

    // Vertices keep their order and fields, surfaces come reversed.
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_NE(copies[i], mesh.vertices[i]);
        EXPECT_EQ(copies[i]->position.x, mesh.vertices[i]->position.x);
        EXPECT_EQ(copies[i]->position.y, mesh.vertices[i]->position.y);
        EXPECT_EQ(copies[i]->selected, mesh.vertices[i]->selected);
    }
    EXPECT_EQ(vertex_weights(copies[1]).count, 2);
    EXPECT_NE(vertex_weights(copies[1]).items, vertex_weights(mesh.vertices[1]).items);
    // The weights array is new, but its entries still name the source vertices: entry 1 points at
    // the mesh's vertex 2, not its copy.
    EXPECT_EQ(vertex_weights(copies[1]).items[1].vertex, mesh.vertices[2]);
    EXPECT_EQ(vertex_weights(copies[1]).items[1].weight, 0.5f);
    // Subdivision data is not carried over to the copy.
    EXPECT_EQ(copies[1]->subdivision_data, nullptr);

    const int corners[2][3] = {{0, 1, 2}, {2, 1, 3}};
    for (int s = 0; s < 2; s++) {
        SCOPED_TRACE(s);
        Surface *source = mesh.surfaces[s];
        // Surfaces come out reversed, so source s matches copy 1 - s: S1 is copy 1 and S2 is copy
        // 0.
        Surface *copy = surface_copies[1 - s];
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->corner_count, 3);
        EXPECT_EQ(copy->material, source->material);
        EXPECT_EQ(surface_get_type(copy), surface_get_type(source));
        std::vector<svertex_t *> copy_corners = items<svertex_t>(copy->corners);
        std::vector<svertex_t *> source_corners = items<svertex_t>(source->corners);
        ASSERT_EQ(copy_corners.size(), 3u);
        for (int k = 0; k < 3; k++) {
            EXPECT_NE(copy_corners[k], source_corners[k]);
            // Each copied corner names the copied vertex at the same corner position, keeps u and
            // v, and has no edge.
            EXPECT_EQ(copy_corners[k]->vertex, copies[corners[s][k]]);
            EXPECT_EQ(copy_corners[k]->u, source_corners[k]->u);
            EXPECT_EQ(copy_corners[k]->v, source_corners[k]->v);
            EXPECT_EQ(copy_corners[k]->edge, nullptr);
        }
    }

    // The copy becomes a whole object of its own; the source is untouched.
    VorlObject *copy_object = under(world, vorl_new_object());
    // Setting the geometry answers the container and empties it, so freeing the container
    // afterwards frees nothing the object now holds.
    EXPECT_EQ(vorl_object_set_geometry(copy_object, clone), clone);
    EXPECT_EQ(clone->vertexlist, nullptr);
    EXPECT_EQ(clone->numvert, 0);
    vorl_geometry_free(clone);
    expect_owned_by(copy_object, 4, 2);
    expect_owned_by(mesh.object, 4, 2);
    EXPECT_EQ(problems(world), 0);

    // The world holds no vertices or surfaces here, so its clone has empty lists.
    VorlGeom_t *empty = vorl_object_clone_geometry(world);
    EXPECT_EQ(empty->vertexlist, nullptr);
    EXPECT_EQ(empty->surfacelist, nullptr);
    vorl_geometry_free(empty);
}

TEST_F(GeometryContainer, RemoveTransferAndReplaceMoveWholeGeometry)
{
    Mesh a = make_mesh(0);
    Mesh b = make_mesh(10);
    under(world, a.object);
    under(world, b.object);

    // Removing moves the lists and counts into a container that records the object, leaving the
    // object empty.
    VorlGeom_t *taken = vorl_object_remove_geometry(a.object);
    expect_owned_by(a.object, 0, 0);
    EXPECT_EQ(taken->numvert, 4);
    EXPECT_EQ(taken->numsurface, 2);
    EXPECT_EQ(taken->object, a.object);
    // The geometry is put back and the emptied container freed, which restores a to four vertices
    // and two surfaces.
    vorl_object_set_geometry(a.object, taken);
    vorl_geometry_free(taken);
    expect_owned_by(a.object, 4, 2);

    // a's geometry goes into the container, b's into a.
    VorlGeom_t *old = vorl_object_transfer_geometry(a.object, b.object);
    expect_owned_by(a.object, 4, 2);
    expect_owned_by(b.object, 0, 0);
    EXPECT_EQ(items<Vertex>(a.object->vertexlist), b.vertices);
    EXPECT_EQ(items<Vertex>(old->vertexlist), a.vertices);
    vorl_object_set_geometry(b.object, old);
    vorl_geometry_free(old);
    expect_owned_by(b.object, 4, 2);

    // Replacing with itself must not free what it would then move in.
    vorl_object_replace_geometry(a.object, a.object);
    expect_owned_by(a.object, 4, 2);
    EXPECT_EQ(items<Vertex>(a.object->vertexlist), b.vertices);

    // a's old geometry is freed (ASan and LeakSanitizer watch), b's moves in.
    vorl_object_replace_geometry(a.object, b.object);
    expect_owned_by(a.object, 4, 2);
    expect_owned_by(b.object, 0, 0);
    EXPECT_EQ(items<Vertex>(a.object->vertexlist), a.vertices);

    // Deleting all geometry leaves a with no vertices or surfaces, and the validator still finds
    // the tree sound.
    vorl_object_delete_all_geometry(a.object);
    expect_owned_by(a.object, 0, 0);
    EXPECT_EQ(problems(world), 0);
}

TEST_F(GeometryContainer, TransferOntoItselfKeepsTheGeometry)
{
    Mesh mesh = make_mesh(0);
    under(world, mesh.object);
    // Transferring onto itself gives back a container with no lists and zero counts, while the
    // object keeps all its vertices and surfaces in their order.
    VorlGeom_t *taken = vorl_object_transfer_geometry(mesh.object, mesh.object);
    ASSERT_NE(taken, nullptr);
    expect_owned_by(mesh.object, 4, 2);
    EXPECT_EQ(items<Vertex>(mesh.object->vertexlist), mesh.vertices);
    EXPECT_EQ(items<Surface>(mesh.object->surfacelist), mesh.surfaces);
    EXPECT_EQ(taken->vertexlist, nullptr);
    EXPECT_EQ(taken->surfacelist, nullptr);
    EXPECT_EQ(taken->numvert, 0);
    EXPECT_EQ(taken->numsurface, 0);
    vorl_geometry_free(taken); // frees nothing of the object's
    expect_owned_by(mesh.object, 4, 2);
    EXPECT_EQ(problems(world), 0);
}

TEST_F(GeometryContainer, FreeingAReferringContainerLeavesTheObjectWhole)
{
    Mesh mesh = make_mesh(0);
    under(world, mesh.object);
    // The container shares the object's lists; freeing it must leave the object whole.
    VorlGeom_t *view = vorl_object_get_geometry(mesh.object);
    EXPECT_EQ(view->vertexlist, mesh.object->vertexlist);
    EXPECT_EQ(view->numsurface, 2);
    vorl_geometry_free(view);
    expect_owned_by(mesh.object, 4, 2);
    EXPECT_EQ(problems(world), 0);

    // A new container refers to no object and holds nothing; freeing null is accepted.
    VorlGeom_t *empty = new_geometry();
    EXPECT_EQ(empty->object, nullptr);
    EXPECT_EQ(empty->numvert, 0);
    vorl_geometry_free(empty);
    vorl_geometry_free(nullptr);
}

TEST_F(GeometryContainer, SetOwnerRepointsEveryItem)
{
    Mesh mesh = make_mesh(0);
    under(world, mesh.object);
    VorlObject *other = vorl_new_object();
    // Every vertex and surface is first pointed at a different object, so the two calls must
    // repoint each one back to the mesh.
    for (Vertex *vertex : mesh.vertices)
        vertex->owner = other;
    for (Surface *surface : mesh.surfaces)
        surface->owner = other;
    vorl_object_vertices_set_owner(mesh.object);
    vorl_object_surfaces_set_owner(mesh.object);
    expect_owned_by(mesh.object, 4, 2);
    // other was never attached to the world, so the test frees it itself.
    object_free(other);
}

} // namespace

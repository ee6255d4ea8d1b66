// Tests of the scene's object table: through every change of the tree,
// object_exists answers what a walk down from the world answers.
#include "model/entity.h"
#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Every case starts from
//
//   world ── G ─┬─ A
//               └─ B ── C
//   D ── E                 (not in the scene)
//
// and remembers every address it made, freed ones included.
struct Scene {
    VorlObject *g, *a, *b, *c, *d, *e;
    std::vector<const void *> seen;

    Scene()
    {
        g = make(world, OBJECT_GROUP);
        a = make(g);
        b = make(g, OBJECT_GROUP);
        c = make(b);
        d = make(nullptr, OBJECT_GROUP);
        e = make(d);
    }

    VorlObject *make(VorlObject *parent, int type = OBJECT_NORMAL)
    {
        VorlObject *object = new_object(type);
        // A vertex keeps the emptied-group clean-up away from it.
        object_add_vertex(object, new_vertex_set(0, 0, 0));
        if (parent)
            object_add_child(parent, object);
        seen.push_back(object);
        return object;
    }

    // Every address seen, the world, NULL, an address that never named
    // anything and an entity that is no object.
    void expect_exists_agrees_with_the_walk(VorlEntity *not_an_object) const
    {
        std::vector<const void *> asked = seen;
        asked.insert(asked.end(), {world, nullptr, (const void *)(uintptr_t)0x10, not_an_object});
        for (size_t i = 0; i < asked.size(); i++) {
            VorlObject *object = (VorlObject *)asked[i];
            EXPECT_EQ(object_exists(object), fixture::reached_from_world(object) ? 1 : 0)
                << "address " << i;
        }
    }

    // Frees whatever the case left outside the scene.
    void free_detached()
    {
        for (const void *address : seen) {
            auto *object = (VorlObject *)address;
            if (vorl_entity_exists(object) && !object->parent && object != world)
                object_free(object);
        }
    }
};

struct TableCase {
    const char *name;
    std::function<void(Scene &)> change;
};

// A world made apart from the scene's, with one object of its own.
VorlObject *other_world(Scene &s)
{
    VorlObject *other = new_world();
    s.seen.push_back(other);
    s.make(other);
    return other;
}

TEST(ObjectTable, ExistsAgreesWithAWalkFromTheWorld)
{
    static const TableCase kCases[] = {
        {"Unchanged", [](Scene &) {}},
        {"DetachedTreeJoins", [](Scene &s) { object_add_child(s.b, s.d); }},
        {"TreeJoinsAtItsHead", [](Scene &s) { object_add_child_head(world, s.d); }},
        {"TreeJoinsAtAPosition", [](Scene &s) { object_add_child_at(s.g, s.d, 1); }},
        {"ListJoins",
         [](Scene &s) {
             listitem *list = nullptr;
             list_add_item(&list, s.d);
             list_add_item(&list, s.make(nullptr));
             object_add_children(s.a, list);
             list_free(&list);
         }},
        {"BuiltBelowADetachedObjectThenJoined",
         [](Scene &s) {
             s.make(s.make(s.e));
             object_add_child(world, s.d);
             s.make(s.e);
         }},
        {"SubtreeLeaves", [](Scene &s) { object_remove_child_nocleanup(s.g, s.b); }},
        {"SubtreeLeavesAndEmptiedGroupGoes",
         [](Scene &s) {
             object_remove_child_nocleanup(s.g, s.a);
             vorl_object_delete_all_geometry(s.g);
             object_remove_child(s.g, s.b);
         }},
        {"ListLeaves",
         [](Scene &s) {
             listitem *list = nullptr;
             list_add_item(&list, s.a);
             list_add_item(&list, s.c);
             objectlist_remove_from_parent(list);
             list_free(&list);
         }},
        {"ReparentedIntoTheScene", [](Scene &s) { object_reparent(s.d, s.c); }},
        {"ReparentedOutOfTheScene", [](Scene &s) { object_reparent(s.b, s.e); }},
        {"ReparentedWithinTheScene", [](Scene &s) { object_reparent(s.b, s.a); }},
        {"MovedAmongSiblings",
         [](Scene &s) {
             object_move_to_head(s.b);
             object_move_down(s.b);
             object_move_to_tail(s.a);
         }},
        {"SubtreeDeleted", [](Scene &s) { object_delete(s.b); }},
        {"ListFreed",
         [](Scene &s) {
             listitem *list = nullptr;
             list_add_item(&list, s.c);
             list_add_item(&list, s.e);
             objectlist_free(&list);
         }},
        {"CopyOutsideThenLinked",
         [](Scene &s) {
             VorlObject *copy = object_clone(s.b);
             s.seen.push_back(copy);
             s.seen.push_back(copy->childrenlist->data);
             object_add_child(s.d, copy);
             object_add_child(s.a, s.make(nullptr));
         }},
        {"RefusedLinksChangeNothing",
         [](Scene &s) {
             testing::internal::CaptureStdout();
             object_add_child(s.c, s.g);
             object_add_child(s.d, s.a);
             object_add_child_at(s.g, s.e, 9);
             testing::internal::GetCapturedStdout();
         }},
        {"WorldDeletedThenMadeAgain",
         [](Scene &s) {
             object_delete(world);
             s.seen.push_back(world = new_world());
             object_add_child(world, s.d);
         }},
        {"WorldSetToAnotherTree",
         [](Scene &s) {
             VorlObject *first = world;
             world = other_world(s);
             object_add_child(world, s.d);
             object_free(first);
         }},
        {"WorldSetBackAfterItsTreeChangedAside",
         [](Scene &s) {
             // No check between the swaps: the changes made aside must
             // not be missed when the first world comes back.
             VorlObject *first = world;
             world = other_world(s);
             object_remove_child_nocleanup(s.g, s.b);
             s.make(s.a);
             VorlObject *other = world;
             world = first;
             object_free(other);
         }},
    };
    init_classes();
    VorlEntity *material = vorl_new_entity("material");
    for (const TableCase &c : kCases) {
        SCOPED_TRACE(c.name);
        world = new_world();
        Scene scene;
        scene.seen.push_back(world);
        // Asked once before the change, so that the change is followed
        // rather than found by a fresh walk.
        scene.expect_exists_agrees_with_the_walk(material);
        c.change(scene);
        scene.expect_exists_agrees_with_the_walk(material);
        if (world)
            object_free(world);
        world = nullptr;
        scene.free_detached();
        EXPECT_EQ(object_exists(scene.a), 0);
    }
    delete material;
}

} // namespace

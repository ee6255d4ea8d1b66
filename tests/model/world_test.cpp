// Tests of the world and the light registry.
#include "model/entity.h"
#include "model/object_class.h"
#include "model/world.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test gets fresh classes, a new global world and an empty global lights list; SetUp clears
// the list in case an earlier test left registrations. TearDown deletes the world only if a test
// has not already done so, since deleting it sets the global to null.
class WorldTest : public testing::Test {
protected:
    void SetUp() override
    {
        init_classes();
        world = new_world();
        ASSERT_NE(world, nullptr);
        list_free(&lights);
    }

    void TearDown() override
    {
        if (world)
            object_delete(world);
        list_free(&lights);
    }
};

VorlObject *add_object(VorlObject *parent, int type)
{
    VorlObject *object = new_object(type);
    object_add_child(parent, object);
    return object;
}

// Copies the list's data pointers in order, so that whole lists can be compared with EXPECT_EQ.
std::vector<VorlObject *> objects(listitem *list)
{
    std::vector<VorlObject *> result;
    for (; list; list = list->next)
        result.push_back((VorlObject *)list->data);
    return result;
}

// The expected order is g's child l1 first, then l2, then l3 found below l2; the normal object is
// passed over. find_lights returns a new list that the caller frees and leaves the registry alone,
// while scan_lights makes the found list the registry and returns it.
TEST_F(WorldTest, ScanListsLightsDepthFirstInSceneOrder)
{
    VorlObject *g = add_object(world, OBJECT_GROUP);
    add_object(g, OBJECT_NORMAL);
    VorlObject *l1 = add_object(g, OBJECT_LIGHT);
    VorlObject *l2 = add_object(world, OBJECT_LIGHT);
    VorlObject *l3 = add_object(l2, OBJECT_LIGHT); // a light below a light
    register_light(l2);

    listitem *found = find_lights();
    EXPECT_EQ(objects(found), (std::vector<VorlObject *>{l1, l2, l3}));
    EXPECT_EQ(objects(lights), (std::vector<VorlObject *>{l2})) << "find_lights leaves lights";
    list_free(&found);

    EXPECT_EQ(scan_lights(), lights);
    EXPECT_EQ(objects(vorl_get_lights_list()), (std::vector<VorlObject *>{l1, l2, l3}));
}

TEST_F(WorldTest, FindWithoutLightsIsEmpty)
{
    add_object(world, OBJECT_GROUP);
    VorlObject *outside = new_object(OBJECT_LIGHT);
    // find_lights walks only the scene, so a registered light outside it is not found; scan_lights
    // then replaces the registry with the empty result.
    register_light(outside); // registered but not in the scene
    EXPECT_EQ(find_lights(), nullptr);
    EXPECT_EQ(objects(lights), (std::vector<VorlObject *>{outside}));
    EXPECT_EQ(scan_lights(), nullptr);
    object_delete(outside);
}

TEST_F(WorldTest, LightRegisteredTwiceLeavesNoLinkWhenDeleted)
{
    VorlObject *light = add_object(world, OBJECT_LIGHT);
    VorlObject *other = add_object(world, OBJECT_LIGHT);
    register_light(light);
    register_light(other);
    register_light(light);
    // Registering keeps duplicates, in the order of the calls.
    EXPECT_EQ(objects(lights), (std::vector<VorlObject *>{light, other, light}));

    // Deleting the light removes both of its entries.
    object_delete(light);
    // Reading the survivors would trip ASan if a freed light were left.
    for (VorlObject *remaining : objects(lights))
        EXPECT_EQ(remaining->type, OBJECT_LIGHT);
    EXPECT_EQ(objects(lights), (std::vector<VorlObject *>{other}));
    // unregister_light returns 0 both when it removes the last entry and when the object is
    // absent.
    EXPECT_EQ(unregister_light(other), 0);
    EXPECT_EQ(lights, nullptr);
    EXPECT_EQ(unregister_light(other), 0) << "an absent object changes nothing";
}

TEST_F(WorldTest, OnlyTheLightClassIsALight)
{
    struct Case {
        const char *name;
        VorlEntity *entity;
        int expected;
    };
    VorlObject *light = add_object(world, OBJECT_LIGHT);
    VorlObject *group = add_object(world, OBJECT_GROUP);
    VorlObject *object = add_object(world, OBJECT_NORMAL);
    const Case cases[] = {
        {"light", light, 1}, {"group", group, 0},   {"object", object, 0},
        {"world", world, 0}, {"null", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(object_is_light(c.entity), c.expected);
    }

    listitem *list = nullptr;
    list_add_item(&list, group);
    list_add_item(&list, object);
    // The list check turns to 1 once any item is a light.
    EXPECT_EQ(objectlist_contains_light(list), 0);
    list_add_item(&list, light);
    EXPECT_EQ(objectlist_contains_light(list), 1);
    list_free(&list);
}

TEST_F(WorldTest, WorldIsTheRootAndDeletingItClearsTheGlobal)
{
    EXPECT_EQ(vorl_get_world(), world);
    EXPECT_EQ(world->type, OBJECT_WORLD);
    EXPECT_EQ(object_exists(world), 1);

    VorlObject *light = add_object(world, OBJECT_LIGHT);
    scan_lights();
    // Deleting the world frees its children, nulls the global world and empties the registry, so a
    // later scan finds nothing.
    object_delete(world);
    EXPECT_EQ(world, nullptr);
    EXPECT_EQ(vorl_get_world(), nullptr);
    EXPECT_EQ(lights, nullptr);
    EXPECT_EQ(object_exists(light), 0);
    EXPECT_EQ(scan_lights(), nullptr);
}

} // namespace

// object_class_test.cpp: the object record, its classes, transforms and animation keys.
#include "model/entity.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

// Absolute tolerance for each coordinate in expect_point; quarter-turn rotations built from a
// float angle leave tiny nonzero terms, which stay well inside it.
constexpr float kTolerance = 1e-6f;
// A quarter turn in radians; as the z entry of a rotation point it turns x onto y in the tests
// below.
constexpr float kHalfPi = 1.57079632679489661923f;
// Just under FLT_MAX, used to start a bound inverted (max at -kBig, min at kBig) so that any point
// vorl_object_find_bound finds replaces both.
constexpr float kBig = 3.4028e38f;

// The static's initializer runs init_classes once per process, however many tests call this. Each
// test that needs the class registry calls it first; the death test deliberately does not.
void ensure_classes()
{
    static const bool registered = (init_classes(), true);
    (void)registered;
}

// Compares component by component within kTolerance, expected value first.
void expect_point(const point3_t &expected, const point3_t &actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

// Reads elements 12, 13 and 14 of the matrix, where these tests expect the translation of a
// transform to sit.
point3_t translation_of(const Matrix &m)
{
    return {m.m[12], m.m[13], m.m[14]};
}

// Builds a named object with one vertex per point, each added with object_add_vertex_head. The
// tests free such objects only through object_free of the top object they hang under.
VorlObject *object_with_points(const char *name, std::initializer_list<point3_t> points)
{
    VorlObject *object = vorl_new_object();
    object_set_name(object, name);
    for (const point3_t &p : points)
        object_add_vertex_head(object, new_vertex_set(p.x, p.y, p.z));
    return object;
}

// Sets two prefs before creating the object to show that the new object takes its crease and
// folded state from prefs at creation time.
TEST(ObjectClass, NewObjectHasTheDocumentedDefaults)
{
    ensure_classes();
    const double saved_crease = prefs.default_crease_angle;
    const int saved_folded = prefs.hier_start_folded;
    prefs.default_crease_angle = 30.5;
    prefs.hier_start_folded = 0;
    VorlObject *o = vorl_new_object();
    // The prefs are restored before any ASSERT, since a failing ASSERT returns at once and would
    // otherwise leave the changed values for later tests.
    prefs.default_crease_angle = saved_crease;
    prefs.hier_start_folded = saved_folded;

    ASSERT_NE(nullptr, o);
    EXPECT_EQ(1, vorl_entity_exists(o));
    EXPECT_STREQ("object", o->klass->name);
    EXPECT_EQ(OBJECT_NORMAL, o->type);
    ASSERT_NE(nullptr, o->name);
    EXPECT_STREQ("", o->name);
    EXPECT_EQ(nullptr, o->data);
    EXPECT_EQ(nullptr, o->parent);
    EXPECT_EQ(0, o->numvert + o->numsurface + o->numchildren);
    EXPECT_EQ(1.0f, o->texture_repeat_x);
    EXPECT_EQ(1.0f, o->texture_repeat_y);
    EXPECT_EQ(0.0f, o->texture_offset_x);
    EXPECT_EQ(1, matrix_is_identity(o->rot));
    expect_point({1, 1, 1}, o->scale);
    expect_point({0, 0, 0}, o->import_rotation);
    EXPECT_EQ(1u, o->visible);
    EXPECT_EQ(1u, o->subdivisions_dirty);
    EXPECT_EQ(0u, o->being_deleted | o->selected | o->locked | o->geometry_changed |
                      o->normals_dirty);
    EXPECT_EQ(30.5f, o->crease);
    EXPECT_EQ(0, o->folded);
    EXPECT_EQ(0, o->subdivision_level);
    // A fresh subdivision list has room for 5 entries but holds none.
    EXPECT_EQ(5, o->subdivisions.capacity);
    EXPECT_EQ(0, o->subdivisions.count);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(identity_matrix4[i], o->transform.m[i]) << i;
        EXPECT_EQ(identity_matrix4[i], o->rest_transform.m[i]) << i;
    }
    // With no position keys, index 0 already gives null.
    EXPECT_EQ(nullptr, o->get_position_key_at(0));
    object_free(o);
}

// One type code passed to new_object, the class name expected for it (also the object's default
// name), and the type the object should store.
struct NewObjectCase {
    int type;
    const char *class_name;
    int expected_type;
};

// An unknown code such as 77 falls back to the plain object class and OBJECT_NORMAL. Objects from
// new_object are named after their class, while vorl_new_object leaves the name empty.
TEST(ObjectClass, NewObjectPicksTheClassByTypeCode)
{
    ensure_classes();
    static const NewObjectCase kCases[] = {
        {OBJECT_NORMAL, "object", OBJECT_NORMAL}, {OBJECT_GROUP, "group", OBJECT_GROUP},
        {OBJECT_LIGHT, "light", OBJECT_LIGHT},    {OBJECT_WORLD, "world", OBJECT_WORLD},
        {77, "object", OBJECT_NORMAL},
    };
    for (const NewObjectCase &c : kCases) {
        SCOPED_TRACE(c.type);
        VorlObject *o = new_object(c.type);
        ASSERT_NE(nullptr, o);
        EXPECT_STREQ(c.class_name, o->klass->name);
        EXPECT_EQ(c.expected_type, o->type);
        EXPECT_STREQ(c.class_name, o->name);
        object_free(o);
    }

    // The cast holds because OBJECT_LIGHT gives an object of the light class, as the loop above
    // checks.
    VorlLightObject *light = static_cast<VorlLightObject *>(new_object(OBJECT_LIGHT));
    EXPECT_EQ(2, light->light_type);
    expect_point({0, 0, 0}, light->ambient);
    expect_point({1, 1, 1}, light->diffuse);
    expect_point({1, 1, 1}, light->specular);
    expect_point({0, 0, -1}, light->direction);
    EXPECT_EQ(0.0f, light->exponent);
    EXPECT_EQ(45.0f, light->cutoff);
    object_free(light);

    VorlObject *plain = vorl_new_object();
    VorlObject *group = vorl_new_group();
    VorlObject *world_object = vorl_new_world();
    EXPECT_STREQ("", plain->name);
    EXPECT_STREQ("group", group->klass->name);
    EXPECT_STREQ("world", world_object->klass->name);
    EXPECT_EQ(OBJECT_WORLD, world_object->type);
    object_free(plain);
    object_free(group);
    object_free(world_object);
}

// build is a plain function pointer, so only capture-free lambdas fit; each builds the tree to
// measure, and max and min are the bounds expected after the call.
struct BoundCase {
    const char *name;
    VorlObject *(*build)();
    int expected_count;
    point3_t max, min;
};

// Worked case two: vertices (0,0,0), (1,-1,2), (-3,0,0) plus the child's (0,5,0), (0,0,-4) give
// count 5, max (1,5,2) and min (-3,-1,-4). A group counts its loc only when it has no children; a
// light counts one point yet its child's vertices still widen the bound.
TEST(ObjectClass, FindBoundCountsPointsByClass)
{
    ensure_classes();
    static const BoundCase kCases[] = {
        {"empty group: its loc, no points",
         [] {
             VorlObject *g = vorl_new_group();
             g->loc = {1, 2, 3};
             return g;
         },
         0, {1, 2, 3}, {1, 2, 3}},
        {"object with three vertices and a child with two",
         [] {
             VorlObject *o = object_with_points("o", {{0, 0, 0}, {1, -1, 2}, {-3, 0, 0}});
             object_add_child(o, object_with_points("c", {{0, 5, 0}, {0, 0, -4}}));
             return o;
         },
         5, {1, 5, 2}, {-3, -1, -4}},
        {"group with a child: its loc does not count",
         [] {
             VorlObject *g = vorl_new_group();
             g->loc = {100, 100, 100};
             object_add_child(g, object_with_points("c", {{1, 1, 1}}));
             return g;
         },
         1, {1, 1, 1}, {1, 1, 1}},
        {"light with a child counts one",
         [] {
             VorlObject *light = new_object(OBJECT_LIGHT);
             light->loc = {0, 10, 0};
             object_add_child(light, object_with_points("c", {{2, 0, 0}, {-2, 0, 0}}));
             return light;
         },
         1, {2, 10, 0}, {-2, 0, 0}},
    };
    for (const BoundCase &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlObject *o = c.build();
        // Inverted start, so the function's result alone decides the bounds.
        point3_t max = {-kBig, -kBig, -kBig}, min = {kBig, kBig, kBig};
        EXPECT_EQ(c.expected_count, vorl_object_find_bound(o, &max, &min));
        expect_point(c.max, max);
        expect_point(c.min, min);
        object_free(o);
    }
}

struct TimeCase {
    float time;
    point3_t expected;
};

// Keys at times 1 and 3 at x=0 and x=2 move one unit per unit of time: time 2 gives x=1 and time 5
// gives x=4 by extrapolation, while time 0 stays at the first key. The rotation key is added
// because an object without rotation keys is not moved by its position keys, as a later test
// shows.
TEST(ObjectClass, TransformToTimeInterpolatesPositionKeys)
{
    ensure_classes();
    VorlObject *o = vorl_new_object();
    point3_t p0 = {0, 0, 0}, p1 = {2, 0, 0}, r = {0, 0, 0};
    vorl_object_add_position_key(o, 1, &p0);
    vorl_object_add_position_key(o, 3, &p1);
    vorl_object_add_rotation_key(o, 0, &r);
    EXPECT_EQ(2, o->num_position_keys);
    // Index 1 is the second key, at time 3; indices past either end give null.
    EXPECT_EQ(3.0f, o->get_position_key_at(1)->time);
    EXPECT_EQ(nullptr, o->get_position_key_at(2));
    EXPECT_EQ(nullptr, o->get_position_key_at(-1));

    static const TimeCase kCases[] = {
        {0, {0, 0, 0}}, // before the first key
        {1, {0, 0, 0}},
        {2, {1, 0, 0}},
        {3, {2, 0, 0}},
        {5, {4, 0, 0}}, // extrapolated along the last two keys
    };
    for (const TimeCase &c : kCases) {
        SCOPED_TRACE(c.time);
        o->transform_to_time(c.time);
        expect_point(c.expected, translation_of(o->transform));
    }
    object_free(o);
}

// Two keys at the same time leave a zero gap between key times; the test checks that all 16
// transform entries stay finite at and after that time.
TEST(ObjectClass, TransformToTimeWithEqualKeyTimesStaysFinite)
{
    ensure_classes();
    VorlObject *o = vorl_new_object();
    point3_t p0 = {0, 0, 0}, p1 = {2, 0, 0}, r0 = {0, 0, 0}, r1 = {0, 0, kHalfPi};
    o->add_position_key(1, &p0);
    o->add_position_key(1, &p1);
    o->add_rotation_key(1, &r0);
    o->add_rotation_key(1, &r1);
    static const TimeCase kCases[] = {
        {1, {0, 0, 0}}, // at the shared time the walk stops on the first key
        {2, {2, 0, 0}}, // after it the later key holds
    };
    for (const TimeCase &c : kCases) {
        SCOPED_TRACE(c.time);
        o->transform_to_time(c.time);
        for (int i = 0; i < 16; i++)
            EXPECT_TRUE(std::isfinite(o->transform.m[i])) << i;
        expect_point(c.expected, translation_of(o->transform));
    }
    // The later rotation key holds too: x turns onto y.
    point3_t x = {1, 0, 0};
    // At time 2 the later keys hold: the quarter turn maps (1,0,0) to (0,1,0), and the translation
    // (2,0,0) moves it to (2,1,0).
    o->transform.transform_point3(&x);
    expect_point({2, 1, 0}, x);
    object_free(o);
}

TEST(ObjectClass, TransformToTimeComposesParentLocalAndKey)
{
    ensure_classes();
    VorlObject *parent = vorl_new_group();
    VorlObject *child = vorl_new_object();
    object_add_child(parent, child);
    point3_t parent_turn = {0, 0, kHalfPi}, parent_at = {10, 0, 0};
    parent->set_local_rotation(&parent_turn);
    parent->set_local_position(&parent_at);
    // The parent's transform is built here so that the child's transform_to_time has the parent's
    // rotation and position to compose with.
    parent->init_transform();

    // The local rotation turns the key's translation: M = R(local) T(key).
    point3_t local_turn = {0, 0, kHalfPi}, key_at = {1, 0, 0}, no_turn = {0, 0, 0};
    vorl_object_set_local_rotation(child, &local_turn);
    child->add_position_key(0, &key_at);
    child->add_rotation_key(0, &no_turn);
    child->transform_to_time(0);
    // Child frame: (0, 1, 0); in the parent's frame: (-1, 0, 0) + (10, 0, 0).
    expect_point({9, 0, 0}, translation_of(child->transform));

    // Without rotation keys nothing moves.
    VorlObject *still = vorl_new_object();
    point3_t at = {5, 0, 0};
    vorl_object_set_local_position(still, &at);
    vorl_object_init_transform(still);
    still->add_position_key(0, &key_at);
    still->add_position_key(1, &at);
    // Halfway between keys at x=1 and x=5 would give x=3 if the keys were applied; with no
    // rotation keys the object keeps its local position x=5.
    still->transform_to_time(0.5f);
    expect_point({5, 0, 0}, translation_of(still->transform));

    object_free(parent);
    object_free(still);
}

// Without a parent, loc is set from the local position (10,0,0); the child keeps the loc it was
// given. The child's transform is the parent's applied to its local position: (1,0,0) turns to
// (0,1,0), plus (10,0,0), giving (10,1,0). The rest transform is left equal to it.
TEST(ObjectClass, InitTransformSetsLocOnlyWithoutParent)
{
    ensure_classes();
    VorlObject *parent = vorl_new_group();
    VorlObject *child = vorl_new_object();
    object_add_child(parent, child);
    point3_t parent_turn = {0, 0, kHalfPi}, parent_at = {10, 0, 0}, child_at = {1, 0, 0};
    parent->set_local_rotation(&parent_turn);
    parent->set_local_position(&parent_at);
    child->set_local_position(&child_at);
    child->loc = {7, 7, 7};

    vorl_object_init_transform_recurse(parent);
    expect_point(parent_at, parent->loc);
    expect_point({7, 7, 7}, child->loc);
    expect_point({10, 1, 0}, translation_of(child->transform));
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(child->transform.m[i], child->rest_transform.m[i]) << i;

    // Global and local coordinates of the child's frame round-trip.
    point3_t p = {1, 2, 3};
    // (1,2,3) turned a quarter about z is (-2,1,3); adding (10,1,0) gives (8,2,3), and the inverse
    // brings it back.
    child->point_transform_local_to_global(&p);
    expect_point({8, 2, 3}, p);
    child->point_transform_global_to_local(&p);
    expect_point({1, 2, 3}, p);

    object_free(parent);
}

// Each point moves by d=(1,2,3): the object's loc from 0, its vertex and surface centre from
// (1,1,1) to (2,3,4), the child's vertex and loc from 0, and the subdivision copy's vertex from
// (5,5,5) to (6,7,8).
TEST(ObjectClass, TranslateMovesEverythingBelow)
{
    ensure_classes();
    VorlObject *o = object_with_points("o", {{1, 1, 1}});
    Surface *surface = new_surface();
    surface->centre = {1, 1, 1};
    object_add_surface_head(o, surface);
    VorlObject *child = object_with_points("c", {{0, 0, 0}});
    object_add_child(o, child);
    VorlObject *copy = object_with_points("copy", {{5, 5, 5}});
    // Level, list entry and count are all set so that translate reaches the copy through the
    // subdivisions.
    o->subdivision_level = 1;
    o->subdivisions.append(copy);
    o->subdivision_count = 1;

    point3_t d = {1, 2, 3};
    o->translate(&d);
    expect_point({1, 2, 3}, o->loc);
    expect_point({2, 3, 4}, ((Vertex *)o->vertexlist->data)->position);
    expect_point({2, 3, 4}, surface->centre);
    expect_point({1, 2, 3}, ((Vertex *)child->vertexlist->data)->position);
    expect_point({1, 2, 3}, child->loc);
    expect_point({6, 7, 8}, ((Vertex *)copy->vertexlist->data)->position);
    object_free(o);
}

// The userdata pointer round-trips unchanged, and dirtying all normals sets the object's own
// normals_dirty flag.
TEST(ObjectClass, WrappersReachTheRecord)
{
    ensure_classes();
    VorlObject *o = vorl_new_object();
    int word = 0;
    vorl_object_set_userdata(o, &word);
    EXPECT_EQ(&word, vorl_object_get_userdata(o));
    vorl_object_dirty_all_normals(o);
    EXPECT_EQ(1u, o->normals_dirty);
    object_free(o);
}

// The child re-runs only this test, so no class is registered in it.
TEST(ObjectClassDeathTest, MissingSuperclassEndsWithStatusZero)
{
    // The threadsafe style re-runs the test binary with only this test, so its class registry is
    // empty. Exit code 3 keeps a non-empty registry from passing as the expected status 0.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (vorl_find_class("object"))
                exit(3); // the registry was not empty after all
            init_and_register_class_light();
        },
        testing::ExitedWithCode(0), "");
}

// One resource as the class chain lists it: name, type string and flags.
struct ResourceCase {
    const char *name;
    const char *type;
    int flags;
};

// Walks the class chain and checks each resource's name, type and flags in
// order, and that its offset and size land on the field the entity code
// will read (checked by reading each value back).
TEST(ObjectClass, LightResourcesThenObjectResources)
{
    ensure_classes();
    static const ResourceCase kExpected[] = {
        {"diffuse", "point", 0},         {"ambient", "point", 0},
        {"specular", "point", 0},        {"exponent", "float", 0},
        {"cutoff", "float", 0},          {"loc", "point", 0},
        {"crease", "float", 0},          {"subdivision_level", "uchar", 0},
        {"data", "string", 0},           {"url", "string", 0},
        {"showname", "boolean", 0},      {"numvert", "int", 1},
        {"numsurface", "int", 1},        {"numchildren", "int", 1},
        {"type", "ushort", 1},           {"vertexlist", "list", 1},
        {"surfacelist", "list", 1},      {"childrenlist", "list", 1},
        {"local_rotation", "point", 0},  {"local_position", "point", 0},
        {"position_key_list", "list", 0}, {"rotation_key_list", "list", 0},
        {"folded", "boolean", 0},
    };
    // The light class has 5 resources of its own and its superclass "object" has 18, the end of
    // the chain; together they are the 23 entries of kExpected.
    VorlClass *light_class = vorl_find_class("light");
    ASSERT_NE(nullptr, light_class);
    EXPECT_EQ(5, list_count(light_class->get_resources()));
    ASSERT_NE(nullptr, light_class->get_superclass());
    EXPECT_STREQ("object", light_class->get_superclass()->get_name());
    EXPECT_EQ(18, list_count(light_class->get_superclass()->get_resources()));
    EXPECT_EQ(nullptr, light_class->get_superclass()->get_superclass());

    // i keeps counting across both classes, so the light's resources must come first, then the
    // object's.
    size_t i = 0;
    for (VorlClass *c = light_class; c; c = c->get_superclass())
        for (listitem *l = c->get_resources(); l; l = l->next, i++) {
            // Stops before kExpected would be indexed past its end if the chain held more
            // resources.
            ASSERT_LT(i, sizeof kExpected / sizeof kExpected[0]);
            const VorlResource *r = (const VorlResource *)l->data;
            SCOPED_TRACE(kExpected[i].name);
            EXPECT_STREQ(kExpected[i].name, r->name);
            EXPECT_STREQ(kExpected[i].type, r->type);
            EXPECT_EQ(kExpected[i].flags, r->flags);
        }
    EXPECT_EQ(sizeof kExpected / sizeof kExpected[0], i);

    VorlLightObject *light = static_cast<VorlLightObject *>(new_object(OBJECT_LIGHT));
    light->cutoff = 30;
    light->diffuse = {0.25f, 0.5f, 0.75f};
    light->loc = {1, 2, 3};
    light->crease = 12;
    light->subdivision_level = 3;
    // An unusual value, so that reading "type" back as a ushort shows the resource lands on this
    // field.
    light->type = 0x1234;
    light->folded = 1;
    // One vertex makes numvert read 1 and vertexlist non-null for the checks below.
    object_add_vertex_head(light, new_vertex_set(0, 0, 0));
    float f = 0, point[3] = {0, 0, 0};
    int n = 0;
    unsigned char byte = 0;
    unsigned short word = 0;
    listitem *list = nullptr;
    EXPECT_EQ(1, vorl_entity_get_float_value(light, "cutoff", &f));
    EXPECT_EQ(30.0f, f);
    EXPECT_EQ(1, vorl_entity_get_point_value(light, "diffuse", point));
    EXPECT_EQ(0.75f, point[2]);
    EXPECT_EQ(1, vorl_entity_get_point_value(light, "loc", point));
    EXPECT_EQ(3.0f, point[2]);
    EXPECT_EQ(1, vorl_entity_get_float_value(light, "crease", &f));
    EXPECT_EQ(12.0f, f);
    EXPECT_EQ(1, vorl_entity_get_value(light, "subdivision_level", "uchar", &byte));
    EXPECT_EQ(3, byte);
    EXPECT_EQ(1, vorl_entity_get_value(light, "type", "ushort", &word));
    EXPECT_EQ(0x1234, word);
    EXPECT_EQ(1, vorl_entity_get_int_value(light, "numvert", &n));
    EXPECT_EQ(1, n);
    EXPECT_EQ(1, vorl_entity_get_boolean_value(light, "folded", &n));
    EXPECT_EQ(1, n);
    EXPECT_EQ(1, vorl_entity_get_list_value(light, "vertexlist", &list));
    EXPECT_EQ(light->vertexlist, list);
    // Both fields are put back to what new_object set before the object is freed.
    light->type = OBJECT_LIGHT;
    light->subdivision_level = 0;
    object_free(light);
}

} // namespace

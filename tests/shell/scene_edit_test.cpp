// scene_edit_test.cpp: deleting and copying parts of objects, and the clipboard.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace {

class SceneEdit : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs = prefs;
    }
    void TearDown() override
    {
        prefs = saved_prefs;
        objectlist_free(&clipboard);
        fixture::reset_scene();
    }
    VorlPrefs saved_prefs;
};

VorlObject *named(const char *name)
{
    VorlObject *object = fixture::find(name);
    EXPECT_NE(object, nullptr) << name;
    return object;
}

void select_vertices(VorlObject *object, std::initializer_list<int> positions)
{
    listitem *vertices = nullptr;
    for (int position : positions)
        list_add_item(&vertices, object_get_vertex_at(object, position));
    vorl_selection_select_vertexlist(vertices);
    list_free(&vertices);
}

// object_validate's count of problems, without its printout.
int problems(VorlObject *object)
{
    testing::internal::CaptureStdout();
    int count = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return count;
}

bool has_vertex_at(VorlObject *object, point3_t p)
{
    return object_find_vertex_point(object, &p) != nullptr;
}

// ---------------------------------------------------------------------------
// What a delete leaves of an object
// ---------------------------------------------------------------------------

// A vertex no surface uses is not part of any selected surface: deleting
// surfaces leaves it, as deleting vertices does.
TEST_F(SceneEdit, SurfaceDeleteKeepsLooseVertices)
{
    struct Case {
        const char *label;
        int surfaces; // selected from the head of the list
        int vertices_left;
        int surfaces_left;
    };
    static const Case kCases[] = {
        {"one face", 1, 9, 5},
        {"every face", 6, 1, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
        point3_t loose = {5, 5, 5};
        object_add_new_vertex(cube, &loose);
        selectmode = kSelectSurface;
        listitem *surfaces = nullptr;
        for (int i = 0; i < c.surfaces; i++)
            list_add_item(&surfaces, object_get_surface_at(cube, i));
        vorl_selection_select_surfacelist(surfaces);
        list_free(&surfaces);

        ASSERT_EQ(delete_all_selected(), 1);
        VorlObject *left = named("cube");
        ASSERT_NE(left, cube);
        EXPECT_EQ(left->numvert, c.vertices_left);
        EXPECT_EQ(left->numsurface, c.surfaces_left);
        EXPECT_TRUE(has_vertex_at(left, {5, 5, 5}));
        EXPECT_EQ(problems(left), 0);
    }
}

// Removing two of a quad's corners leaves a 2-corner polygon, which the
// clean-up preference drops.
TEST_F(SceneEdit, VertexDeleteDropsPolygonsLeftTooSmall)
{
    for (int cleanup : {1, 0}) {
        SCOPED_TRACE(cleanup);
        fixture::reset_scene();
        prefs.cleanup_bad_surfaces_after_vertex_delete = cleanup;
        VorlObject *quad = fixture::add_to_world(fixture::grid("quad", 1, 1));
        selectmode = kSelectVertex;
        select_vertices(quad, {0, 1});
        ASSERT_EQ(delete_all_selected(), 1);
        VorlObject *left = named("quad");
        EXPECT_EQ(left->numvert, 2);
        ASSERT_EQ(left->numsurface, cleanup ? 0 : 1);
        if (!cleanup) {
            EXPECT_EQ(object_get_surface_at(left, 0)->corner_count, 2);
        }
    }
}

// outer > middle > {mesh, lamp}: deleting part of the mesh rebuilds the
// whole tree; the light is kept though it has no vertices, and shines the
// same; the light registry follows the scene through undo and redo.
TEST_F(SceneEdit, DeleteRebuildsTreeKeepingLights)
{
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    VorlObject *middle = fixture::add(outer, fixture::group("middle"));
    VorlObject *mesh = fixture::add(middle, fixture::cube("mesh"));
    auto *lamp = static_cast<VorlLightObject *>(fixture::add(middle, fixture::light("lamp")));
    lamp->light_type = 3;
    lamp->cutoff = 20;
    lamp->diffuse = {1, 0, 0};
    fixture::add_to_world(fixture::cube("other", {4, 0, 0}));
    scan_lights();

    selectmode = kSelectVertex;
    select_vertices(mesh, {0});
    const std::string before = object_digest(outer, 1);
    ASSERT_EQ(delete_all_selected(), 1);

    // The remainder stands in the object's place.
    VorlObject *new_outer = object_get_kid_at(world, 0);
    ASSERT_NE(new_outer, outer);
    ASSERT_EQ(new_outer->numchildren, 1);
    VorlObject *new_middle = object_get_kid_at(new_outer, 0);
    ASSERT_EQ(new_middle->numchildren, 2);
    EXPECT_EQ(object_get_kid_at(new_middle, 0)->numvert, 7);
    auto *new_lamp = dynamic_cast<VorlLightObject *>(object_get_kid_at(new_middle, 1));
    ASSERT_NE(new_lamp, nullptr);
    EXPECT_EQ(new_lamp->light_type, 3);
    EXPECT_EQ(new_lamp->cutoff, 20);
    EXPECT_EQ(new_lamp->diffuse.y, 0);
    EXPECT_EQ(list_count(lights), 1);
    EXPECT_EQ(lights->data, new_lamp);
    const std::string after = object_digest(new_outer, 1);

    // Undo puts the object back in its place, redo the remainder.
    UNDO();
    EXPECT_EQ(world->numchildren, 2);
    EXPECT_EQ(object_get_kid_at(world, 0), outer);
    EXPECT_EQ(object_digest(outer, 1), before);
    EXPECT_EQ(lights->data, lamp);
    REDO();
    EXPECT_EQ(world->numchildren, 2);
    EXPECT_EQ(object_get_kid_at(world, 0), new_outer);
    EXPECT_EQ(object_digest(new_outer, 1), after);
    EXPECT_EQ(lights->data, new_lamp);
}

// Deleting one vertex replaces its object by a copy: the copy must carry
// everything the object had.
TEST_F(SceneEdit, DeleteKeepsEveryProperty)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube"));
    vorl_object_set_data(cube, "some data");
    object_set_url(cube, "http://example.org/");
    cube->has_texture = 1;
    cube->texture_index = 7;
    cube->texture_repeat_x = 2;
    cube->texture_offset_y = 0.25f;
    cube->crease = 30;
    cube->subdivision_level = 1;
    cube->showname = 1;
    cube->scale = {1, 2, 3};
    cube->local_position = {4, 5, 6};
    cube->local_rotation = {0.5f, 0, 0};
    point3_t key = {1, 2, 3};
    cube->add_position_key(0.5f, &key);
    cube->add_rotation_key(1.5f, &key);
    Vertex *kept = object_get_vertex_at(cube, 3);
    vorl_vertex_set_joint(kept, 4);
    kept->seam = 1;

    selectmode = kSelectVertex;
    select_vertices(cube, {0});
    ASSERT_EQ(delete_all_selected(), 1);
    VorlObject *copy = named("cube");
    ASSERT_NE(copy, cube);
    EXPECT_STREQ(copy->data, "some data");
    EXPECT_STREQ(copy->url, "http://example.org/");
    EXPECT_EQ(copy->has_texture, 1);
    EXPECT_EQ(copy->texture_index, 7);
    EXPECT_EQ(copy->texture_repeat_x, 2);
    EXPECT_EQ(copy->texture_offset_y, 0.25f);
    EXPECT_EQ(copy->crease, 30);
    EXPECT_EQ(copy->subdivision_level, 1);
    EXPECT_EQ(copy->showname, 1);
    EXPECT_EQ(copy->scale.z, 3);
    EXPECT_EQ(copy->local_position.y, 5);
    EXPECT_EQ(copy->local_rotation.x, 0.5f);
    ASSERT_EQ(copy->num_position_keys, 1);
    EXPECT_EQ(copy->get_position_key_at(0)->time, 0.5f);
    ASSERT_EQ(copy->num_rotation_keys, 1);
    EXPECT_NE(copy->get_rotation_key_at(0), cube->get_rotation_key_at(0));
    Vertex *copied = object_find_vertex_point(copy, &kept->position);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(vorl_vertex_get_joint(copied), 4);
    EXPECT_EQ(copied->seam, 1);
}

// The record owns the objects out of the scene: the removed ones while the
// delete stands, the remainders once it is undone. Destroying it in either
// state frees exactly those (ASan and LeakSanitizer watch the rest).
TEST_F(SceneEdit, DeleteRecordFreesWhatIsOutOfTheScene)
{
    for (bool undone : {false, true}) {
        SCOPED_TRACE(undone ? "undone" : "done");
        fixture::reset_scene();
        fixture::build_scene("parent");
        VorlObject *body = named("body");
        selectmode = kSelectObject;
        vorl_select_object(named("arm"));
        ASSERT_EQ(delete_all_selected(), 1);
        VorlObject *remainder = named("body");
        if (undone) {
            UNDO();
            clear_all_redos();
            EXPECT_FALSE(vorl_entity_exists(remainder));
            EXPECT_TRUE(object_exists(body));
        } else {
            clear_all_undos();
            EXPECT_FALSE(vorl_entity_exists(body));
            EXPECT_TRUE(object_exists(remainder));
        }
        EXPECT_EQ(problems(world), 0);
    }
}

// ---------------------------------------------------------------------------
// Copies and the clipboard
// ---------------------------------------------------------------------------

// In vertex mode only the surfaces whose corners are all selected are
// copied; in surface mode the selected ones over their vertices.
TEST_F(SceneEdit, CloneSelectedCopiesWholeSurfacesOnly)
{
    VorlObject *quad = fixture::add_to_world(fixture::grid("quad", 2, 1));
    selectmode = kSelectVertex;
    select_vertices(quad, {0, 1, 3, 4, 5});
    listitem *copies = clone_selected();
    ASSERT_EQ(list_count(copies), 1);
    VorlObject *copy = static_cast<VorlObject *>(copies->data);
    EXPECT_EQ(copy->numvert, 5);
    EXPECT_EQ(copy->numsurface, 1);
    EXPECT_EQ(copy->parent, nullptr);
    objectlist_free(&copies);
}

TEST_F(SceneEdit, PasteWithEmptyClipboardChangesNothing)
{
    fixture::build_scene("cube");
    const std::string before = scene_digest();
    clipboard_paste();
    EXPECT_EQ(scene_digest(), before);
    EXPECT_EQ(undo_count, 0);
}

} // namespace

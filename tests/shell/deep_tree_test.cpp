// deep_tree_test.cpp: a scene nested 100,000 levels deep is saved, loaded, edited and undone.
#include "formats/format_table.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "shell/hide_lock.h"
#include "shell/scene_commands.h"
#include "shell/scene_edit.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// Deep enough that one stack frame per level, of any function, would
// overflow the stack (8 MiB); and a walk that costs the depth once per
// level (a search up the chain of parents, an indentation per level) would
// take hours. The sanitizers' build, several times slower, makes do with
// less: its frames are larger too.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDepth = 20000;
#else
constexpr int kDepth = 100000;
#endif

// kDepth triangles, each the only child of the one before, the first named
// "top" and the last "leaf"; level i lies at (i, 0, 0). Built from the leaf
// up.
VorlObject *chain(int depth)
{
    VorlObject *below = nullptr;
    for (int i = depth - 1; i >= 0; i--) {
        VorlObject *level =
            fixture::triangle(i == 0 ? "top" : i + 1 == depth ? "leaf" : "link", {(float)i, 0, 0});
        if (below)
            object_add_child(level, below);
        below = level;
    }
    return below;
}

// Levels below the object down the end of its first-child chain.
int depth_below(VorlObject *object)
{
    int depth = 0;
    for (; object->childrenlist; object = (VorlObject *)object->childrenlist->data)
        depth++;
    return depth;
}

VorlObject *leaf_of(VorlObject *object)
{
    while (object->childrenlist)
        object = (VorlObject *)object->childrenlist->data;
    return object;
}

// Every vertex position of the tree, parents first: compared exactly.
std::vector<float> positions(VorlObject *root)
{
    std::vector<float> all;
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->vertexlist; link; link = link->next) {
            const point3_t &p = ((Vertex *)link->data)->position;
            all.insert(all.end(), {p.x, p.y, p.z});
        }
    return all;
}

VorlObject *first_child(VorlObject *object)
{
    return object->childrenlist ? (VorlObject *)object->childrenlist->data : nullptr;
}

class DeepTree : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        if (!vorl_get_file_importer_by_suffix(".vorl"))
            vorl_register_internal_file_importers();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override { fixture::reset_scene(); }

    TempDir dir_{"vorl_deep_"};
};

// Runs the step with stdout captured (joints and deletions print).
template <typename Step> auto quietly(Step step)
{
    testing::internal::CaptureStdout();
    if constexpr (std::is_void_v<decltype(step())>) {
        step();
        testing::internal::GetCapturedStdout();
    } else {
        auto result = step();
        testing::internal::GetCapturedStdout();
        return result;
    }
}

TEST_F(DeepTree, SavedLoadedEditedAndUndone)
{
    // Saved as the save command and the emergency save write it.
    const std::string path = dir_.path() + "/deep.vorl";
    VorlObject *holder = vorl_new_world();
    object_add_child(holder, chain(kDepth));
    ASSERT_EQ(quietly([&] { return write_vorl_object(path.c_str(), holder); }), 1);
    FILE *sink = fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(write_vorl_stream(sink, holder), 1);
    fclose(sink);
    object_free(holder);

    // Loaded whole.
    ASSERT_EQ(vorl_world_import_file(path.c_str()), 1);
    ASSERT_EQ(world->numchildren, 1);
    VorlObject *top = first_child(world);
    EXPECT_STREQ(top->name, "top");
    ASSERT_EQ(depth_below(top), kDepth - 1);
    EXPECT_EQ(object_get_vertex_at(leaf_of(top), 0)->position.x, kDepth - 1);
    const std::vector<float> loaded = positions(world);

    // Selected and moved in every select mode, undone exactly.
    for (int mode : {kSelectGroup, kSelectObject, kSelectSurface, kSelectVertex}) {
        SCOPED_TRACE(mode);
        set_new_select_mode(mode);
        select_all();
        find_bounding_box();
        ASSERT_EQ(quietly([] { return command_move(0, 0, 2); }), 1);
        EXPECT_EQ(object_get_vertex_at(leaf_of(top), 0)->position.z, 2);
        quietly(UNDO);
        EXPECT_EQ(positions(world), loaded);
    }

    // Hidden, shown, printed, recentred and cloned in group mode.
    set_new_select_mode(kSelectGroup);
    select_all();
    quietly(hide_selected);
    EXPECT_FALSE(leaf_of(top)->visible);
    quietly(show_all);
    EXPECT_TRUE(leaf_of(top)->visible);
    quietly([] {
        list_objects();
        return command_get_info();
    });
    select_all();
    quietly(selected_recentre);
    quietly(UNDO);
    EXPECT_EQ(positions(world), loaded);

    ASSERT_EQ(quietly(command_clone_selection), 1);
    ASSERT_EQ(world->numchildren, 2);
    for (listitem *link = world->childrenlist; link; link = link->next)
        EXPECT_EQ(depth_below((VorlObject *)link->data), kDepth - 1);
    quietly(UNDO);
    ASSERT_EQ(world->numchildren, 1);

    select_all();
    EXPECT_EQ(quietly(delete_all_selected), 1);
    EXPECT_EQ(world->numchildren, 0);
    quietly(UNDO);
    ASSERT_EQ(world->numchildren, 1);
    EXPECT_EQ(depth_below(first_child(world)), kDepth - 1);
    EXPECT_EQ(positions(world), loaded);
    quietly(REDO);
    EXPECT_EQ(world->numchildren, 0);
}

} // namespace

// deep_tree_test.cpp: a scene nested 100,000 levels deep is saved, loaded, added, deleted and undone.
#include "shell/shell.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Deep enough that one stack frame per level, of any function, would
// overflow the stack (8 MiB, and more per frame under the sanitizers).
constexpr int kDepth = 100000;

// kDepth groups, each the only child of the one before, the last holding a
// triangle "leaf"; the top group is named "top". Built from the leaf up, so
// that no link walks a long chain of ancestors.
VorlObject *chain(int depth)
{
    VorlObject *below = fixture::triangle("leaf", {1, 2, 3});
    for (int i = 0; i < depth; i++) {
        VorlObject *group = fixture::group(i + 1 == depth ? "top" : "g");
        object_add_child(group, below);
        below = group;
    }
    return below;
}

// Levels from the object down to the end of its first-child chain.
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

// Runs the step with stdout captured (every joint and deletion may print).
template <typename Step> auto quietly(Step step)
{
    testing::internal::CaptureStdout();
    auto result = step();
    testing::internal::GetCapturedStdout();
    return result;
}

TEST_F(DeepTree, SavedLoadedAddedDeletedAndUndone)
{
    const std::string path = dir_.path() + "/deep.vorl";
    VorlObject *holder = vorl_new_world();
    object_add_child(holder, chain(kDepth));
    ASSERT_EQ(quietly([&] { return write_vorl_object(path.c_str(), holder); }), 1);

    // The emergency save writes the same stream.
    FILE *sink = fopen("/dev/null", "w");
    ASSERT_NE(sink, nullptr);
    EXPECT_EQ(write_vorl_stream(sink, holder), 1);
    fclose(sink);
    object_free(holder);

    ASSERT_EQ(vorl_world_import_file(path.c_str()), 1);
    ASSERT_EQ(world->numchildren, 1);
    VorlObject *top = (VorlObject *)world->childrenlist->data;
    EXPECT_STREQ(top->name, "top");
    EXPECT_EQ(depth_below(top), kDepth);
    EXPECT_EQ(object_get_vertex_at(leaf_of(top), 0)->position.z, 3);

    EXPECT_EQ(quietly(delete_all_selected), 1);
    EXPECT_EQ(world->numchildren, 0);
    quietly(UNDO);
    ASSERT_EQ(world->numchildren, 1);
    EXPECT_EQ(depth_below((VorlObject *)world->childrenlist->data), kDepth);
    quietly(REDO);
    EXPECT_EQ(world->numchildren, 0);
    quietly(UNDO);
    quietly(UNDO); // the load itself
    EXPECT_EQ(world->numchildren, 0);
    quietly(REDO);
    ASSERT_EQ(world->numchildren, 1);
    EXPECT_EQ(depth_below((VorlObject *)world->childrenlist->data), kDepth);
}

} // namespace

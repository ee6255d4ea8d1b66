// unique_names_test.cpp: names not yet taken, in a list of names and in the scene.
#include "model/object_class.h"
#include "shell/file_commands.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

TEST(UniqueNames, FromAListOfNames)
{
    struct Case {
        const char *base;
        int start;
        std::vector<const char *> taken;
        const char *unique;
    };
    const Case cases[] = {
        {"box", 1, {"box", "box1"}, "box2"},
        {"box", 0, {"box"}, "box0"},
        {"box", 1, {"box1", "box", "box3", "box2"}, "box4"}, // any order
        {"box", 1, {"box1", "box2"}, "box"},                  // the base is free
        {"box", 1, {}, "box"},
        {"Box", 1, {"box"}, "Box"},                           // case counts
        {"box", INT_MAX, {"box", "box2147483647"}, "box2147483648"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unique);
        listitem *names = nullptr;
        for (const char *name : c.taken)
            list_add_item(&names, const_cast<char *>(name));
        EXPECT_STREQ(vorl_list_get_unique_object_name(c.base, c.start, names), c.unique);
        list_free(&names);
    }
    // A free base comes back as itself.
    const char base[] = "cone";
    EXPECT_EQ(vorl_list_get_unique_object_name(base, 1, nullptr), base);
}

TEST(UniqueNames, FromTheSceneAlwaysNumbered)
{
    fixture::reset_scene();
    EXPECT_STREQ(vorl_world_get_unique_object_name("box", 1), "box01");

    // Taken names deep in the tree count too.
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    VorlObject *inner = fixture::add(outer, fixture::group("inner"));
    fixture::add(inner, fixture::cube("box01"));
    fixture::add_to_world(fixture::cube("box02"));
    EXPECT_STREQ(vorl_world_get_unique_object_name("box", 1), "box03");
    EXPECT_STREQ(vorl_world_get_unique_object_name("box", 100), "box100");
    EXPECT_STREQ(vorl_world_get_unique_object_name("outer", 0), "outer00");
    fixture::reset_scene();
}

} // namespace

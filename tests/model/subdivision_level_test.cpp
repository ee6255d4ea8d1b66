// Tests of an object's subdivision level: its bounds, the surface-count
// dialog and the cache bookkeeping.
#include "model/entity.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string dialog_text(const char *name, int surfaces, int projected, int limit)
{
    char text[512];
    snprintf(text, sizeof text,
             "Subdivide: Object '%s' has %d surfaces.\nThe projected number of surfaces after "
             "the subdivision is %d\nThis is higher than the 'max subdivision surfaces' value "
             "(%d) in File->settings.\nEither reduce the subdivision level, or adjust this "
             "setting.\n\n",
             name, surfaces, projected, limit);
    return text;
}

class SubdivisionLevel : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
    void SetUp() override { saved = prefs; }
    void TearDown() override
    {
        prefs = saved;
        for (VorlObject *object : owned) {
            object->numsurface = list_count(object->surfacelist);
            object_delete(object);
        }
    }

    // A new object that claims surface_count surfaces (the check reads only
    // the count) and starts at the given level.
    VorlObject *make_object(const char *name, int surface_count, int level)
    {
        VorlObject *object = vorl_new_object();
        owned.push_back(object);
        vorl_object_set_name(object, name);
        object->numsurface = surface_count;
        object->subdivision_level = static_cast<uint8_t>(level);
        return object;
    }

    VorlPrefs saved;
    std::vector<VorlObject *> owned;
};

// Levels are bounded to 0 .. min(subdiv_max_level, 5); raising past the
// surface limit shows the dialog and keeps the level; lowering never does.
TEST_F(SubdivisionLevel, SetLevelTable)
{
    struct Case {
        const char *name;
        int max_level;   // prefs.subdiv_max_level
        int max_polys;   // prefs.subdivision_max_polys
        int surfaces;
        int from, to;    // level before, level asked for
        int result;
        int level_after;
        int projected;   // in the dialog; 0 = no dialog
    };
    static const Case kCases[] = {
        {"raise within bounds", 3, 150000, 6, 0, 2, 1, 2, 0},
        {"the preference's maximum", 3, 150000, 6, 0, 3, 1, 3, 0},
        {"above the preference", 3, 150000, 6, 0, 4, 0, 0, 0},
        {"negative", 3, 150000, 6, 1, -1, 0, 1, 0},
        {"five with a generous preference", 9, 150000, 6, 0, 5, 1, 5, 0},
        {"six never: the cache holds five", 9, 150000, 6, 0, 6, 0, 0, 0},
        {"raise past the surface limit", 3, 5000, 100, 1, 3, 0, 1, 6400},
        {"lower while past the limit", 3, 1000, 100, 3, 2, 1, 2, 0},
        {"to zero", 3, 150000, 6, 2, 0, 1, 0, 0},
        // 2^21 surfaces x 4^5 does not fit an int: it must still be refused.
        {"projection beyond an int", 5, 150000, 1 << 21, 0, 5, 0, 0, INT_MAX},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        prefs.subdiv_max_level = c.max_level;
        prefs.subdivision_max_polys = c.max_polys;
        VorlObject *object = make_object("box", c.surfaces, c.from);

        testing::internal::CaptureStdout();
        const int result = vorl_object_set_subdivision_level(object, c.to);
        const std::string printed = testing::internal::GetCapturedStdout();

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(vorl_object_get_subdivision_level(object), c.level_after);
        EXPECT_EQ(vorl_object_is_subdivided(object), c.level_after != 0);
        EXPECT_EQ(printed, c.projected ? dialog_text("box", c.surfaces, c.projected, c.max_polys)
                                       : std::string());
    }
}

TEST_F(SubdivisionLevel, LightIsRefused)
{
    VorlObject *light = new_object(OBJECT_LIGHT);
    owned.push_back(light);
    EXPECT_EQ(vorl_object_set_subdivision_level(light, 1), 0);
    EXPECT_EQ(vorl_object_get_subdivision_level(light), 0);
}

// The level of the cached copies is taken without a rebuild, but a stale
// cache stays marked; a clean cache is served as it is; a level that cannot
// be built keeps the level (the user's, saved with the object) and the
// copies cached; level 0 frees the copies.
TEST_F(SubdivisionLevel, CacheBookkeeping)
{
    VorlObject *object = make_object("cage", 1, 0);
    EXPECT_EQ(vorl_object_get_subdivision(object), nullptr);

    VorlObject *copy = vorl_new_object();
    object->subdivisions.append(copy);
    object->subdivision_count = 1;
    object->subdivisions_dirty = 1;
    EXPECT_EQ(vorl_object_set_subdivision_level(object, 1), 1);
    EXPECT_EQ(object->subdivisions_dirty, 1);
    object->subdivisions_dirty = 0;
    EXPECT_EQ(vorl_object_get_subdivision(object), copy);

    // The (empty) copy has nothing to refine.
    EXPECT_EQ(vorl_object_set_subdivision_level(object, 2), 1);
    EXPECT_EQ(vorl_object_get_subdivision(object), nullptr);
    EXPECT_EQ(object->subdivision_level, 2);
    EXPECT_EQ(object->subdivision_count, 1);

    // The copy is freed here (LeakSanitizer would report it otherwise).
    EXPECT_EQ(vorl_object_set_subdivision_level(object, 0), 1);
    EXPECT_EQ(object->subdivision_count, 0);
    EXPECT_EQ(object->subdivision_level, 0);
    EXPECT_EQ(vorl_object_get_subdivision(object), nullptr);
}

TEST_F(SubdivisionLevel, DeleteSubdivisionsKeepsTheLevel)
{
    VorlObject *object = make_object("cage", 1, 2);
    object->subdivisions.append(vorl_new_object());
    object->subdivisions.append(vorl_new_object());
    object->subdivision_count = 2;
    object->delete_subdivisions();
    EXPECT_EQ(object->subdivision_count, 0);
    EXPECT_EQ(object->subdivision_level, 2);
}

// Every object below the one named is marked, and nothing beside it.
TEST_F(SubdivisionLevel, DirtyingReachesEveryDescendantOnly)
{
    VorlObject *parent = make_object("parent", 0, 1);
    VorlObject *child = vorl_new_object();
    VorlObject *grandchild = vorl_new_object();
    object_add_child(parent, child);
    object_add_child(child, grandchild);
    VorlObject *beside = make_object("beside", 0, 1);
    for (VorlObject *object : {parent, child, grandchild, beside})
        object->subdivisions_dirty = 0;

    vorl_object_dirty_subdivisions(child);
    vorl_object_dirty_subdivisions(nullptr);
    EXPECT_EQ(parent->subdivisions_dirty, 0);
    EXPECT_EQ(child->subdivisions_dirty, 1);
    EXPECT_EQ(grandchild->subdivisions_dirty, 1);
    EXPECT_EQ(beside->subdivisions_dirty, 0);
    EXPECT_EQ(parent->get_subdivision_level(), 1);
}

} // namespace

// Tests of text from a font model: where the glyph copies land, the round
// trip of add_text through undo and redo, what makes nothing, and loading
// and reloading the font model.
#include "model/file_names.h"
#include "model/native_file.h"
#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/text3d.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using edit_case::Case;

// Glyphs "A" (a triangle 1 x 1) and "B" (a rectangle 2 x 1.5) at the top,
// then a group "Cx" holding "C" (a square 0.5 x 0.5) and a second "A" (3 x 1)
// that the first one hides; each glyph's loc is the middle of its box.
const std::string kFont2 = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";

// Points fontpath at a font model and sets the gap between glyphs while it
// lives.
class FontPrefs {
public:
    explicit FontPrefs(std::string path, double gap = 0.05)
        : path_(std::move(path)), saved_path_(prefs.fontpath), saved_gap_(prefs.font_char_offset)
    {
        prefs.fontpath = &path_[0];
        prefs.font_char_offset = gap;
    }
    ~FontPrefs()
    {
        prefs.fontpath = saved_path_;
        prefs.font_char_offset = saved_gap_;
    }

private:
    std::string path_;
    char *saved_path_;
    double saved_gap_;
};

// create_text of the text, what it printed kept.
VorlObject *quiet_create_text(const char *text, std::string *printed = nullptr)
{
    testing::internal::CaptureStdout();
    VorlObject *object = create_text(text);
    const std::string out = testing::internal::GetCapturedStdout();
    if (printed)
        *printed = out;
    return object;
}

struct Placed {
    std::string name;
    float x, y;          // where its loc must be
    float width, height; // its box, around the loc
};

void expect_placed(VorlObject *copy, const Placed &want)
{
    SCOPED_TRACE("glyph " + want.name);
    ASSERT_NE(copy->name, nullptr);
    EXPECT_EQ(std::string(copy->name), want.name);
    EXPECT_NEAR(copy->loc.x, want.x, 1e-5);
    EXPECT_NEAR(copy->loc.y, want.y, 1e-5);
    EXPECT_NEAR(copy->loc.z, 0, 1e-5);
    ASSERT_NE(copy->vertexlist, nullptr);
    point3_t lo = static_cast<Vertex *>(copy->vertexlist->data)->position;
    point3_t hi = lo;
    for (Vertex *vertex : list_items<Vertex>(copy->vertexlist)) {
        calc_min_point(&lo, &vertex->position, &lo);
        calc_max_point(&hi, &vertex->position, &hi);
    }
    EXPECT_NEAR(lo.x, want.x - want.width / 2, 1e-5);
    EXPECT_NEAR(hi.x, want.x + want.width / 2, 1e-5);
    EXPECT_NEAR(lo.y, want.y - want.height / 2, 1e-5);
    EXPECT_NEAR(hi.y, want.y + want.height / 2, 1e-5);
}

TEST(FontText, GlyphCopiesSitAtThePenInTextOrder)
{
    const Placed a = {"A", 0, 0, 1, 1};
    const struct Row {
        std::string text;
        double gap;
        std::vector<Placed> glyphs;
    } rows[] = {
        // The pen moves by the gap and the copy's width.
        {"AB", 0.05, {a, {"B", 1.05f, 0, 2, 1.5f}}},
        {"AB", 0.25, {a, {"B", 1.25f, 0, 2, 1.5f}}},
        // A blank moves it 0.5.
        {"A B", 0.05, {a, {"B", 1.55f, 0, 2, 1.5f}}},
        {"A\nB", 0.05, {a, {"B", 0, -1, 2, 1.5f}}},
        // The line height is the tallest glyph so far, never reset.
        {"B\nA\nA", 0.05, {{"B", 0, 0, 2, 1.5f}, {"A", 0, -1.5f, 1, 1}, {"A", 0, -3, 1, 1}}},
        // A glyph nested in a group; the first "A" of the model wins.
        {"CA", 0.05, {{"C", 0, 0, 0.5f, 0.5f}, {"A", 0.55f, 0, 1, 1}}},
        // A character the font lacks is skipped; the pen stays.
        {"AzB", 0.05, {a, {"B", 1.05f, 0, 2, 1.5f}}},
    };
    fixture::reset_scene();
    for (const Row &row : rows) {
        SCOPED_TRACE("text \"" + row.text + "\" gap " + std::to_string(row.gap));
        FontPrefs font(kFont2, row.gap);
        std::string printed;
        VorlObject *text = quiet_create_text(row.text.c_str(), &printed);
        ASSERT_NE(text, nullptr) << printed;
        EXPECT_EQ(std::string(text->name), row.text);
        EXPECT_EQ(text->parent, nullptr);
        EXPECT_EQ(text->numvert, 0);
        const std::vector<VorlObject *> copies = list_items<VorlObject>(text->childrenlist);
        ASSERT_EQ(copies.size(), row.glyphs.size());
        for (size_t i = 0; i < copies.size(); i++)
            expect_placed(copies[i], row.glyphs[i]);
        const bool skipped = row.text.find('z') != std::string::npos;
        EXPECT_EQ(printed.find("no font char for z\n") != std::string::npos, skipped);
        object_free(text);
    }
    EXPECT_EQ(world->numchildren, 0);
}

TEST(FontText, AddTextRoundTrip)
{
    FontPrefs font(kFont2);
    const Case cases[] = {
        // A text object and a triangle and a rectangle below it.
        {"two glyphs", "cube", nullptr, [] { add_text("AB"); }, {4, 15, 8}},
        // Three glyphs over two lines, one of them nested in the font, a
        // character skipped.
        {"lines, a nested glyph, a missing character", "cube", nullptr,
         [] { add_text("B\nCzA"); }, {5, 19, 9}},
    };
    for (const Case &c : cases)
        edit_case::check_round_trip(c);
}

TEST(FontText, TheTextJoinsTheWorldSelected)
{
    FontPrefs font(kFont2);
    edit_case::build("cube");
    testing::internal::CaptureStdout();
    VorlObject *text = add_text("A B");
    testing::internal::GetCapturedStdout();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->parent, world);
    EXPECT_EQ(std::string(text->name), "A B");
    EXPECT_TRUE(text->selected);
    EXPECT_EQ(text->numchildren, 2);
    EXPECT_EQ(undo_count, 1);
}

TEST(FontText, NothingMadeIsSaidAndPushesNothing)
{
    FontPrefs font(kFont2);
    const struct {
        const char *text;
        const char *message;
    } rows[] = {
        {"", "no chars created"},
        {"  \n \n", "no chars created"},
        {"zz", "no chars created"},
        {"zz", "no font char for z"},
    };
    for (const auto &row : rows)
        edit_case::check_refused(
            {std::string("text \"") + row.text + "\"", "cube", nullptr,
             [&] { EXPECT_EQ(add_text(row.text), nullptr); }, {}},
            row.message);
}

TEST(FontText, AMissingFontFileIsTriedAgainAtEveryText)
{
    FontPrefs font("/nonexistent/fonts/none.vorl");
    edit_case::check_refused({"missing font file", "cube", nullptr,
                              [] { EXPECT_EQ(add_text("AB"), nullptr); }, {}},
                             "create_text: no font loaded");
    // Both texts tried the file and failed, with these lines alone: no
    // dialog of the reader (headless, its text would be printed too).
    const long dialogs = message_dialog_count();
    for (int attempt = 0; attempt < 2; attempt++) {
        std::string printed;
        EXPECT_EQ(quiet_create_text("A", &printed), nullptr);
        EXPECT_EQ(printed, "Loading font file '/nonexistent/fonts/none.vorl'\n"
                           "no font loaded\n"
                           "create_text: no font loaded\n");
    }
    EXPECT_EQ(message_dialog_count(), dialogs);
}

TEST(FontText, AChangedFontPathLoadsTheNewFontInPlaceOfTheOld)
{
    TempDir dir("font_text");
    ASSERT_FALSE(dir.path().empty());
    // A font of one glyph "A" 3 wide, written by the native writer.
    const std::string wide_path = dir.path() + "/wide.vorl";
    {
        fixture::reset_scene();
        VorlObject *root = vorl_new_group();
        VorlObject *wide = fixture::mesh("A", {{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}},
                                         {{0, 1, 2, 3}});
        object_calculate_centre(wide);
        fixture::add(root, wide);
        ASSERT_EQ(write_vorl_object(wide_path.c_str(), root), 1);
        object_free(root);
    }
    set_current_file("/models/scene.vorl");

    // The x of the second "A" of "AA" with the font at path, and whether the
    // font was read for it.
    auto second_a = [](const std::string &path, bool *read) {
        FontPrefs font(path);
        std::string printed;
        VorlObject *text = quiet_create_text("AA", &printed);
        *read = printed.find("Loading font file '" + path + "'") != std::string::npos;
        float x = text ? static_cast<VorlObject *>(text->childrenlist->next->data)->loc.x : -1;
        object_free(text);
        return x;
    };
    bool read = false;
    // Each font read once first: the material of the written one joins the
    // palette for good.
    second_a(wide_path, &read);
    second_a(kFont2, &read);
    const int entities_with_font2 = fixture::live_entity_count();
    EXPECT_NEAR(second_a(kFont2, &read), 1.05f, 1e-5);
    EXPECT_FALSE(read) << "the same path is read once";
    EXPECT_NEAR(second_a(wide_path, &read), 3.05f, 1e-5);
    EXPECT_TRUE(read);
    EXPECT_NEAR(second_a(kFont2, &read), 1.05f, 1e-5);
    EXPECT_TRUE(read);
    // The models replaced were deleted, and no load made a font the
    // current model file.
    EXPECT_EQ(fixture::live_entity_count(), entities_with_font2);
    EXPECT_STREQ(current_file_path(), "/models/scene.vorl");
}

TEST(FontText, FindNamedObjectTakesTheFirstInPreorder)
{
    edit_case::build("cube");
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    VorlObject *inner = fixture::add(group, fixture::triangle("t"));
    fixture::add_to_world(fixture::triangle("t"));
    EXPECT_EQ(find_named_object("t", nullptr), inner);
    EXPECT_EQ(find_named_object("g", group), group);
    EXPECT_EQ(find_named_object("cube", group), nullptr);
    EXPECT_EQ(find_named_object("cub", nullptr), nullptr);
}

} // namespace

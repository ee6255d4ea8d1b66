// Tests of materials, the palette, colour conversions and the palette
// sub-commands, with a bare Tcl interpreter that records the script calls.
#include "model/alloc.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/tcl_bridge.h"

#include <gtest/gtest.h>
#include <tcl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const char kRecorders[] = R"(
set ::calls {}
proc add_palette_button {colour index} { lappend ::calls "add_palette_button $colour $index" }
proc remove_palette_button {size} { lappend ::calls "remove_palette_button $size" }
proc edit_colour_ui {args} { lappend ::calls "edit_colour_ui $args" }
)";

// Builds the exact line a by-index function prints when it refuses an index. For example, index 15
// with size 15 gives "entry 15 is bigger than palette size (15)". The same wording is expected for
// -1.
std::string invalid_index_line(int index, int size)
{
    char text[128];
    snprintf(text, sizeof text,
             "vorl_palette_get_material failed: entry %d is bigger than palette size (%d)\n",
             index, size);
    return text;
}

// Counts the occurrences of word in text. The next search starts one past the last hit, so
// overlapping matches are counted too. It is used to count the "EXPANDING PALETTE" lines in
// captured output.
int count_of(const std::string &text, const std::string &word)
{
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1))
        count++;
    return count;
}

// Every test starts from the start-up palette, with the recording
// interpreter installed as the program's interpreter; other suites of this
// binary run headless, so it is removed again after each test.
class Palette : public testing::Test {
protected:
    // One interpreter, with the recorder procedures, serves every test of the suite. It is made
    // once in SetUpTestSuite and deleted in TearDownTestSuite.
    static Tcl_Interp *tcl;

    // Classes are registered only when no "material" class exists yet, since other suites in the
    // same binary may already have registered them.
    static void SetUpTestSuite()
    {
        if (!vorl_find_class("material"))
            init_classes();
        // Tcl_FindExecutable initialises the Tcl library before the first interpreter is created.
        // The ASSERT stops the suite if the recorder script fails to load.
        Tcl_FindExecutable(nullptr);
        tcl = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Eval(tcl, kRecorders), TCL_OK) << Tcl_GetStringResult(tcl);
    }
    static void TearDownTestSuite()
    {
        Tcl_DeleteInterp(tcl);
        tcl = nullptr;
    }
    void SetUp() override
    {
        // The interpreter must be installed before create_palette so that the fifteen
        // add_palette_button calls of the start-up palette are recorded, as
        // StartUpHasFifteenNamedEntries expects.
        interp = tcl;
        create_palette();
    }
    void TearDown() override { interp = nullptr; }

    // The script calls made so far, one text each; clears the record.
    std::vector<std::string> take_calls()
    {
        // If ::calls is missing or is not a list, the result is empty. Setting the variable to the
        // empty string leaves an empty list for the next recording.
        std::vector<std::string> calls;
        Tcl_Obj *list = Tcl_GetVar2Ex(tcl, "calls", nullptr, TCL_GLOBAL_ONLY);
        int count = 0;
        Tcl_Obj **items = nullptr;
        if (list && Tcl_ListObjGetElements(tcl, list, &count, &items) == TCL_OK)
            for (int i = 0; i < count; i++)
                calls.push_back(Tcl_GetString(items[i]));
        Tcl_SetVar(tcl, "calls", "", TCL_GLOBAL_ONLY);
        return calls;
    }
};

// Out-of-class definition of the shared static interpreter pointer.
Tcl_Interp *Palette::tcl = nullptr;

// Compares with exact float equality, so each expected value must come from the same
// single-precision arithmetic the code under test uses.
void expect_colour(const float *colour, float red, float green, float blue)
{
    EXPECT_EQ(colour[0], red);
    EXPECT_EQ(colour[1], green);
    EXPECT_EQ(colour[2], blue);
}

// ---------------------------------------------------------------------------
// Start-up palette and defaults

TEST_F(Palette, StartUpHasFifteenNamedEntries)
{
    // The expected start-up colours, in index order. The entry at index i must carry this colour,
    // the name "vorlmat" followed by i, and one button call.
    static const long kColours[] = {0x000000, 0xffffff, 0xa04040, 0xff0000, 0xff7700,
                                    0xffff00, 0x00ff00, 0x458674, 0xa0c0e0, 0x0000ff,
                                    0x82004b, 0xee80ee, 0x444444, 0x888888, 0xcccccc};
    // The first take_calls after SetUp returns exactly the buttons that create_palette added.
    std::vector<std::string> calls = take_calls();
    ASSERT_EQ(vorl_get_num_palette(), 15);
    ASSERT_EQ(calls.size(), 15u);
    for (int i = 0; i < 15; i++) {
        SCOPED_TRACE(i);
        char name[16], call[64];
        snprintf(name, sizeof name, "vorlmat%d", i);
        // For example, i = 2 gives "add_palette_button #a04040 2": lower-case, zero-padded to six
        // hex digits.
        snprintf(call, sizeof call, "add_palette_button #%06lx %d", kColours[i], i);
        EXPECT_EQ(index_to_rgb(i), kColours[i]);
        EXPECT_STREQ(vorl_material_get_name_index(i), name);
        EXPECT_EQ(calls[i], call);
    }
    EXPECT_STREQ(index_to_string(1), "#ffffff");
    EXPECT_STREQ(index_to_string(10), "#82004b");
}

TEST_F(Palette, NewMaterialTakesDefaultsFromPreferences)
{
    // The preferences are restored before any assertion runs, so a failing ASSERT cannot leave
    // changed defaults behind for later tests.
    const VorlPrefs saved = prefs;
    prefs.material_default_ambient = 0.3;
    prefs.material_default_specular = 0.4;
    prefs.material_default_emissive = 0.1;
    prefs.material_default_shininess = 64.0;
    VorlMaterial *material = vorl_new_material();
    material_template_t wanted;
    // The template is filled while the changed preferences are still in force, so it holds the
    // same defaults as the new material.
    vorl_material_template_init(&wanted);
    prefs = saved;

    ASSERT_NE(material, nullptr);
    // Diffuse is white whatever the preferences say. Each scalar preference is copied to all three
    // channels; for example, 0.3 becomes 0.3f in ambient red, green and blue.
    expect_colour(material->diffuse, 1, 1, 1);
    expect_colour(material->ambient, 0.3f, 0.3f, 0.3f);
    expect_colour(material->specular, 0.4f, 0.4f, 0.4f);
    expect_colour(material->emissive, 0.1f, 0.1f, 0.1f);
    EXPECT_EQ(material->shininess, 64.0f);
    EXPECT_EQ(material->transparency, 0.0f);
    EXPECT_STREQ(material->name, "");
    EXPECT_EQ(material->texture_id, -1);
    EXPECT_TRUE(material_compare(material, &wanted));
    // A new material is registered as an entity. The caller owns it and deletes it at the end.
    EXPECT_TRUE(vorl_entity_exists(material));
    delete material;
}

// The resource offsets are what the scripts, files and plug-ins read.
TEST_F(Palette, ResourcesReadTheMaterialFields)
{
    // The pointer is taken before the entry is set. The reads below go through it, which shows
    // that set_palette_entry changes the material in place.
    VorlMaterial *material = vorl_palette_get_material(2);
    // The argument order is diffuse, ambient, emissive, specular, shininess, transparency. So
    // emissive becomes 0.7, 0.8, 0.9 and specular becomes 0.11, 0.12, 0.13.
    ASSERT_TRUE(command_set_palette_entry(2, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                                          0.11f, 0.12f, 0.13f, 77.0f, 0.25f));
    static const char *const kNames[] = {"diffuse",   "ambient",      "specular", "emissive",
                                         "shininess", "transparency", "name"};
    // The class resources must appear in exactly this order, and there must be exactly seven of
    // them.
    listitem *resource = vorl_find_class("material")->get_resources();
    for (const char *name : kNames) {
        ASSERT_NE(resource, nullptr) << name;
        EXPECT_STREQ(static_cast<VorlResource *>(resource->data)->name, name);
        resource = resource->next;
    }
    EXPECT_EQ(resource, nullptr);

    float rgb[3], value = 0;
    // Specular is read before emissive to show that each resource name reaches its own field, not
    // the swapped one.
    ASSERT_TRUE(vorl_entity_get_rgb_value(material, "specular", rgb));
    expect_colour(rgb, 0.11f, 0.12f, 0.13f);
    ASSERT_TRUE(vorl_entity_get_rgb_value(material, "emissive", rgb));
    expect_colour(rgb, 0.7f, 0.8f, 0.9f);
    ASSERT_TRUE(vorl_entity_get_float_value(material, "shininess", &value));
    EXPECT_EQ(value, 77.0f);
    ASSERT_TRUE(vorl_entity_get_float_value(material, "transparency", &value));
    EXPECT_EQ(value, 0.25f);
    char *name = nullptr;
    ASSERT_TRUE(vorl_entity_get_string_value(material, "name", &name));
    // Setting the palette entry leaves the name as it was.
    EXPECT_STREQ(name, "vorlmat2");
}

// ---------------------------------------------------------------------------
// Colour conversions

TEST(ColourConversion, BytesUseTheReciprocalAndFloatsTruncate)
{
    // 0x34 is a byte for which byte * (1.0f/255) and byte / 255.0f differ.
    float red, green, blue;
    // The packed value holds red in the high byte: 0x0c, 0x34 and 0x60 are 12, 52 and 96.
    long_rgb_to_floats(0x0c3460, &red, &green, &blue);
    EXPECT_EQ(red, 12 * (1.0f / 255));
    EXPECT_EQ(green, 52 * (1.0f / 255));
    EXPECT_EQ(blue, 96 * (1.0f / 255));

    // v[4] is a sentinel. long_rgb_to_floatv also sets v[3] to 1.0, so it writes four values.
    float v[5] = {0, 0, 0, 0, -7};
    long_rgb_to_floatv(0xff0000, v);
    expect_colour(v, 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(v[3], 1.0f);
    EXPECT_EQ(v[4], -7.0f); // four floats written, not five

    // Every byte from 0 to 255 must survive a trip to float and back unchanged.
    for (int byte = 0; byte < 256; byte++)
        ASSERT_EQ(colour_float_to_byte(colour_byte_to_float(byte)), byte);

    struct Case {
        const char *name;
        long (*convert)(const float *);
        float rgb[3];
        long expected;
    };
    // Worked values: 0.999*255 = 254.7 gives 0xfe, 0.5*255 = 127.5 gives 0x7f, and 0.004*255 =
    // 1.02 gives 0x01. The sgi form puts blue in the high byte. In the 0..255 form, 127.9 gives
    // 127. Values above 1 clamp to 0xff, and both -0.5 and NaN give 0.
    static const Case kCases[] = {
        {"truncated, not rounded", rgb_floatv_to_long, {0.999f, 0.5f, 0.004f}, 0xfe7f01},
        {"sgi order", rgb_floatv_to_long_sgi, {1.0f, 0.5f, 0.0f}, 0x007fff},
        {"already 0..255", rgb_float255v_to_long, {255.0f, 127.9f, 0.5f}, 0xff7f00},
        {"out of range clamped", rgb_floatv_to_long, {1.5f, -0.5f, NAN}, 0xff0000},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.convert(c.rgb), c.expected);
    }
    // The three-argument form must agree with the vector form on the same truncation case.
    EXPECT_EQ(rgb_floats_to_long(0.999f, 0.5f, 0.004f), 0xfe7f01);
}

// ---------------------------------------------------------------------------
// Searches and appends

TEST_F(Palette, RgbToIndexFindsExactColourOrAppends)
{
    // Discards the start-up button calls, so only calls made by this test are checked.
    take_calls();
    // An exact colour already in the palette returns its index, with no append and no script call.
    EXPECT_EQ(rgb_to_index(0xff0000), 3);
    EXPECT_EQ(vorl_get_num_palette(), 15);
    EXPECT_TRUE(take_calls().empty());

    // A colour not in the palette is appended at the end (index 15), with one button call and an
    // empty name.
    EXPECT_EQ(rgb_to_index(0x123456), 15);
    ASSERT_EQ(vorl_get_num_palette(), 16);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"add_palette_button #123456 15"});
    EXPECT_STREQ(vorl_material_get_name_index(15), "");

    EXPECT_EQ(rgb_to_index(0x123456), 15);
    EXPECT_EQ(vorl_get_num_palette(), 16);
}

TEST_F(Palette, GrowsByTwentyThenByItsSizeWhenFull)
{
    // The palette holds material pointers. Keeping entry 0 shows that growing the palette does not
    // move or replace existing materials.
    VorlMaterial *first = vorl_palette_get_material(0);
    // With debug set, each growth prints "EXPANDING PALETTE", which expansions_while counts.
    debug = 1;
    auto expansions_while = [](int appends) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < appends; i++)
            vorl_palette_append_material(vorl_new_material_rgb(i));
        return count_of(testing::internal::GetCapturedStdout(), "EXPANDING PALETTE \n");
    };
    EXPECT_EQ(expansions_while(5), 0);  // 15 -> 20 fits the first block
    EXPECT_EQ(expansions_while(1), 1);  // the 21st entry: 20 -> 40
    EXPECT_EQ(expansions_while(19), 0); // 22nd .. 40th
    EXPECT_EQ(expansions_while(1), 1);  // the 41st entry: 40 -> 80
    EXPECT_EQ(expansions_while(39), 0); // 42nd .. 80th
    EXPECT_EQ(expansions_while(1), 1);  // the 81st entry: 80 -> 160
    debug = 0;
    // 15 + 5 + 1 + 19 + 1 + 39 + 1 = 81 entries after the seven batches.
    ASSERT_EQ(vorl_get_num_palette(), 81);
    EXPECT_EQ(vorl_palette_get_material(0), first);
    EXPECT_STREQ(vorl_material_get_name_index(14), "vorlmat14");
    EXPECT_EQ(vorl_material_to_palette_index(vorl_palette_get_material(40)), 40);
}

// Entry and wanted template differ in one field; the match works on
// hundredths truncated toward zero, and exactly on shininess and
// transparency.
TEST(MaterialCompare, TemplateMatchTable)
{
    // This test has no fixture, so it registers the classes itself when needed.
    if (!vorl_find_class("material"))
        init_classes();
    enum Field { DiffuseRed, SpecularRed, EmissiveRed, Shininess, Transparency };
    struct Case {
        const char *name;
        Field field;
        float entry;
        float wanted;
        int match;
    };
    // Worked values: 0.995 and 0.999 both become 99 hundredths, while 1.0 becomes 100. -0.005
    // becomes -0.5, which truncates to 0, and -0.015 truncates to -1.
    static const Case kCases[] = {
        {"0.999 matches 0.995 (both 99)", DiffuseRed, 0.995f, 0.999f, 1},
        {"0.999 misses 1.0 (99 vs 100)", DiffuseRed, 1.0f, 0.999f, 0},
        {"0.009 matches 0 (truncated, not rounded)", DiffuseRed, 0.0f, 0.009f, 1},
        {"-0.005 matches 0 (toward zero, not floor)", DiffuseRed, 0.0f, -0.005f, 1},
        {"-0.015 misses -0.005 (-1 vs 0)", DiffuseRed, -0.005f, -0.015f, 0},
        {"specular compared with specular", SpecularRed, 0.5f, 0.5f, 1},
        {"emissive compared with emissive", EmissiveRed, 0.5f, 0.5f, 1},
        {"specular differs", SpecularRed, 0.5f, 0.6f, 0},
        {"shininess 127.9 misses 128", Shininess, 128.0f, 127.9f, 0},
        {"shininess exact", Shininess, 12.5f, 12.5f, 1},
        {"transparency exact, not by hundredths", Transparency, 0.5f, 0.501f, 0},
    };
    // Maps a case to the template field it changes. The final nullptr is reached only for a value
    // outside the enum.
    auto field_of = [](material_template_t *t, Field field) -> float * {
        switch (field) {
        case DiffuseRed: return &t->diffuse[0];
        case SpecularRed: return &t->specular[0];
        case EmissiveRed: return &t->emissive[0];
        case Shininess: return &t->shininess;
        case Transparency: return &t->transparency;
        }
        return nullptr;
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        material_template_t entry, wanted;
        // Both templates start from the same defaults, so they differ only in the single field the
        // case sets.
        vorl_material_template_init(&entry);
        vorl_material_template_init(&wanted);
        *field_of(&entry, c.field) = c.entry;
        *field_of(&wanted, c.field) = c.wanted;
        // The entry side is turned into a material. The comparison is then between a material and
        // a template, as in the palette searches.
        VorlMaterial *material = vorl_new_material_from_template(&entry);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(material_compare(material, &wanted), c.match);
        delete material;
    }

    // Specular and emissive sit in the other order in the template: a
    // material with specular 0.5 must not match a template with emissive 0.5.
    material_template_t specular, emissive;
    vorl_material_template_init(&specular);
    vorl_material_template_init(&emissive);
    specular.specular[0] = 0.5f;
    emissive.emissive[0] = 0.5f;
    VorlMaterial *material = vorl_new_material_from_template(&specular);
    EXPECT_EQ(material->specular[0], 0.5f);
    EXPECT_TRUE(material_compare(material, &specular));
    EXPECT_FALSE(material_compare(material, &emissive));
    material_template_t back;
    // Reading the template back shows that specular lands in specular, while emissive keeps its
    // default.
    vorl_material_get_template(material, &back);
    EXPECT_EQ(back.specular[0], 0.5f);
    EXPECT_EQ(back.emissive[0], specular.emissive[0]);
    delete material;
}

TEST_F(Palette, FindMaterialTakesFirstMatchAndGetNewAppendsOnMiss)
{
    material_template_t red;
    // Entry 3 is the start-up red. Its own template must find it.
    vorl_material_get_template(vorl_palette_get_material(3), &red);
    EXPECT_EQ(vorl_palette_find_material(&red), 3);

    red.diffuse[0] = 0.995f; // 99, entry 3 has 100
    EXPECT_EQ(vorl_palette_find_material(&red), -1);
    // On a miss, get_new_material_index appends a material made from the template, which has an
    // empty name, and returns its index.
    EXPECT_EQ(vorl_palette_get_new_material_index(&red), 15);
    EXPECT_STREQ(vorl_material_get_name_index(15), "");

    red.diffuse[0] = 0.999f; // also 99: the entry just added
    // 0.999 matches the 0.995 entry just added, so no second entry is made and the count stays 16.
    EXPECT_EQ(vorl_palette_get_new_material_index(&red), 15);
    EXPECT_EQ(vorl_get_num_palette(), 16);
}

TEST_F(Palette, NewMaterialIndex2ChecksTheNameOfTheFirstMatchOnly)
{
    material_template_t white;
    vorl_material_get_template(vorl_palette_get_material(1), &white);
    // Entry 1 matches both by template and by its name, so its index is returned and nothing is
    // appended.
    EXPECT_EQ(vorl_palette_get_new_material_index2(&white, "vorlmat1"), 1);
    EXPECT_EQ(vorl_get_num_palette(), 15);

    // The same template with another name appends an entry that carries that name and the white
    // colour.
    ASSERT_EQ(vorl_palette_get_new_material_index2(&white, "other"), 15);
    EXPECT_STREQ(vorl_material_get_name_index(15), "other");
    EXPECT_EQ(index_to_rgb(15), 0xffffff);

    // Entry 15 would match by template and name, but entry 1 matches
    // first and is named differently, so another entry is made.
    EXPECT_EQ(vorl_palette_get_new_material_index2(&white, "other"), 16);
    ASSERT_EQ(vorl_get_num_palette(), 17);
    EXPECT_TRUE(material_compare_name(vorl_palette_get_material(16), &white, "other"));
    EXPECT_FALSE(material_compare_name(vorl_palette_get_material(1), &white, "other"));
}

TEST_F(Palette, FindByNameIsExactAndNullSafe)
{
    // Names must match exactly: case matters, and a prefix does not match.
    EXPECT_EQ(vorl_palette_find_material_by_name("vorlmat12"), 12);
    EXPECT_EQ(vorl_palette_find_material_by_name("VORLMAT12"), -1);
    EXPECT_EQ(vorl_palette_find_material_by_name("vorlmat"), -1);
    // A null name returns -1 rather than searching.
    EXPECT_EQ(vorl_palette_find_material_by_name(nullptr), -1);

    // A null name is stored as the empty string. The call still reports success (1).
    EXPECT_EQ(vorl_palette_set_material_name(12, nullptr), 1);
    EXPECT_STREQ(vorl_material_get_name_index(12), "");
    vorl_material_set_name(vorl_palette_get_material(13), nullptr);
    EXPECT_STREQ(vorl_material_get_name(vorl_palette_get_material(13)), "");
    // Entries 12 and 13 are both empty now. The search returns the first one, 12.
    EXPECT_EQ(vorl_palette_find_material_by_name(""), 12);
}

// The searches keep an index beside the palette: whatever route changes an
// entry in place, they find it by what it holds now, the first entry first.
TEST_F(Palette, SearchesFindEntriesByWhatTheyHoldNow)
{
    // Each case changes entry 3 to pure green by a different route. The searches must then agree
    // with the new contents.
    struct Case {
        const char *name;
        std::function<void(int index)> change; // makes the entry pure green
    };
    const Case kCases[] = {
        {"script sets the diffuse resource",
         [](int index) {
             // The string form gives the three channels separated by spaces.
             vorl_entity_set_value_from_string(vorl_palette_get_material(index), "diffuse",
                                               "0 1 0");
         }},
        {"plug-in sets the diffuse resource",
         [](int index) {
             const float green[3] = {0, 1, 0};
             vorl_entity_set_value(vorl_palette_get_material(index), "diffuse", "rgb", green);
         }},
        {"set_palette_entry",
         [](int index) {
             const VorlMaterial *m = vorl_palette_get_material(index);
             // Every field except diffuse is passed back unchanged, with emissive before specular,
             // so only the colour changes.
             command_set_palette_entry(index, 0, 1, 0, m->ambient[0], m->ambient[1],
                                       m->ambient[2], m->emissive[0], m->emissive[1],
                                       m->emissive[2], m->specular[0], m->specular[1],
                                       m->specular[2], m->shininess, m->transparency);
         }},
        {"init_rgb", [](int index) { vorl_material_init_rgb(vorl_palette_get_material(index), 0x00ff00); }},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh palette for each case, since every case changes entry 3.
        create_palette();
        material_template_t green, red;
        vorl_material_get_template(vorl_palette_get_material(6), &green);
        vorl_material_get_template(vorl_palette_get_material(3), &red);
        // Entry 3 (red) becomes green: the first green entry, and no red
        // one is left.
        EXPECT_EQ(vorl_palette_find_material(&green), 6);
        c.change(3);
        // Entry 3 now comes before entry 6, so the first-match rule returns 3.
        EXPECT_EQ(vorl_palette_find_material(&green), 3);
        EXPECT_EQ(vorl_palette_find_material(&red), -1);
        EXPECT_EQ(rgb_to_index(0x00ff00), 3);
        // None of the routes appends an entry.
        EXPECT_EQ(vorl_get_num_palette(), 15);
    }

    create_palette();
    // After renaming, the old name no longer finds anything.
    vorl_palette_set_material_name(3, "crimson");
    EXPECT_EQ(vorl_palette_find_material_by_name("crimson"), 3);
    EXPECT_EQ(vorl_palette_find_material_by_name("vorlmat3"), -1);
    // Entry 4 is given the same name through the resource. The search still returns the earlier
    // entry, 3.
    vorl_entity_set_value_from_string(vorl_palette_get_material(4), "name", "crimson");
    EXPECT_EQ(vorl_palette_find_material_by_name("crimson"), 3);
    // Removing entry 2 moves every later one down.
    VorlMaterial *removed = vorl_palette_get_material(2);
    // The removal makes a button call, which is discarded here.
    take_calls();
    vorl_palette_remove_material(removed);
    // Removal does not free the material. The test deletes it itself.
    delete removed;
    // After entry 2 is removed, crimson moves from 3 to 2 and blue moves from 9 to 8.
    EXPECT_EQ(vorl_palette_find_material_by_name("crimson"), 2);
    EXPECT_EQ(rgb_to_index(0x0000ff), 8);
    // The index reported for a material must equal its new position after the shift.
    EXPECT_EQ(vorl_material_to_palette_index(vorl_palette_get_material(13)), 13);
    // A template holding NaN matches nothing.
    material_template_t nan_template;
    vorl_material_template_init(&nan_template);
    // A NaN channel fails every comparison, so no entry can match it.
    nan_template.diffuse[1] = std::nanf("");
    EXPECT_EQ(vorl_palette_find_material(&nan_template), -1);
}

// Removing shifts every later entry down, so surfaces of those indices
// change colour; the removed material stays the caller's.
TEST_F(Palette, RemoveMaterialShiftsLaterEntries)
{
    VorlMaterial *removed = vorl_palette_get_material(2);
    VorlMaterial *next = vorl_palette_get_material(3);
    take_calls();
    // Success returns 1. The interface is told the new size, 14, and entry 3 slides into slot 2.
    EXPECT_EQ(vorl_palette_remove_material(removed), 1);
    EXPECT_EQ(vorl_get_num_palette(), 14);
    EXPECT_EQ(vorl_palette_get_material(2), next);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"remove_palette_button 14"});

    debug = 1;
    testing::internal::CaptureStdout();
    // A material that is no longer in the palette returns 0 and, with debug set, prints a
    // not-found line.
    EXPECT_EQ(vorl_palette_remove_material(removed), 0);
    std::string out = testing::internal::GetCapturedStdout();
    debug = 0;
    EXPECT_NE(out.find("vorl_palette_remove_material: material not found\n"), std::string::npos);
    // The removed material has no palette index any more.
    EXPECT_EQ(vorl_material_to_palette_index(removed), -1);
    delete removed;
}

TEST_F(Palette, SetActiveFlagsCountsEachUsedEntryOnce)
{
    // group
    //  +- object: surfaces of materials 3, 3, 5
    //      +- child: surfaces of materials 5, 7 and 99 (not in the palette)
    auto add_surface = [](VorlObject *object, int material) {
        // Each surface refers to a material by palette index through surface_set_col.
        Surface *surface = new_surface();
        surface_set_col(surface, material);
        object_add_surface_head(object, surface);
    };
    VorlObject *group = vorl_new_group();
    VorlObject *object = vorl_new_object();
    VorlObject *child = vorl_new_object();
    for (int material : {3, 3, 5})
        add_surface(object, material);
    for (int material : {5, 7, 99})
        add_surface(child, material);
    // The child is attached under the object and the object under the group, so the search must
    // recurse two levels.
    object_add_child(object, child);
    object_add_child(group, object);
    // Entry 0 is flagged beforehand. It must end up cleared, which shows that the call resets old
    // flags.
    vorl_material_set_active_flag(vorl_palette_get_material(0), 1);

    // 3 counts the distinct entries 3, 5 and 7. The repeated 3, the 5 used at two levels, and 99
    // (beyond the palette) add nothing.
    EXPECT_EQ(vorl_palette_set_active_flags(group), 3);
    for (int i = 0; i < vorl_get_num_palette(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vorl_material_get_active_flag(vorl_palette_get_material(i)),
                  i == 3 || i == 5 || i == 7);
    }
    object_delete(group);
}

// ---------------------------------------------------------------------------
// Sub-commands

TEST_F(Palette, SetPaletteEntryTakesEmissiveBeforeSpecular)
{
    // The seventh to ninth values go to emissive and the tenth to twelfth to specular.
    ASSERT_TRUE(command_set_palette_entry(3, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f,
                                          0.15f, 0.25f, 0.35f, 50.0f, 0.5f));
    VorlMaterial *material = vorl_palette_get_material(3);
    expect_colour(material->diffuse, 0.1f, 0.2f, 0.3f);
    expect_colour(material->ambient, 0.4f, 0.5f, 0.6f);
    expect_colour(material->emissive, 0.7f, 0.8f, 0.9f);
    expect_colour(material->specular, 0.15f, 0.25f, 0.35f);
    EXPECT_EQ(material->shininess, 50.0f);
    EXPECT_EQ(material->transparency, 0.5f);

    take_calls();
    // The edit call passes the index, then all fourteen values formatted with %f, in the same
    // order that set_palette_entry takes them.
    ASSERT_TRUE(command_edit_palette_entry(3));
    EXPECT_EQ(take_calls(), std::vector<std::string>{
                                "edit_colour_ui 3 0.100000 0.200000 0.300000 0.400000 0.500000 "
                                "0.600000 0.700000 0.800000 0.900000 0.150000 0.250000 0.350000 "
                                "50.000000 0.500000"});

    testing::internal::CaptureStdout();
    // The short float format drops trailing zeros. Emissive comes before specular, and groups are
    // separated by two spaces.
    print_material(material);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MATERIAL \"vorlmat3\" rgb 0.1 0.2 0.3  amb 0.4 0.5 0.6  emis 0.7 0.8 0.9  "
              "spec 0.15 0.25 0.35  shi 50  trans 0.5\n");
}

TEST_F(Palette, NewPaletteEntryAppendsACopy)
{
    ASSERT_TRUE(command_set_palette_entry(3, 1.0f, 0.0f, 0.0f, 0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f,
                                          0.6f, 0.6f, 0.6f, 20.0f, 0.0f));
    VorlMaterial *source = vorl_palette_get_material(3);
    // The userdata pointer is carried over to the copy as the same pointer. texture_id and index
    // are not: they come back as -1 and 0.
    int cookie = 0;
    source->userdata = &cookie;
    source->texture_id = 4;
    source->index = 9;
    take_calls();

    ASSERT_TRUE(command_new_palette_entry(3));
    ASSERT_EQ(vorl_get_num_palette(), 16);
    EXPECT_EQ(take_calls(), std::vector<std::string>{"add_palette_button #ff0000 15"});
    VorlMaterial *copy = vorl_palette_get_material(15);
    ASSERT_NE(copy, source);
    EXPECT_STREQ(copy->name, "vorlmat3");
    // The name is equal in text but held at a different address from the source's name.
    EXPECT_NE(copy->name, source->name);
    expect_colour(copy->diffuse, 1.0f, 0.0f, 0.0f);
    expect_colour(copy->emissive, 0.3f, 0.3f, 0.3f);
    expect_colour(copy->specular, 0.6f, 0.6f, 0.6f);
    EXPECT_EQ(copy->shininess, 20.0f);
    EXPECT_EQ(copy->userdata, &cookie);
    EXPECT_EQ(copy->texture_id, -1);
    EXPECT_EQ(copy->index, 0);
    // Clears the pointer to the stack variable so the palette entry does not keep it after the
    // test.
    source->userdata = nullptr;
}

// Every by-index function refuses an index outside the palette with one
// message and its failure value, and changes nothing.
TEST_F(Palette, InvalidIndexPrintsAndChangesNothing)
{
    struct Case {
        const char *name;
        // Every case is tried with 15 (equal to the size) and with -1.
        std::function<bool(int)> refused; // true when the failure value came back
    };
    const Case kCases[] = {
        {"get_material", [](int i) { return vorl_palette_get_material(i) == nullptr; }},
        {"get_name_index", [](int i) { return vorl_material_get_name_index(i) == nullptr; }},
        {"set_material_name", [](int i) { return vorl_palette_set_material_name(i, "x") == 0; }},
        {"index_to_rgb", [](int i) { return index_to_rgb(i) == 0; }},
        {"index_to_string", [](int i) { return index_to_string(i) == nullptr; }},
        {"get_mat_index", [](int i) { return vorl_palette_get_mat_index(i) == -1; }},
        {"index_to_3f",
         [](int i) {
             // The outputs keep their -1 sentinels only if index_to_3f leaves them unwritten.
             float r = -1, g = -1, b = -1;
             index_to_3f(i, &r, &g, &b);
             return r == -1 && g == -1 && b == -1;
         }},
        {"new_palette_entry", [](int i) { return command_new_palette_entry(i) == 0; }},
        {"set_palette_entry",
         [](int i) {
             return command_set_palette_entry(i, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1) == 0;
         }},
        {"edit_palette_entry", [](int i) { return command_edit_palette_entry(i) == 0; }},
    };
    take_calls();
    for (const Case &c : kCases) {
        for (int index : {15, -1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(index));
            testing::internal::CaptureStdout();
            EXPECT_TRUE(c.refused(index));
            // Each refusal prints exactly one line, and nothing else.
            EXPECT_EQ(testing::internal::GetCapturedStdout(), invalid_index_line(index, 15));
            EXPECT_EQ(vorl_get_num_palette(), 15);
        }
    }
    // No refused call may reach the interface.
    EXPECT_TRUE(take_calls().empty());
}

// ---------------------------------------------------------------------------
// Averaging

TEST_F(Palette, AddAndDivideAverageAndDivideByZeroChangesNothing)
{
    // Red (1, 0, 0) plus blue (0, 0, 1) is (1, 0, 1); divided by 2, that is (0.5, 0, 0.5). The two
    // shininess values average to 128.
    VorlMaterial *sum = vorl_material_duplicate(vorl_palette_get_material(3)); // red
    material_add(sum, vorl_palette_get_material(9));                          // blue
    material_divide(sum, 2);
    expect_colour(sum->diffuse, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ(sum->shininess, 128.0f);

    // Dividing by zero leaves every field as it was, and transparency must not become NaN.
    material_divide(sum, 0);
    expect_colour(sum->diffuse, 0.5f, 0.0f, 0.5f);
    EXPECT_EQ(sum->shininess, 128.0f);
    EXPECT_FALSE(std::isnan(sum->transparency));
    delete sum;
}

} // namespace

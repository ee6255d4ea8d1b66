// native_read_test.cpp: the native file reader: keywords, frames, data blocks, malformed files.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/file_names.h"
#include "model/list.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "native_loss_notes.h"
#include "support/file_mutations.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/vorl/";

bool has_line(const std::string &out, const std::string &line)
{
    for (const std::string &l : lines_of(out))
        if (l == line)
            return true;
    return false;
}

// Objects alive (palette materials, also entities, are left out).
int live_object_count()
{
    listitem *all = live_entities.get_all();
    int count = 0;
    for (listitem *link = all; link; link = link->next)
        if (dynamic_cast<VorlObject *>((VorlEntity *)link->data))
            count++;
    list_free(&all);
    return count;
}

// lines, then the notes of a read that left out what lost says (its
// lines), from line on.
std::vector<std::string> with_losses(std::vector<std::string> lines, int line,
                                     const std::vector<std::string> &lost)
{
    const std::vector<std::string> notes = loss_notes(line, lost);
    lines.insert(lines.end(), notes.begin(), notes.end());
    return lines;
}

// The same as the text printed.
std::string with_losses_text(const std::string &text, int line,
                             const std::vector<std::string> &lost)
{
    std::string result;
    for (const std::string &l : with_losses(lines_of(text), line, lost))
        result += l + "\n";
    return result;
}

VorlObject *child_at(VorlObject *object, int position)
{
    return object_get_kid_at(object, position);
}

std::vector<int> corner_indexes(VorlObject *object, Surface *surface)
{
    std::vector<int> indexes;
    for (listitem *link = surface->corners; link; link = link->next)
        indexes.push_back(vorl_object_get_vertex_index(object, ((svertex_t *)link->data)->vertex));
    return indexes;
}

class NativeRead : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
    }

    void TearDown() override
    {
        for (VorlObject *object : read_)
            object_free(object);
    }

    // Reads the file with stdout captured into out_; the result is freed
    // after the test.
    VorlObject *read(const std::string &path)
    {
        load_notes_take();
        testing::internal::CaptureStdout();
        VorlObject *top = readfile_vorl2(path.c_str());
        out_ = testing::internal::GetCapturedStdout();
        notes_ = load_notes_take();
        if (top)
            read_.push_back(top);
        return top;
    }
    VorlObject *read_fixture(const char *name) { return read(kFixtures + name); }
    // Writes text to a file of the test's directory and reads it.
    VorlObject *read_text(const std::string &text, const char *name = "model.vorl")
    {
        return read(write(text, name));
    }
    std::string write(const std::string &text, const char *name)
    {
        std::string path = dir_.path() + "/" + name;
        write_file(path, text);
        return path;
    }

    TempDir dir_{"vorl_read_"};
    std::string out_;
    std::string notes_; // what the read noted for the load's box
    std::vector<VorlObject *> read_;
};

// ---- header ----

TEST_F(NativeRead, HeaderDecidesWhetherAndHowTheFileIsRead)
{
    ASSERT_EQ(read_fixture("read_not_vorl.txt"), nullptr);
    EXPECT_EQ(out_, "Load Vorl file:\nThe file '" + kFixtures +
                        "read_not_vorl.txt' is not a valid Vorl file.\n\nline 1: it does not "
                        "begin with \"Vorl\" and a hexadecimal version\n");

    // Four letters and no hexadecimal version is no version at all.
    EXPECT_EQ(read_fixture("read_no_version.vorl"), nullptr);
    EXPECT_TRUE(has_line(out_, "The file '" + kFixtures +
                                   "read_no_version.vorl' is not a valid Vorl file."));

    EXPECT_EQ(read(dir_.path() + "/missing.vorl"), nullptr);
    EXPECT_EQ(out_, "Load Vorl file:\n\ncan't open file " + dir_.path() +
                        "/missing.vorl for reading\n(No such file or directory)\n");

    // A directory (like a device or a pipe) is not read at all.
    EXPECT_EQ(read(dir_.path()), nullptr);
    EXPECT_TRUE(has_line(out_, "can't open file " + dir_.path() + " for reading"));
    EXPECT_TRUE(has_line(out_, "(it is not a regular file)"));

    VorlObject *future = read_fixture("read_newer_version.vorl");
    ASSERT_NE(future, nullptr);
    EXPECT_TRUE(has_line(out_, "This Vorl file '" + kFixtures +
                                   "read_newer_version.vorl' is from a newer version of Vorl."));
    EXPECT_STREQ(future->name, "future");
    EXPECT_EQ(future->numsurface, 1);
    EXPECT_STREQ(current_file_path(), (kFixtures + "read_newer_version.vorl").c_str());
}

TEST_F(NativeRead, OlderVersionsGoToTheLegacyReader)
{
    for (const char *name : {"legacy/v0.vorl", "legacy/v7.vorl", "legacy/v10.vorl"}) {
        SCOPED_TRACE(name);
        std::string path = kFixtures + name;
        testing::internal::CaptureStdout();
        VorlObject *legacy = readfile_vorl_old2(path.c_str());
        std::string legacy_out = testing::internal::GetCapturedStdout();
        ASSERT_NE(legacy, nullptr);
        read_.push_back(legacy);
        VorlObject *top = read(path);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(object_digest(top), object_digest(legacy));
        EXPECT_EQ(out_, legacy_out);
    }
}

// ---- object lines ----

// A level the cache can hold is kept as the file has it, whatever the
// preference says, and is saved again; one it cannot hold, or one whose
// surfaces would pass the bound, is told with the level used in its place.
TEST_F(NativeRead, SubdivisionLevelOfTheFileIsKeptOrTold)
{
    const VorlPrefs saved_prefs = prefs;
    prefs.subdiv_max_level = 3;
    prefs.subdivision_max_polys = 2000;
    const struct {
        const char *word;
        int surfaces;
        int level;
        const char *note; // "" for none
    } kCases[] = {
        {"4", 1, 4, ""},
        {"5", 1, 5, ""},
        {"9", 1, 5, "subdiv: level 9 at line 3 cannot be held, level 5 used"},
        {"-2", 1, 0, "subdiv: level -2 at line 3 cannot be held, level 0 used"},
        // 200 surfaces x 4^2 pass 2000: one level down.
        {"2", 200, 1, "subdiv: level 2 at line 3 cannot be held, level 1 used"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.word);
        std::string text = std::string("Vorlb\nOBJECT poly\nsubdiv ") + c.word +
                           "\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf " +
                           std::to_string(c.surfaces) + "\n";
        for (int i = 0; i < c.surfaces; i++)
            text += "SURF 0x0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n";
        VorlObject *top = read_text(text + "kids 0\n");
        ASSERT_NE(top, nullptr) << out_;
        EXPECT_EQ(top->subdivision_level, c.level);
        EXPECT_EQ(notes_, c.note);
        const std::string saved = dir_.path() + "/subdivided.vorl";
        ASSERT_EQ(write_vorl_object(saved.c_str(), top), 1);
        VorlObject *again = read(saved);
        ASSERT_NE(again, nullptr) << out_;
        EXPECT_EQ(again->subdivision_level, c.level);
        EXPECT_EQ(notes_, "");
    }
    prefs = saved_prefs;
}

TEST_F(NativeRead, ObjectLinesSetTheirFields)
{
    VorlObject *top = read_text("Vorlb\n"
                                "MATERIAL \"red\" rgb 1 0 0  amb 0.1 0.2 0.3  emis 0.4 0.5 0.6  "
                                "spec 0.7 0.8 0.9  shi 12  trans 0.25\n"
                                "OBJECT group\n"
                                "name \"a \\\"quoted\\\" \\\\ name\"\n"
                                "url \"http://example.org/x\"\n"
                                "showname true\n"
                                "kids 1\n"
                                "OBJECT poly\n"
                                "crease 30.5\n"
                                "subdiv 2\n"
                                "texrep 2 3\n"
                                "texoff 0.5 0.25\n"
                                "numvert 3\n"
                                "0 0 0\n"
                                "1 0 0\n"
                                "0 1 0\n"
                                "numsurf 1\n"
                                "SURF 0x21\n"
                                "mat 0\n"
                                "refs 3\n"
                                "0 0 0\n"
                                "1 1 0\n"
                                "2 0 1\n"
                                "kids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->type, OBJECT_GROUP);
    EXPECT_STREQ(top->name, "a \"quoted\" \\ name");
    EXPECT_STREQ(top->url, "http://example.org/x");
    EXPECT_EQ(top->showname, 1);

    ASSERT_EQ(top->numchildren, 1);
    VorlObject *poly = child_at(top, 0);
    EXPECT_EQ(poly->type, OBJECT_NORMAL);
    EXPECT_STREQ(poly->name, "object") << "a new object is named after its class";
    EXPECT_EQ(poly->parent, top);
    EXPECT_FLOAT_EQ(poly->crease, 30.5f);
    EXPECT_EQ(poly->subdivision_level, 2);
    EXPECT_FLOAT_EQ(poly->texture_repeat_x, 2);
    EXPECT_FLOAT_EQ(poly->texture_repeat_y, 3);
    EXPECT_FLOAT_EQ(poly->texture_offset_x, 0.5f);
    EXPECT_FLOAT_EQ(poly->texture_offset_y, 0.25f);

    // The file gives emissive before specular; the palette keeps them apart.
    ASSERT_EQ(poly->numsurface, 1);
    Surface *surface = object_get_surface_at(poly, 0);
    VorlMaterial *material = vorl_palette_get_material(surface->material);
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->name, "red");
    const float expected[4][3] = {
        {1, 0, 0}, {0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f}};
    const float *actual[4] = {material->diffuse, material->ambient, material->emissive,
                              material->specular};
    for (int c = 0; c < 4; c++)
        for (int i = 0; i < 3; i++)
            EXPECT_FLOAT_EQ(actual[c][i], expected[c][i]) << "colour " << c << " " << i;
    EXPECT_FLOAT_EQ(material->shininess, 12);
    EXPECT_FLOAT_EQ(material->transparency, 0.25f);

    // Flag byte 0x21: a closed line, two-sided, flat.
    EXPECT_EQ(surface->type, SURFACE_CLOSEDLINE);
    EXPECT_EQ(surface->twosided, 1);
    EXPECT_EQ(surface->smooth, 0);
    EXPECT_EQ(corner_indexes(poly, surface), (std::vector<int>{0, 1, 2}));
    svertex_t *second = surface_get_svertex_at(surface, 1);
    EXPECT_FLOAT_EQ(second->u, 1);
    EXPECT_FLOAT_EQ(second->v, 0);
    EXPECT_EQ(out_, "");
}

// The box file of the writer's golden test, read back.
TEST_F(NativeRead, BoxFileReadsToTheBox)
{
    VorlObject *top = read_fixture("box_golden.vorl");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(top->type, OBJECT_WORLD);
    ASSERT_EQ(top->numchildren, 1);
    VorlObject *box = child_at(top, 0);
    EXPECT_STREQ(box->name, "box");
    EXPECT_FLOAT_EQ(box->crease, 45);
    ASSERT_EQ(box->numvert, 8);
    ASSERT_EQ(box->numsurface, 6);
    point3_t size;
    find_object_size(box, &size);
    EXPECT_FLOAT_EQ(size.x, 2);
    EXPECT_FLOAT_EQ(size.y, 1);
    EXPECT_FLOAT_EQ(size.z, 0.5f);
    for (listitem *link = box->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        EXPECT_EQ(surface->material, 1);
        EXPECT_EQ(surface->corner_count, 4);
        EXPECT_EQ(vorl_surface_get_flags(surface), 0x30);
    }
    EXPECT_EQ(corner_indexes(box, object_get_surface_at(box, 0)), (std::vector<int>{0, 3, 2, 1}));
    // Normals are computed: the bottom quad faces down.
    EXPECT_FLOAT_EQ(object_get_surface_at(box, 0)->normal.z, -1);
}

// A material line equal in values to palette entry 1 but of another name
// is an entry of its own: entry 1 keeps its name. Read again, it finds the
// entry it made.
TEST_F(NativeRead, MaterialLineOfAnotherNameIsAnEntryOfItsOwn)
{
    int before = vorl_get_num_palette();
    // Palette entry 1 is white with the default settings; the line matches it.
    VorlMaterial *white = vorl_palette_get_material(1);
    material_template_t t;
    vorl_material_get_template(white, &t);
    char line[512];
    snprintf(line, sizeof line,
             "MATERIAL \"chalk\" rgb %g %g %g  amb %g %g %g  emis %g %g %g  spec %g %g %g  shi %g  "
             "trans %g\n",
             t.diffuse[0], t.diffuse[1], t.diffuse[2], t.ambient[0], t.ambient[1], t.ambient[2],
             t.emissive[0], t.emissive[1], t.emissive[2], t.specular[0], t.specular[1],
             t.specular[2], t.shininess, t.transparency);
    const std::string text = std::string("Vorlb\n") + line +
                             "OBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nmat 0\nrefs 1\n0 0 0\n"
                             "kids 0\n";
    for (int reading = 0; reading < 2; reading++) {
        SCOPED_TRACE(reading);
        VorlObject *top = read_text(text);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(vorl_get_num_palette(), before + 1);
        EXPECT_EQ(object_get_surface_at(top, 0)->material, before);
        EXPECT_STREQ(vorl_material_get_name_index(before), "chalk");
        EXPECT_STREQ(white->name, "vorlmat1");
    }
}

// Twelve materials that differ only by name and by less than the file's
// rounding keep twelve entries, and their names, across a save and a
// reload, whether the palette already holds them or not.
TEST_F(NativeRead, MaterialsDifferingOnlyByNameSurviveSaveAndReload)
{
    const int kCount = 12;
    for (int i = 0; i < kCount; i++) {
        VorlMaterial *material = vorl_new_material_rgb(0x808080);
        material->diffuse[0] = 0.5f + 0.0004f * (float)i;
        material->set_name(("stone " + std::to_string(i)).c_str());
        const int index = vorl_palette_append_material(material);
        ASSERT_GE(index, 0);
        VorlObject *object = fixture::cube(("block " + std::to_string(i)).c_str());
        object_set_col_index(object, index);
        fixture::add_to_world(object);
    }
    const std::string saved = dir_.path() + "/stones.vorl";
    ASSERT_EQ(write_vorl_object(saved.c_str(), world), 1);
    auto names_in = [](const std::string &text) {
        std::vector<std::string> names;
        for (const std::string &line : lines_starting(text, "MATERIAL "))
            names.push_back(line.substr(9, line.find(" rgb") - 9));
        return names;
    };
    const std::vector<std::string> names = names_in(read_file(saved));
    ASSERT_EQ(names.size(), (size_t)kCount);
    for (bool fresh_palette : {false, true}) {
        SCOPED_TRACE(fresh_palette ? "into a new palette" : "into the palette that holds them");
        if (fresh_palette)
            create_palette();
        const int before = vorl_get_num_palette();
        VorlObject *top = read(saved);
        ASSERT_NE(top, nullptr) << out_;
        EXPECT_EQ(vorl_get_num_palette(), before + (fresh_palette ? kCount : 0));
        const std::string again = dir_.path() + "/again.vorl";
        ASSERT_EQ(write_vorl_object(again.c_str(), top), 1);
        EXPECT_EQ(names_in(read_file(again)), names);
    }
}

struct WrongLine {
    const char *line;
    const char *message;
};

// Each line stands as line 3 of a file, after "OBJECT poly".
const WrongLine kWrongLines[] = {
    {"MAT", "expected quoted name for MAT at line 3 (got 1 tokens)"},
    {"data", "expected 'data <number>' at line 3"},
    {"name a b", "expected quoted name at line 3 (got 3 tokens)"},
    {"crease", "crease: expected float at line 3 (got 1 tokens)"},
    {"showname 1 2", "showname: expected int at line 3 (got 3 tokens)"},
    {"subdiv", "subdiv: expected int at line 3 (got 1 tokens)"},
    {"texture", "expected quoted texture name at line 3"},
    {"texrep 1", "expected 'texrep <float> <float>' at line 3"},
    {"texoff 1 2 3", "expected 'texoff <float> <float>' at line 3"},
    {"url", "expected one arg to url at line 3 (got 1)"},
    {"sphere", "expected 'sphere <float>' at line 3"},
    {"cube 1 2", "expected 'cube <float> <float> <float>' at line 3"},
    {"ellipse 1", "expected 'ellipse <float> <float>' at line 3"},
    {"cylinder 1 1",
     "expected 'cylinder <float radius> <bool top(1 = true, 0 = false)> <bool bottom>' at line 3"},
    {"scale 1", "expected 'scale <float> <float> <float>' at line 3"},
    {"MATERIAL \"x\" rgb 1 1 1  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 0  trans 0 extra",
     "expected 21 params after \"MATERIAL\" - line 3"},
    // More than 30 words is wrong for every counted keyword.
    {"name a b c d e f g h i j k l m n o p q r s t u v w x y z 1 2 3 4 5",
     "expected quoted name at line 3 (got -1 tokens)"},
    {"rot 1 0 0  0 1 0  0 0", "rot: expected 9 numbers at line 3 (got 8) - line ignored"},
    {"mat 0", "line 3 object material index (0) out of range [palette is 0->-1]"},
    {"frobnicate 1", "ignoring frobnicate"},
};

TEST_F(NativeRead, LinesOfTheWrongShapeAreReportedAndSkipped)
{
    for (const WrongLine &c : kWrongLines) {
        SCOPED_TRACE(c.line);
        VorlObject *top = read_text(std::string("Vorlb\nOBJECT poly\n") + c.line +
                                    "\nname \"still read\"\nkids 0\n");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(lines_of(out_), with_losses({c.message}, 3,
                                              {"- 1 line that could not be understood"}));
        EXPECT_STREQ(top->name, "still read");
        EXPECT_EQ(top->numvert, 0);
        EXPECT_EQ(top->numsurface, 0);
        EXPECT_EQ(top->data, nullptr);
        EXPECT_TRUE(matrix_is_identity(top->rot));
    }
}

TEST_F(NativeRead, MaterialLineOfTwentyOneWordsAddsNothing)
{
    int before = vorl_get_num_palette();
    VorlObject *top = read_fixture("read_material_21_words.vorl");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(lines_of(out_),
              with_losses(
                  {
                      "expected 21 params after \"MATERIAL\" - line 2",
                      "line 5 object material index (0) out of range [palette is 0->-1]",
                      "line 12 Surface material index (0) out of range [palette is 0->-1]",
                  }, 2,
                  {"- 3 lines that could not be understood"}));
    EXPECT_EQ(vorl_get_num_palette(), before);
    ASSERT_EQ(top->numsurface, 1);
    EXPECT_EQ(object_get_surface_at(top, 0)->material, 1) << "a new surface's material stays";
}

TEST_F(NativeRead, LinesBeforeTheFirstObjectLineAreIgnored)
{
    VorlObject *top = read_fixture("read_surface_before_object.vorl");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(lines_of(out_),
              with_losses({"ignoring numsurf", "ignoring SURF", "ignoring refs", "ignoring 0"}, 2,
                          {"- 4 lines that could not be understood"}));
    EXPECT_STREQ(top->name, "after");
    EXPECT_EQ(top->numsurface, 0);

    // A kids line with no object does not end the block either.
    top = read_text("Vorlb\nkids 3\nOBJECT poly\nname \"late\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, with_losses_text("ignoring kids\n", 2,
                                     {"- 1 line that could not be understood"}));
    EXPECT_STREQ(top->name, "late");

    // Nothing read: one dialog says why.
    EXPECT_EQ(read_text("Vorlb\nname \"nobody\"\n"), nullptr);
    EXPECT_EQ(out_, "ignoring name\nLoad Vorl file:\n\nThe file '" + dir_.path() +
                        "/model.vorl' could not be loaded:\nline 2: the file names no object (no "
                        "OBJECT line)\n");
}

TEST_F(NativeRead, SecondObjectLineReplacesTheFirstObject)
{
    int before = live_object_count();
    VorlObject *top = read_fixture("read_second_object.vorl");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->type, OBJECT_GROUP);
    EXPECT_STREQ(top->name, "second");
    EXPECT_EQ(top->numvert, 0);
    // The first object is gone, not left alive without an owner.
    EXPECT_EQ(live_object_count(), before + 1);
}

TEST_F(NativeRead, ObjectTypeWords)
{
    static const struct {
        const char *word;
        int type;
    } kWords[] = {{"world", 999}, {"poly", 0},  {"group", 1}, {"light", 2}, {"cube", 3},
                  {"sphere", 4},  {"joint", 5}, {"Poly", 0},  {"", 0},      {"bone", 0}};
    for (const auto &c : kWords) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(string_to_objecttype(c.word), c.type);
    }
    EXPECT_EQ(string_to_objecttype(nullptr), 0);

    // What each word makes; the class word names it.
    static const struct {
        const char *line;
        int type;
        const char *name;
    } kObjects[] = {{"OBJECT world", OBJECT_WORLD, "world"},
                    {"OBJECT group", OBJECT_GROUP, "group"},
                    {"OBJECT light", OBJECT_LIGHT, "light"},
                    {"OBJECT sphere", OBJECT_NORMAL, "object"},
                    {"OBJECT", OBJECT_NORMAL, "object"}};
    for (const auto &c : kObjects) {
        SCOPED_TRACE(c.line);
        VorlObject *top = read_text(std::string("Vorlb\n") + c.line + "\nkids 0\n");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->type, c.type);
        EXPECT_STREQ(top->name, c.name);
    }
    EXPECT_EQ(lights, nullptr) << "the top object is the caller's to register";
}

TEST_F(NativeRead, JointsAreReadAsJointsPlacedByTheirFileLocation)
{
    VorlObject *top = read_text("Vorlb\nOBJECT group\nloc 1 0 0\nkids 1\n"
                                "OBJECT joint\nname \"elbow\"\nloc 0 2 0\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, "new bone\n");
    VorlObject *joint = child_at(top, 0);
    EXPECT_EQ(joint->type, OBJECT_JOINT);
    EXPECT_STREQ(joint->get_class_name(), "joint");
    EXPECT_STREQ(joint->name, "elbow");
    EXPECT_FLOAT_EQ(joint->local_position.y, 2);
    EXPECT_FLOAT_EQ(joint->loc.x, 1);
    EXPECT_FLOAT_EQ(joint->loc.y, 2);
}

VorlImage *load_test_texture(char *path)
{
    VorlImage *image = new_vorlimage(path);
    vorl_image_set_dim(image, 2, 2, 3);
    vorl_image_set_data(image, (unsigned char *)calloc(12, 1));
    return image;
}

TEST_F(NativeRead, TextureNamesAreSearchedFromTheModelFile)
{
    vorl_register_texture_loader(".rdtex", "reader test", load_test_texture);
    write("", "wood.rdtex");
    VorlObject *top = read_text("Vorlb\nOBJECT poly\ntexture \"wood.rdtex\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->has_texture, 1);
    EXPECT_EQ(std::string(texture_id_to_name(top->texture_index)), dir_.path() + "/wood.rdtex");

    // A texture not found keeps its name where the model says it is,
    // without pixels.
    top = read_text("Vorlb\nOBJECT poly\ntexture \"gone.rdtex\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->has_texture, 1);
    EXPECT_EQ(std::string(texture_id_to_name(top->texture_index)), dir_.path() + "/gone.rdtex");
    EXPECT_EQ(texture_id_to_image(top->texture_index)->data, nullptr);
    EXPECT_TRUE(has_line(out_, "can't load texture file: gone.rdtex"));
}

TEST_F(NativeRead, PrimitiveKeywordsAddShapesToTheObject)
{
    VorlObject *top = read_text("Vorlb\nOBJECT poly\ncube 2 4 6\nscale 1 1 0.5\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numvert, 8);
    EXPECT_EQ(top->numsurface, 6);
    point3_t size;
    find_object_size(top, &size);
    EXPECT_FLOAT_EQ(size.x, 2);
    EXPECT_FLOAT_EQ(size.y, 4);
    EXPECT_FLOAT_EQ(size.z, 3);

    top = read_text("Vorlb\nOBJECT poly\nellipse 1 2\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numvert, prefs.disk_segments + 1);
    EXPECT_EQ(top->numsurface, prefs.disk_segments);
    find_object_size(top, &size);
    EXPECT_NEAR(size.x, 2, 1e-5);
    EXPECT_FLOAT_EQ(size.z, 0) << "plane code 0: the XY plane";

    // Radius 0.5 along y (plane code 2), length 1, only the top closed.
    top = read_text("Vorlb\nOBJECT poly\ncylinder 0.5 1 0\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numvert, 2 * prefs.cylinder_segments + 1);
    EXPECT_EQ(top->numsurface, 2 * prefs.cylinder_segments);
    find_object_size(top, &size);
    EXPECT_FLOAT_EQ(size.y, 1);

    top = read_text("Vorlb\nOBJECT poly\nsphere 1.5\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_GT(top->numsurface, 0);
    find_object_size(top, &size);
    EXPECT_NEAR(size.y, 3, 1e-4);
}

// Vertex positions in list order, then each surface's corners as indexes
// into that list.
std::string geometry_text(VorlObject *object)
{
    std::string text;
    char word[64];
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const point3_t &p = ((Vertex *)link->data)->position;
        snprintf(word, sizeof word, "(%.9g %.9g %.9g)", p.x, p.y, p.z);
        text += word;
    }
    for (listitem *link = object->surfacelist; link; link = link->next) {
        text += "\n";
        for (int index : corner_indexes(object, (Surface *)link->data))
            text += std::to_string(index) + " ";
    }
    return text;
}

// The reader keeps the ends of an object's lists from line to line: shape
// and vertex lines add in file order just as the builders called one after
// another do, whatever prepends (the cylinder's vertices) come between, and
// a numsurf line names the vertices by their places at that point.
TEST_F(NativeRead, ShapeAndVertexLinesOfOneObjectAddInFileOrder)
{
    VorlObject *expected = vorl_new_object();
    read_.push_back(expected);
    auto add_vertex = [&](float x, float y, float z) {
        Vertex *vertex = new_vertex_set(x, y, z);
        object_add_vertex(expected, vertex);
        return vertex;
    };
    add_vertex(1, 2, 3);
    add_vertex(4, 5, 6);
    object_add_sphere_view(expected, 1);
    object_add_cylinder_view(expected, 2, 0.5f, 1, 1, 1);
    Vertex *middle = add_vertex(7, 8, 9);
    object_add_cube_view(expected, 1, 2, 3);
    object_add_disk_view(expected, 0, 1, 2, prefs.disk_segments);
    object_add_sphere_view(expected, 2);
    Vertex *last = add_vertex(-1, -2, -3);
    const int indexes[3] = {vorl_object_get_vertex_index(expected, middle),
                            vorl_object_get_vertex_index(expected, last), 0};
    Surface *surface = new_surface();
    for (int index : indexes)
        surface_add_vertex(surface, object_get_vertex_at(expected, index), 0, 0);
    object_add_surface(expected, surface);

    std::string refs;
    for (int index : indexes)
        refs += std::to_string(index) + " 0 0\n";
    VorlObject *top = read_text("Vorlb\nOBJECT poly\n"
                                "numvert 2\n1 2 3\n4 5 6\n"
                                "sphere 1\n"
                                "cylinder 0.5 1 1\n"
                                "numvert 1\n7 8 9\n"
                                "cube 1 2 3\n"
                                "ellipse 1 2\n"
                                "sphere 2\n"
                                "numvert 1\n-1 -2 -3\n"
                                "numsurf 1\nSURF 0x10\nrefs 3\n" +
                                refs + "kids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numvert, expected->numvert);
    EXPECT_EQ(top->numsurface, expected->numsurface);
    EXPECT_EQ(geometry_text(top), geometry_text(expected));
}

// Corners name vertices by their position in the list as it is at the
// numsurf line, whatever the lines before put in front (a cylinder) or
// behind (numvert, a sphere).
TEST_F(NativeRead, CornersNameVerticesWherePrimitivesPutThem)
{
    const int ring = 2 * prefs.cylinder_segments + 1; // put in front
    const std::string corner = " 0 0\n";
    const std::string text = "Vorlb\nOBJECT poly\nnumvert 3\n5 0 0\n6 0 0\n7 0 0\n"
                             "numsurf 1\nrefs 1\n0" + corner + "cylinder 1 1 0\n"
                             "numsurf 1\nrefs 2\n" + std::to_string(ring) + corner +
                             std::to_string(ring + 2) + corner + "numvert 1\n8 0 0\n"
                             "numsurf 1\nrefs 1\n" + std::to_string(ring + 3) + corner +
                             "sphere 1\nnumsurf 1\nrefs 1\n" + std::to_string(ring + 3) + corner +
                             "kids 0\n";
    VorlObject *top = read_text(text);
    ASSERT_NE(top, nullptr);
    std::vector<std::vector<float>> xs;
    for (listitem *link = top->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        if (surface->corner_count > 2)
            continue; // the primitives' own
        std::vector<float> x;
        for (listitem *c = surface->corners; c; c = c->next)
            x.push_back(((svertex_t *)c->data)->vertex->position.x);
        xs.push_back(x);
    }
    const std::vector<std::vector<float>> expected = {{5}, {5, 7}, {8}, {8}};
    EXPECT_EQ(xs, expected);
}

// ---- frames ----

TEST_F(NativeRead, FramesBecomeWorldValuesParentFirst)
{
    VorlObject *top = read_fixture("read_frames.vorl");
    ASSERT_NE(top, nullptr);
    VorlObject *parent = child_at(top, 0);
    ASSERT_NE(parent, nullptr);
    VorlObject *child = child_at(parent, 0);
    ASSERT_NE(child, nullptr);

    // parent: 90 degrees about x at (1, 0, 0); child: 90 degrees about z at
    // (0, 2, 0) in the parent's frame. Rx Rz and Rz Rx differ, so a wrong
    // order moves the vertex elsewhere.
    float rx[9], rz[9], both[9];
    matrix_set_rotate(rx, (float)M_PI / 2, 0, 0);
    matrix_set_rotate(rz, 0, 0, (float)M_PI / 2);
    matrix_multiply(rx, rz, both);
    for (int i = 0; i < 9; i++) {
        EXPECT_NEAR(parent->rot[i], rx[i], 1e-6) << i;
        EXPECT_NEAR(child->rot[i], both[i], 1e-6) << i;
    }
    EXPECT_NEAR(child->loc.x, 1, 1e-6);
    EXPECT_NEAR(child->loc.y, 0, 1e-6);
    EXPECT_NEAR(child->loc.z, 2, 1e-6);
    // (1, 0, 0) turned by Rz to (0, 1, 0), by Rx to (0, 0, 1), then moved.
    point3_t p = object_get_vertex_at(child, 0)->position;
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    EXPECT_NEAR(p.z, 3, 1e-6);
}

TEST_F(NativeRead, LocationKeepsComponentsThatDoNotParse)
{
    VorlObject *top = read_text("Vorlb\nOBJECT world\nkids 1\nOBJECT poly\n"
                                "loc 1 2 3\nloc x 5\nnumvert 1\n0 0 0\nkids 0\n");
    ASSERT_NE(top, nullptr);
    VorlObject *child = child_at(top, 0);
    EXPECT_FLOAT_EQ(child->loc.x, 1);
    EXPECT_FLOAT_EQ(child->loc.y, 5);
    EXPECT_FLOAT_EQ(child->loc.z, 3);
    EXPECT_FLOAT_EQ(object_get_vertex_at(child, 0)->position.y, 5);
}

// ---- data blocks ----

TEST_F(NativeRead, DataBlockTakesItsCharactersWhateverTheLineEnds)
{
    for (const char *name : {"read_crlf_data.vorl", "read_cr_data.vorl"}) {
        SCOPED_TRACE(name);
        VorlObject *top = read_fixture(name);
        ASSERT_NE(top, nullptr);
        EXPECT_STREQ(top->data, "ab\ncd");
        // The lines after the text are read as lines.
        EXPECT_STREQ(top->url, "after");
        EXPECT_EQ(out_, "");
    }

    VorlObject *top = read_text("Vorlb\nOBJECT poly\ndata 11\n\"q\" \\ \nline\n"
                                "name \"n\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->data, "\"q\" \\ \nline");
    EXPECT_STREQ(top->name, "n");

    // Nothing for a count below 1.
    top = read_text("Vorlb\nOBJECT poly\ndata -5\nname \"n\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->data, nullptr);
    EXPECT_STREQ(top->name, "n");
}

TEST_F(NativeRead, DataCountIsBoundedByTheFile)
{
    VorlObject *top = read_fixture("read_data_huge_count.vorl");
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->name, "greedy");
    EXPECT_STREQ(top->data, "tail text\n");
}

// ---- surfaces ----

TEST_F(NativeRead, CornersOutOfRangeEndTheSurfaceOrAreSkipped)
{
    VorlObject *top = read_fixture("read_corners.vorl");
    ASSERT_NE(top, nullptr);
    // Left out: the fourth corner of the first surface (line 14), the
    // corner without a number (19), the two from the one out of range on
    // (20); the last corner's line is then read as a line of its own.
    // Each kind is told from the line of its first case.
    EXPECT_EQ(lines_of(out_),
              (std::vector<std::string>{
                  "ERROR in file line 14 - surface's vertex index out of range (3)",
                  "expected <index> <tx> <ty> at line 18, but got 1 tokens",
                  "expected <index> <tx> <ty> at line 19, but got 0 tokens",
                  "ERROR in file line 20 - surface's vertex index out of range (-1)",
                  "ignoring 2",
                  "Left out: 4 corners of surfaces, the first at line 14",
                  "Left out: 1 line that could not be understood, at line 21",
                  "Left out: 2 numbers missing from their lines, the first at line 18",
                  "Saving over the file would lose what was left out.",
              }));
    ASSERT_EQ(top->numsurface, 2);
    Surface *first = object_get_surface_at(top, 0);
    EXPECT_EQ(corner_indexes(top, first), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(first->corner_count, 3);
    // A corner with only its vertex number gets (0, 0); one without a
    // number is left out.
    Surface *second = object_get_surface_at(top, 1);
    EXPECT_EQ(corner_indexes(top, second), (std::vector<int>{0, 1}));
    EXPECT_FLOAT_EQ(surface_get_svertex_at(second, 0)->u, 0.5f);
    EXPECT_FLOAT_EQ(surface_get_svertex_at(second, 0)->v, 0.25f);
    EXPECT_FLOAT_EQ(surface_get_svertex_at(second, 1)->u, 0);
    EXPECT_FLOAT_EQ(surface_get_svertex_at(second, 1)->v, 0);
}

TEST_F(NativeRead, SurfaceLinesOfTheWrongShape)
{
    const char *const kLine = "- 1 line that could not be understood";
    const char *const kWord = "- 1 word that could not be read (0 or the default taken in place)";
    static const struct {
        const char *lines; // a surface block's lines up to refs
        const char *message;
        int type, smooth, twosided;
        const char *lost = nullptr; // what the note says was left out
    } kCases[] = {
        {"SURF 0x15\n", "line 6: unknown surface type 5 - read as a polygon", 0, 1, 0, kWord},
        {"SURF 0x23\n", nullptr, 3, 0, 1}, // the old triangle mesh stays
        {"SURF 042\n", nullptr, 2, 0, 1},  // C notation: octal
        // The flags are one byte: the bits above it are told.
        {"SURF 0x1f2\n", "line 6: SURF flags '0x1f2' hold bits above 0xFF - those left out", 2, 1,
         1, kWord},
        {"SURF 0x130\n", "line 6: SURF flags '0x130' hold bits above 0xFF - those left out", 0, 1,
         1, kWord},
        {"SURF 1 2\n", "SURF should be followed by one flags argument", 0, 1, 1, kLine},
        {"SURF 0x3Z\n", "line 6: SURF flags '0x3Z' are not a number - line ignored", 0, 1, 1,
         kLine},
        {"mat 7\n", "line 6 Surface material index (7) out of range [palette is 0->-1]", 0, 1, 1,
         kLine},
        {"mat one\n", "line 6: material index 'one' is not a number - line ignored", 0, 1, 1,
         kLine},
        {"colour 1\n", "ignoring unknown/unexpected token 'colour' at line 6", 0, 1, 1, kLine},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.lines);
        VorlObject *top =
            read_text(std::string("Vorlb\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\n") + c.lines +
                      "refs 1\n0 0 0\nkids 0\n");
        ASSERT_NE(top, nullptr);
        ASSERT_EQ(top->numsurface, 1);
        Surface *surface = object_get_surface_at(top, 0);
        const std::string printed = c.message ? std::string(c.message) + "\n" : std::string();
        EXPECT_EQ(out_, c.lost ? with_losses_text(printed, 6, {c.lost}) : printed);
        EXPECT_EQ(surface->type, c.type);
        EXPECT_EQ(surface->smooth, c.smooth);
        EXPECT_EQ(surface->twosided, c.twosided);
        EXPECT_EQ(surface->corner_count, 1);
    }
}

// The kids line that cuts a surface short is still the object's: its count
// holds, and the siblings after it keep their places.
TEST_F(NativeRead, KidsInsideASurfaceEndsTheSurfaces)
{
    VorlObject *top = read_text("Vorlb\nOBJECT world\nkids 2\n"
                                "OBJECT poly\nnumvert 1\n0 0 0\nnumsurf 3\n"
                                "SURF 0x30\nrefs 1\n0 0 0\n"
                                "SURF 0x30\nkids 0\n"
                                "OBJECT poly\nname \"second\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, with_losses_text("didn't expect 'kids' before a surface had finished!\nIt "
                                     "looks like things may have gone a bit wrong here - giving "
                                     "up reading a surface\nand going back to toplevel "
                                     "parsing.\n", 12, {"- 2 surfaces"}));
    ASSERT_EQ(top->numchildren, 2);
    EXPECT_EQ(child_at(top, 0)->numsurface, 1) << "the surface cut short is left out";
    EXPECT_STREQ(child_at(top, 1)->name, "second");
}

TEST_F(NativeRead, EndOfFileInsideASurfaceYieldsNothing)
{
    int before = live_object_count();
    EXPECT_EQ(read_fixture("read_eof_in_surface.vorl"), nullptr);
    EXPECT_EQ(lines_of(out_),
              (std::vector<std::string>{
                  "line 15 Surface material index (0) out of range [palette is 0->-1]",
                  "error whilst reading surface at line: 15",
                  "Load Vorl file:",
                  "",
                  "The file '" + kFixtures + "read_eof_in_surface.vorl' could not be loaded:",
                  "line 15: the file ends inside a surface",
              }));
    // The light read before the failure is neither alive nor registered.
    EXPECT_EQ(live_object_count(), before);
    EXPECT_EQ(lights, nullptr);

    // The same inside the corners.
    EXPECT_EQ(read_text("Vorlb\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nrefs 3\n0 0 0\n"),
              nullptr);
    EXPECT_EQ(lines_of(out_).front(), "error whilst reading surface at line: 7");
    EXPECT_TRUE(has_line(out_, "line 7: the file ends inside a surface"));
    EXPECT_EQ(live_object_count(), before);
}

// ---- children ----

TEST_F(NativeRead, ChildrenAreAppendedInOrderAndLightsRegistered)
{
    VorlObject *top = read_text("Vorlb\nOBJECT world\nkids 3\n"
                                "OBJECT light\nname \"l1\"\nkids 0\n"
                                "OBJECT group\nname \"g\"\nkids 1\n"
                                "OBJECT light\nname \"l2\"\nkids 0\n"
                                "OBJECT poly\nname \"p\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, "");
    ASSERT_EQ(top->numchildren, 3);
    EXPECT_STREQ(child_at(top, 0)->name, "l1");
    EXPECT_STREQ(child_at(top, 1)->name, "g");
    EXPECT_STREQ(child_at(top, 2)->name, "p");
    VorlObject *l2 = child_at(child_at(top, 1), 0);
    ASSERT_NE(l2, nullptr);
    EXPECT_STREQ(l2->name, "l2");
    // Registered as each joins its parent; the top object is the caller's.
    ASSERT_EQ(list_count(lights), 2);
    EXPECT_EQ(list_get_item(lights, 0), child_at(top, 0));
    EXPECT_EQ(list_get_item(lights, 1), l2);
}

TEST_F(NativeRead, MissingChildStopsTheChildren)
{
    VorlObject *top = read_text("Vorlb\nOBJECT group\nkids 3\nOBJECT poly\nname \"only\"\n"
                                "kids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, with_losses_text("error reading expected child object 2 of 3 at line: 6\n", 6,
                                     {"- 2 objects announced by a kids line, not found"}));
    ASSERT_EQ(top->numchildren, 1);
    EXPECT_STREQ(child_at(top, 0)->name, "only");
}

// The reader keeps its own stack: a file nests as deep as it says, and
// reading stays linear in its size.
TEST_F(NativeRead, DeepNestingIsReadWhole)
{
    std::string text = "Vorlb\n";
    const int kLevels = 100000;
    text.reserve(kLevels * 20);
    for (int i = 0; i < kLevels; i++)
        text += "OBJECT group\nloc 1 0 0\nkids 1\n";
    text += "OBJECT poly\nname \"leaf\"\nkids 0\n";
    VorlObject *top = read_text(text);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(out_, "");
    int depth = 0;
    VorlObject *o = top;
    for (; o->numchildren; o = child_at(o, 0))
        depth++;
    EXPECT_EQ(depth, kLevels);
    EXPECT_STREQ(o->name, "leaf");
    // Each level's loc is relative to its parent's.
    EXPECT_FLOAT_EQ(o->loc.x, kLevels);
}

// ---- long lines ----

TEST_F(NativeRead, LinesOfAnyLengthAreReadWhole)
{
    VorlObject *top = read_fixture("read_name_300.vorl");
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(strlen(top->name), 300u);
    EXPECT_EQ(std::string(top->name, 10), "0000000000");
    EXPECT_EQ(std::string(top->name + 290), "0000000029");

    std::string name(10000, 'x');
    name[9999] = 'y';
    top = read_text("Vorlb\nOBJECT poly\nname \"" + name + "\"\nurl \"u\"\nkids 0\n");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(std::string(top->name), name);
    EXPECT_STREQ(top->url, "u");
    EXPECT_EQ(out_, "");
}

// ---- status, progress, and truncated files ----

TEST_F(NativeRead, StatusLinesAndProgressBar)
{
    std::string text = "Vorlb\nOBJECT poly\nnumvert 2000\n";
    for (int i = 0; i < 2000; i++)
        text += std::to_string(i) + " 0 0\n";
    text += "kids 0\n";
    std::string path = write(text, "progress.vorl");

    UiSink ui;
    VorlObject *top = read(path);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->numvert, 2000);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"Loading Vorl file...",
                                                       "calculating normals...", "Done."}));
    std::vector<std::string> progress = ui.calls("set_progress_bar");
    ASSERT_GE(progress.size(), 5u);
    int last = 0;
    for (size_t i = 0; i + 1 < progress.size(); i++) {
        int percent = atoi(progress[i].c_str());
        EXPECT_GE(percent, last + 10) << "a tenth or more past the last step";
        EXPECT_LE(percent, 100);
        last = percent;
    }
    EXPECT_EQ(progress.back(), "0");

    ui.clear();
    EXPECT_EQ(read_text("Vorlb\n"), nullptr);
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"Loading Vorl file...", "no objects loaded"}));
}

TEST_F(NativeRead, EveryTruncationOfAFileReadsCleanly)
{
    const std::string whole = "Vorlb\n"
                              "MATERIAL \"m\" rgb 1 0 0  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 1  "
                              "trans 0\n"
                              "OBJECT world\nkids 2\n"
                              "OBJECT light\nloc 1 2 3\nkids 0\n"
                              "OBJECT group\nname \"g \\\"x\\\"\"\nrot 0 1 0  -1 0 0  0 0 1\n"
                              "data 5\nab\r\ncd\nkids 1\n"
                              "OBJECT poly\nloc 0 0 1\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\n"
                              "numsurf 1\nSURF 0x30\nmat 0\nrefs 3\n0 0 0\n1 1 0\n2 0 1\nkids 0\n";
    for (size_t length = 0; length <= whole.size(); length++) {
        SCOPED_TRACE(length);
        int objects_before = live_object_count();
        int lights_before = list_count(lights);
        VorlObject *top = read_text(whole.substr(0, length), "cut.vorl");
        // Nothing outlives a failed read, and what is read is consistent.
        if (!top) {
            EXPECT_EQ(live_object_count(), objects_before);
            EXPECT_EQ(list_count(lights), lights_before);
        } else {
            testing::internal::CaptureStdout();
            EXPECT_EQ(object_validate(top, 0), 0);
            testing::internal::GetCapturedStdout();
        }
    }
    VorlObject *top = read_.back();
    EXPECT_EQ(top->numchildren, 2);
}

// ---- faults that end the read ----

// Every number the format carries, on the line numbered in the comments.
const char kEveryNumber[] = "Vorlb\n"                                            // 1
                            "MATERIAL \"m\" rgb 1 0 0  amb 0.2 0.2 0.2  emis 0 0 0  " // 2
                            "spec 0.2 0.2 0.2  shi 10  trans 0\n"
                            "OBJECT world\n"           // 3
                            "kids 1\n"                 // 4
                            "OBJECT poly\n"            // 5
                            "name \"p\"\n"             // 6
                            "loc 1 2 3\n"              // 7
                            "rot 1 0 0  0 1 0  0 0 1\n" // 8
                            "crease 30\n"              // 9
                            "texrep 2 2\n"             // 10
                            "texoff 0.5 0.5\n"         // 11
                            "numvert 3\n"              // 12
                            "0 0 0\n"                  // 13
                            "1 0 0\n"                  // 14
                            "0 1 0\n"                  // 15
                            "numsurf 1\n"              // 16
                            "SURF 0x30\n"              // 17
                            "mat 0\n"                  // 18
                            "refs 3\n"                 // 19
                            "0 0 0\n"                  // 20
                            "1 1 0\n"                  // 21
                            "2 0 1\n"                  // 22
                            "kids 0\n";                // 23

// kEveryNumber with the first occurrence of from replaced by to, and cut
// where cut begins (when given).
std::string variant(const char *from, const char *to, const char *cut = nullptr)
{
    std::string text = kEveryNumber;
    text.replace(text.find(from), strlen(from), to);
    if (cut)
        text.resize(text.find(cut));
    return text;
}

// A number that is not finite, a count beyond the file, coordinates that
// add up beyond the range of float: the read yields nothing, frees what it
// read and says why in one dialog with the line.
TEST_F(NativeRead, FaultsOfTheFileEndTheReadWithOneDialog)
{
    const char *const kNotFinite = "a number that is not finite (nan, inf or too large)";
    struct Case {
        std::string text;
        int line;
        std::string reason;
    };
    const Case kCases[] = {
        {variant("rgb 1 0 0", "rgb nan 0 0"), 2, kNotFinite},
        {variant("shi 10", "shi inf"), 2, kNotFinite},
        {variant("trans 0\n", "trans 1e39\n"), 2, kNotFinite},
        {variant("loc 1 2 3", "loc 1 -inf 3"), 7, kNotFinite},
        {variant("0 1 0  0 0 1", "0 nan 0  0 0 1"), 8, kNotFinite},
        // Finite, but no rotation: coordinates would grow past what saves.
        {variant("0 1 0  0 0 1", "0 2 0  0 0 1"), 8,
         "rot is not a rotation (its rows are not of unit length at right angles)"},
        {variant("crease 30", "crease NAN"), 9, kNotFinite},
        {variant("texrep 2 2", "texrep 2 infinity"), 10, kNotFinite},
        {variant("texoff 0.5 0.5", "texoff 2e200 0.5"), 11, kNotFinite},
        {variant("1 0 0\n0 1", "1 nan 0\n0 1"), 14, kNotFinite},
        {variant("1 1 0\n", "1 1 inf\n"), 21, kNotFinite},
        {variant("kids 0", "sphere nan\nkids 0"), 23, kNotFinite},
        {variant("kids 0", "cube 1 inf 1\nkids 0"), 23, kNotFinite},
        {variant("kids 0", "ellipse 1 -inf\nkids 0"), 23, kNotFinite},
        {variant("kids 0", "cylinder nan 1 1\nkids 0"), 23, kNotFinite},
        {variant("kids 0", "scale 1 1e39 1\nkids 0"), 23, kNotFinite},
        // Finite numbers that multiply up to an infinity: the object's line.
        {variant("crease 30", "scale 3e38 3e38 3e38"), 5,
         "the object's coordinates are beyond the range of numbers"},
        {variant("numvert 3", "numvert 1000000"), 12,
         "numvert 1000000 is more than the rest of the file holds"},
        {variant("numvert 3", "numvert 3", "1 0 0\n"), 12,
         "numvert 3, but the file ends after 1 vertex lines"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        int objects_before = live_object_count();
        EXPECT_EQ(read_text(c.text), nullptr);
        EXPECT_EQ(live_object_count(), objects_before);
        std::vector<std::string> lines = lines_of(out_);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Load Vorl file:"), 1) << out_;
        EXPECT_TRUE(has_line(out_, "The file '" + dir_.path() + "/model.vorl' could not be loaded:"))
            << out_;
        const std::string expected = "line " + std::to_string(c.line) + ": " + c.reason;
        EXPECT_TRUE(has_line(out_, expected) || out_.find(expected + " ('") != std::string::npos)
            << out_;
    }
    // The untouched text reads.
    ASSERT_NE(read_text(kEveryNumber), nullptr);
    EXPECT_EQ(out_, "");
}

// A surface keeps a 16-bit palette index: a MATERIAL line that would name
// an entry beyond it is refused, not wrapped round to entry 0.
TEST_F(NativeRead, MaterialBeyondTheIndexesSurfacesHoldIsRefused)
{
    while (vorl_get_num_palette() <= kMaxMaterialIndex)
        vorl_palette_append_material(vorl_new_material_rgb(0x123456));
    EXPECT_EQ(read_text(kEveryNumber), nullptr);
    EXPECT_TRUE(has_line(out_, "line 2: palette entry 65536 is beyond the 65536 materials a "
                               "surface can refer to"))
        << out_;
}

// A world of three boxes of two surfaces each, the second with a child.
const char kThreeBoxes[] = "Vorlb\n"
                           "MATERIAL \"red\" rgb 1 0 0  amb 0 0 0  emis 0 0 0  spec 0 0 0  shi 0  trans 0\n"
                           "OBJECT world\nkids 3\n"
                           "OBJECT poly\nname \"a\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 2\n"
                           "SURF 0x0\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
                           "SURF 0x0\nmat 0\nrefs 3\n2 0 0\n1 0 0\n0 0 0\nkids 0\n"
                           "OBJECT poly\nname \"b\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 2\n"
                           "SURF 0x0\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
                           "SURF 0x0\nmat 0\nrefs 3\n2 0 0\n1 0 0\n0 0 0\nkids 1\n"
                           "OBJECT poly\nname \"b1\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 2\n"
                           "SURF 0x0\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
                           "SURF 0x0\nmat 0\nrefs 3\n2 0 0\n1 0 0\n0 0 0\nkids 0\n"
                           "OBJECT poly\nname \"c\"\nnumvert 3\n0 0 0\n1 0 0\n0 1 0\nnumsurf 2\n"
                           "SURF 0x0\nmat 0\nrefs 3\n0 0 0\n1 0 0\n2 0 0\n"
                           "SURF 0x0\nmat 0\nrefs 3\n2 0 0\n1 0 0\n0 0 0\nkids 0\n";

// kThreeBoxes with the occurrence-th (from 1) of from replaced by to.
std::string damaged(const std::string &from, int occurrence, const std::string &to)
{
    return replaced(kThreeBoxes, from, occurrence, to);
}

// A damaged line that the read goes on past still loads what it can, but
// never as if the file were whole: the load's box gets a note of from which
// line on what was left out, so that the user does not save the rest away
// unwarned. What a valid file holds in every place is read, or told.
TEST_F(NativeRead, PartialReadSaysWhatWasLeftOut)
{
    const std::string kWord = "1 word that could not be read (0 or the default taken in place)";
    struct Case {
        std::string text;
        // The notes before the warning: each kind of loss from the line of
        // its first case, the words taken in place last.
        std::vector<std::string> notes;
    };
    auto from = [](int line, const std::string &what) {
        const bool one = what.rfind("1 ", 0) == 0 || what.rfind("the end of 1 ", 0) == 0;
        return "Left out: " + what + (one ? ", at line " : ", the first at line ") +
               std::to_string(line);
    };
    const Case kCases[] = {
        // A surface's material line garbled: the surface keeps no material.
        {damaged("mat 0", 3, "ma5 0"), {from(33, "1 line that could not be understood")}},
        {damaged("mat 0", 1, "mat one"), {from(13, "1 line that could not be understood")}},
        // b's last refs line missing: its corners are read as unknown lines
        // and its kids line ends the surface, and b, with its child.
        {damaged("refs 3\n2 0 0", 2, "2 0 0"),
         {from(43, "1 surface"), from(40, "3 lines that could not be understood")}},
        // A kids count far beyond the children that follow.
        {damaged("kids 3", 1, "kids 2147483647"),
         {from(84, "2147483644 objects announced by a kids line, not found")}},
        // b's children become the world's, and the world's last is not read.
        {damaged("kids 1", 1, "kids one"),
         {from(65, "20 lines after the end of the top object, not read"), from(44, kWord)}},
        // b1's kids line missing: c's OBJECT line replaces b1, c becomes
        // b's child, and the world misses its third.
        {damaged("kids 0\nOBJECT poly\nname \"c\"", 1, "OBJECT poly\nname \"c\""),
         {from(64, "1 object"), from(83, "1 object announced by a kids line, not found"),
          from(64, "2 surfaces")}},
        // Numbers that cannot be read, or are missing, stand as 0.
        {damaged("1 0 0\n0 1 0", 1, "1 x -1\n0 1 0"), {from(9, kWord)}},
        {damaged("0 1 0\n", 1, "0 1\n"), {from(10, "1 number missing from their lines")}},
        {damaged("2 0 0\nSURF", 1, "2 a 0\nSURF"), {from(17, kWord)}},
        {damaged("SURF 0x0", 2, "SURF 0x3Z"), {from(18, "1 line that could not be understood")}},
        // An object of an unknown type is an ordinary one.
        {damaged("OBJECT poly\nname \"b\"", 1, "OBJECT gruop\nname \"b\""), {from(25, kWord)}},
        // Counts above the lines that follow: the keyword line after the
        // last vertex or corner is read as what it is.
        {damaged("numvert 3", 1, "numvert 5"),
         {from(11, "2 vertices announced by a count, not found")}},
        {damaged("refs 3", 1, "refs 4"), {from(18, "1 corner of a surface")}},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.text);
        ASSERT_NE(read_text(c.text), nullptr) << out_;
        std::string expected;
        for (const std::string &note : c.notes)
            expected += note + "\n";
        EXPECT_EQ(notes_, expected + "Saving over the file would lose what was left out.");
    }
    // The whole file loads without a word.
    ASSERT_NE(read_text(kThreeBoxes), nullptr);
    EXPECT_EQ(out_, "");
    EXPECT_EQ(notes_, "");
}

// A file damaged as disks and editors damage files, in every place: each
// copy is refused with one dialog, or read with a note, or read to what
// the whole file gives. Nothing is changed in silence.
TEST_F(NativeRead, EveryDamagedCopyIsRefusedToldOrReadWhole)
{
    for (const char *whole : {kThreeBoxes, kEveryNumber}) {
        VorlObject *valid = read_text(whole);
        ASSERT_NE(valid, nullptr);
        ASSERT_EQ(notes_, "");
        const std::string expected = model_digest(valid);
        // Every line but the structure's may be left out of a valid file.
        for (const FileMutation &m : file_mutations(whole, false)) {
            SCOPED_TRACE(m.what);
            VorlObject *top = read_text(m.text);
            if (!top) {
                EXPECT_NE(out_.find("Load Vorl file:\n"), std::string::npos) << out_;
                continue;
            }
            if (notes_.empty()) {
                EXPECT_EQ(model_digest(top), expected) << m.text;
            }
        }
    }
}

} // namespace

// Triangle files: the binary Alias reader, the text reader and the text writer.
#include "file_size_limit.h"
#include "formats/format_table.h"
#include "formats/formats.h"
#include "byte_mutant_judge.h"
#include "mutate_chunks.h"
#include "import_fixture.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "support/finite_scene.h"
#include "text_mutants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A binary Alias triangle file written in the test, big-endian throughout.
class AliasFile {
public:
    AliasFile() { word(123322); }
    void word(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += (char)(value >> shift & 0xff);
    }
    void number(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, sizeof bits);
        word(bits);
    }
    void name(const char *text) { bytes.append(text, strlen(text) + 1); }
    // One triangle: corner k at first + k * (10, 20, 30), colour of the
    // first corner, uv (k, k + 0.5).
    void triangle(point3_t first, const float colour[3])
    {
        for (int k = 0; k < 3; k++) {
            for (int i = 0; i < 3; i++)
                number(-1);
            number(first.x + 10 * k);
            number(first.y + 20 * k);
            number(first.z + 30 * k);
            for (int i = 0; i < 3; i++)
                number(k == 0 ? colour[i] : 7);
            number((float)k);
            number(k + 0.5f);
        }
    }
    // A whole object block of count triangles; its end is noted in
    // block_ends.
    void object(const char *object_name, int count)
    {
        static const float kGrey[3] = {128, 128, 128};
        number(99999.0f);
        name(object_name);
        word((uint32_t)count);
        if (count) {
            name("wood.tex");
                for (int i = 0; i < count; i++) {
                triangle({(float)i, 0, 0}, kGrey);
                    }
        }
        number(-99999.0f);
        name(object_name);
        block_ends.push_back(bytes.size());
    }
    std::string bytes;
    std::vector<size_t> block_ends;
};

struct Read {
    VorlObject *object;
    std::string out; // stdout: message_dialog prints there without an interpreter
};

class TriFiles : public ImportTest {
protected:
    std::string file(const std::string &bytes, const char *name = "model.tri")
    {
        return ImportTest::file(bytes, name);
    }
    Read import(const std::string &path)
    {
        VorlObject *object = import_with(vorl_import_aliastri, path);
        return {object, out_};
    }
    Read import_bytes(const std::string &bytes) { return import(file(bytes)); }
    // The text reader's report goes to stderr.
    Read import_text(const std::string &text, std::string *err)
    {
        testing::internal::CaptureStderr();
        Read read = import_bytes(text);
        *err = testing::internal::GetCapturedStderr();
        return read;
    }
};

void expect_point(const point3_t &p, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

const char *const kFormatErrorStart = "Error whilst loading triangle file.\nformat of triangle";

// ---- text triangles ----

// Every line of a valid text file cut, twice, in another case or with a
// word garbled: refused, told, or read whole.
TEST_F(TriFiles, DamagedTextCopiesAreRefusedToldOrReadWhole)
{
    expect_mutants_refused_told_or_whole(
        "0 0 0 1 0 0 0 1 0\n"
        "1 0 0 1 1 0 0 1 0 0xFF8000\n"
        "\n"
        "-2.5 1e2 3 4 5 6 7 8 9.25 0x00ff00\n",
        [&](const std::string &text) {
            testing::internal::CaptureStderr();
            VorlObject *model = import_with(vorl_import_aliastri, file(text));
            testing::internal::GetCapturedStderr();
            return TextRead{model, notes_};
        },
        true);
}

TEST_F(TriFiles, TextLinesShareCornersAndTakeTheirColour)
{
    std::string err;
    // The example of the format's description, then a triangle sharing two
    // of its corners without a colour, a blank line, and one with a colour
    // in lower case without 0x.
    Read read = import_text("0.0 0.0 0.0  1.0 0.0 0.0  1.0 1.0 0.0  0xffffff\n"
                            "1 0 0  1 1 0  2 2 0\n"
                            "\n"
                            "  \t\r\n"
                            "5 5 5 6 6 6 7 7 7 ff8000\n",
                            &err);
    ASSERT_NE(read.object, nullptr) << err;
    EXPECT_EQ(err, "");
    // Vertices in the order they first appear.
    std::vector<point3_t> vertices = positions_of(read.object);
    ASSERT_EQ(vertices.size(), 7u);
    expect_point(vertices[0], 0, 0, 0);
    expect_point(vertices[3], 2, 2, 0);
    expect_point(vertices[6], 7, 7, 7);
    // Surfaces are prepended: the last line comes first.
    std::vector<Surface *> surfaces = surfaces_of(read.object);
    ASSERT_EQ(surfaces.size(), 3u);
    EXPECT_EQ(index_to_rgb(surfaces[0]->material), 0xFF8000);
    EXPECT_EQ(surfaces[1]->material, 1); // no colour: material 1
    EXPECT_EQ(index_to_rgb(surfaces[2]->material), 0xFFFFFF);
    std::vector<svertex_t *> corners = corners_of(surfaces[1]);
    ASSERT_EQ(corners.size(), 3u);
    EXPECT_EQ(corners[0]->vertex, (Vertex *)read.object->vertexlist->next->data);
    expect_point(corners[2]->vertex->position, 2, 2, 0);
    EXPECT_EQ(corners[2]->u, 0.0f);
}

// A line of nine numbers is one triangle: the next line's first number is
// never taken for its colour.
TEST_F(TriFiles, NineNumbersDoNotSwallowTheNextLine)
{
    std::string err;
    Read read = import_text("0 0 0 1 0 0 0 1 0\n255 0 0 1 0 1 0 1 1 0x123456\n", &err);
    ASSERT_NE(read.object, nullptr) << err;
    std::vector<Surface *> surfaces = surfaces_of(read.object);
    ASSERT_EQ(surfaces.size(), 2u);
    EXPECT_EQ(surfaces[1]->material, 1);
    EXPECT_EQ(index_to_rgb(surfaces[0]->material), 0x123456);
    expect_point(corners_of(surfaces[0])[0]->vertex->position, 255, 0, 0);
}

TEST_F(TriFiles, TextThatIsNoTriangleFileIsRefused)
{
    static const struct {
        const char *name;
        const char *text;
    } kCases[] = {
        {"empty", ""},
        {"blank lines only", "\n\n  \n"},
        {"eight numbers", "0 0 0 1 0 0 1 1\n"},
        {"short line after a good one", "0 0 0 1 0 0 1 1 0\n1 2 3\n0 0 0 1 0 0 1 1 0\n"},
        {"not finite", "0 0 0 1 0 0 1 1 nan\n"},
        {"words", "solid cube\n"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        std::string err;
        Read read = import_text(c.text, &err);
        EXPECT_EQ(read.object, nullptr);
        EXPECT_EQ(err.rfind(kFormatErrorStart, 0), 0u) << err;
    }
    Read missing = import(dir_.path() + "/missing.tri");
    EXPECT_EQ(missing.object, nullptr);
    EXPECT_EQ(missing.out, "failed to read maginc from file " + dir_.path() +
                               "/missing.tri\ncan't open file for reading\n");
}

// ---- binary Alias triangles ----

TEST_F(TriFiles, BinaryTrianglesKeepTheirOwnVerticesWithYAndZSwapped)
{
    AliasFile alias;
    static const float kOrange[3] = {255, 127.9f, 0};
    alias.number(99999.0f);
    alias.name("box");
    alias.word(2);
    alias.name("wood.tex");
    alias.triangle({1, 2, 3}, kOrange);
    alias.triangle({4, 5, 6}, kOrange);
    alias.number(-99999.0f);
    alias.name("box");
    alias.object("empty", 0);

    Read read = import_bytes(alias.bytes);
    ASSERT_NE(read.object, nullptr) << read.out;
    std::vector<point3_t> vertices = positions_of(read.object);
    ASSERT_EQ(vertices.size(), 6u);
    // Each triangle's vertices are appended third, second, first.
    expect_point(vertices[0], 21, 63, 42);
    expect_point(vertices[2], 1, 3, 2);
    expect_point(vertices[5], 4, 6, 5);
    std::vector<Surface *> surfaces = surfaces_of(read.object);
    ASSERT_EQ(surfaces.size(), 2u);
    std::vector<svertex_t *> corners = corners_of(surfaces[1]);
    ASSERT_EQ(corners.size(), 3u);
    // Corners third, second, first, each with its own uv.
    expect_point(corners[0]->vertex->position, 21, 63, 42);
    EXPECT_EQ(corners[0]->u, 2.0f);
    EXPECT_EQ(corners[0]->v, 2.5f);
    EXPECT_EQ(corners[2]->vertex, (Vertex *)read.object->vertexlist->next->next->data);
    EXPECT_EQ(corners[2]->v, 0.5f);
    // The first corner's colour, truncated.
    EXPECT_EQ(index_to_rgb(surfaces[0]->material), 0xFF7F00);
    EXPECT_EQ(surfaces[0]->material, surfaces[1]->material);
}

TEST_F(TriFiles, BinaryFileHoldsAtMost2047Triangles)
{
    static const struct {
        const char *name;
        std::vector<int> counts; // triangles of each object
        bool loads;
    } kCases[] = {
        {"no triangle", {0}, true},
        {"2047 in one object", {2047}, true},
        {"2047 in two objects", {2000, 47}, true},
        {"2048 in one object", {2048}, false},
        {"2048 in two objects", {2000, 48}, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        AliasFile alias;
        int total = 0;
        for (int count : c.counts) {
            alias.object("part", count);
            total += count;
        }
        Read read = import_bytes(alias.bytes);
        if (c.loads) {
            ASSERT_NE(read.object, nullptr) << read.out;
            EXPECT_EQ(read.object->numsurface, total);
            EXPECT_EQ(read.object->numvert, 3 * total);
        } else {
            EXPECT_EQ(read.object, nullptr);
            EXPECT_EQ(read.out, "Error: too many triangles; increase MAXTRIANGLES\n\n");
        }
    }
}

// A file cut anywhere inside an object is refused with one message; cut
// between objects it is a shorter, sound file.
TEST_F(TriFiles, BinaryFileCutAnywhereIsRefusedOrWhole)
{
    AliasFile alias;
    alias.object("first", 2);
    alias.object("second", 1);
    const std::string path = dir_.path() + "/cut.tri";
    for (size_t length = 0; length < alias.bytes.size(); length++) {
        SCOPED_TRACE(length);
        write_file(path, alias.bytes.substr(0, length));
        testing::internal::CaptureStderr();
        Read read = import(path);
        const std::string err = testing::internal::GetCapturedStderr();
        const bool between_objects =
            length == 4 || std::count(alias.block_ends.begin(), alias.block_ends.end(), length);
        if (between_objects) {
            ASSERT_NE(read.object, nullptr) << read.out;
            EXPECT_EQ(read.object->numsurface, length == 4 ? 0 : 2);
        } else if (length < 4) {
            // Too short for the magic number: read as text, which it is not.
            EXPECT_EQ(read.object, nullptr);
            EXPECT_EQ(err.rfind(kFormatErrorStart, 0), 0u);
        } else {
            EXPECT_EQ(read.object, nullptr);
            EXPECT_EQ(read.out.rfind("The Alias triangle file '" + path + "' is damaged: ", 0),
                      0u)
                << read.out;
            EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 1);
        }
    }
}

// Bytes flipped, inserted, deleted, the header moved and the file cut
// anywhere: refused with a reason, told, or read whole; cut between two
// objects, it is a valid file of the objects before.
TEST_F(TriFiles, BinaryByteMutantsAreRefusedToldOrReadWhole)
{
    AliasFile alias;
    alias.object("first", 2);
    alias.object("second", 1);
    Read whole = import_bytes(alias.bytes);
    ASSERT_NE(whole.object, nullptr) << whole.out;
    ASSERT_EQ(notes_, "");
    expect_byte_mutants_judged(
        "binary triangle file", binary_byte_mutants(alias.bytes), built_digest(whole.object), true,
        [&](const std::string &bytes) {
            testing::internal::CaptureStderr();
            Read read = import_bytes(bytes);
            testing::internal::GetCapturedStderr();
            return MutantRead{read.object == nullptr, notes_,
                              read.object ? built_digest(read.object) : ""};
        },
        [&](const ByteMutant &mutant) {
            return !mutant.cut || mutant.text.size() == 4 ||
                   std::count(alias.block_ends.begin(), alias.block_ends.end(),
                              mutant.text.size());
        });
}

TEST_F(TriFiles, BinaryFileWithForeignWordsIsRefused)
{
    static const float kWhite[3] = {255, 255, 255};
    AliasFile negative;
    negative.number(99999.0f);
    negative.name("bad");
    negative.word(0xFFFFFFFF);
    // Records with no start marker before them: the word that stands where
    // a marker belongs could as well be a record's first float.
    AliasFile headless;
    headless.object("first", 1);
    headless.triangle({0, 0, 0}, kWhite);
    AliasFile unclosed;
    unclosed.object("first", 1);
    unclosed.bytes.resize(unclosed.bytes.size() - 10);
    unclosed.number(99999.0f);
    unclosed.name("x");
    AliasFile huge;
    huge.number(99999.0f);
    huge.name("far");
    huge.word(1);
    huge.name("");
    huge.triangle({std::numeric_limits<float>::infinity(), 0, 0}, kWhite);
    huge.number(-99999.0f);
    huge.name("far");

    static const struct {
        const char *name;
        const AliasFile &file;
        const char *reason;
    } kCases[] = {
        {"negative count", negative, "an object has a negative triangle count"},
        {"records without a block", headless, "an object does not begin with its start marker"},
        {"block without its end", unclosed, "an object does not close with its end marker"},
        {"infinite position", huge, "a position lies beyond the range of numbers"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = file(c.file.bytes);
        Read read = import(path);
        EXPECT_EQ(read.object, nullptr);
        EXPECT_EQ(read.out, "The Alias triangle file '" + path + "' is damaged: " + c.reason +
                                ".\n");
    }
}

// Texture coordinates that are not finite read as 0: the scene would keep
// them, and the native file saved from it would not read back.
TEST_F(TriFiles, BinaryTextureCoordinatesThatAreNotFiniteReadAsZero)
{
    static const float kWhite[3] = {255, 255, 255};
    AliasFile alias;
    alias.number(99999.0f);
    alias.name("odd");
    alias.word(1);
    alias.name("");
    const size_t record = alias.bytes.size();
    alias.triangle({0, 0, 0}, kWhite);
    alias.number(-99999.0f);
    alias.name("odd");
    // Corner k's u and v are the record's floats 11 k + 9 and 11 k + 10.
    auto set = [&](int k, int which, float value) {
        uint32_t bits;
        memcpy(&bits, &value, sizeof bits);
        const size_t at = record + 4 * (11 * k + 9 + which);
        for (int i = 0; i < 4; i++)
            alias.bytes[at + i] = (char)(bits >> (24 - 8 * i) & 0xff);
    };
    set(0, 0, std::numeric_limits<float>::quiet_NaN());
    set(1, 1, std::numeric_limits<float>::infinity());
    set(2, 0, -std::numeric_limits<float>::infinity());
    Read read = import_bytes(alias.bytes);
    ASSERT_NE(read.object, nullptr) << read.out;
    EXPECT_EQ(non_finite_number(read.object), "");
    // Corners third, second, first: (0, 2.5), (1, 0), (0, 0.5).
    const std::vector<svertex_t *> corners = corners_of(surfaces_of(read.object)[0]);
    const float want[3][2] = {{0, 2.5f}, {1, 0}, {0, 0.5f}};
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(corners[k]->u, want[k][0]) << k;
        EXPECT_EQ(corners[k]->v, want[k][1]) << k;
    }    // Read as 0, and told.
    EXPECT_NE(read.out.find("Alias triangle file: 3 texture coordinates that are not finite read "
                            "as 0"),
              std::string::npos)
        << read.out;
}

// ---- writing ----

TEST_F(TriFiles, WriterTriangulatesPolygonsAndSkipsLines)
{
    VorlObject *parent = fixture::add_to_world(fixture::triangle("tri", {1, 2, 3}));
    Surface *triangle = (Surface *)parent->surfacelist->data;
    surface_set_col(triangle, material_of(1, 0.5f, 0));
    VorlObject *square = fixture::add(parent, fixture::grid("square", 1, 1, {0.5f, 0, 0}));
    // A two-corner line.
    Surface *line = new_surface();
    surface_add_vertex(line, (Vertex *)square->vertexlist->data, 0, 0);
    surface_add_vertex(line, (Vertex *)square->vertexlist->next->data, 0, 0);
    object_add_surface(square, line);

    const std::string path = dir_.path() + "/out.tri";
    testing::internal::CaptureStdout();
    EXPECT_EQ(write_tri(const_cast<char *>(path.c_str()), world), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "poly with 4 vertices triangulated\nignoring surface with 2 vertices\n"
                   "written file " +
                       path + "\n");
    const std::vector<std::string> lines = lines_of(read_file(path));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1 2 3  2 2 3  1 3 3  0xFF7F00");
    // The square's two triangles over its corners, as stored, in its colour.
    const unsigned grid_rgb = (unsigned)index_to_rgb(((Surface *)square->surfacelist->data)->material);
    for (int i = 1; i < 3; i++) {
        float p[9];
        unsigned rgb = 0;
        ASSERT_EQ(sscanf(lines[i].c_str(), "%f %f %f %f %f %f %f %f %f %x", &p[0], &p[1], &p[2],
                         &p[3], &p[4], &p[5], &p[6], &p[7], &p[8], &rgb),
                  10)
            << lines[i];
        EXPECT_EQ(rgb, grid_rgb);
        for (int k = 0; k < 3; k++) {
            EXPECT_TRUE(p[3 * k] == 0.5f || p[3 * k] == 1.5f);
            EXPECT_TRUE(p[3 * k + 1] == 0 || p[3 * k + 1] == 1);
            EXPECT_EQ(p[3 * k + 2], 0);
        }
    }
}

// Scene -> file -> scene gives the same triangles, corners shared.
TEST_F(TriFiles, WrittenFileReadsBackAsTheSameTriangles)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("cube", {-1, 0.25f, 2}, 1.5f));
    Surface *top = (Surface *)cube->surfacelist->next->data;
    surface_set_col(top, material_of(0, 1, 0));
    const std::string path = dir_.path() + "/cube.tri";
    testing::internal::CaptureStdout();
    ASSERT_EQ(write_tri(const_cast<char *>(path.c_str()), world), 1);
    testing::internal::GetCapturedStdout();

    Read read = import(path);
    ASSERT_NE(read.object, nullptr) << read.out;
    EXPECT_EQ(notes_, "") << "the program's own file reads without a box";
    EXPECT_EQ(read.object->numvert, 8);
    EXPECT_EQ(read.object->numsurface, 12);
    // Every triangle lies in one face of the cube, facing the same way and
    // in its colour.
    for (Surface *triangle : surfaces_of(read.object)) {
        bool matched = false;
        for (Surface *face : surfaces_of(cube)) {
            const point3_t &n = face->normal, &m = triangle->normal;
            if (n.x * m.x + n.y * m.y + n.z * m.z > 0.999f) {
                matched = true;
                EXPECT_EQ(index_to_rgb(triangle->material), index_to_rgb(face->material));
            }
        }
        EXPECT_TRUE(matched);
    }
    std::vector<std::array<float, 3>> written, original;
    for (const point3_t &p : positions_of(read.object))
        written.push_back({p.x, p.y, p.z});
    for (const point3_t &p : positions_of(cube))
        original.push_back({p.x, p.y, p.z});
    std::sort(written.begin(), written.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(written, original);
}

// A save that fails returns 0 with its message; a file that was there is
// kept as it was.
TEST_F(TriFiles, FailedWriteKeepsTheOldFile)
{
    fixture::build_scene("two_cubes");
    const std::string old_path = file("old contents\n", "old.tri");
    for (const FailingSave &c : failing_saves(dir_.path(), old_path, ".tri")) {
        SCOPED_TRACE(c.name);
        const std::string message =
            c.created ? "File error: can't write file '" + c.path + "'\n\n"
                      : "File error: can't open file '" + c.path + "' writing\n\n";
        std::string out;
        EXPECT_EQ(export_captured(write_tri, c.path, c.limit, world, &out), 0);
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), message.size())), message);
        EXPECT_EQ(out.find("written file"), std::string::npos);
    }
    EXPECT_EQ(read_file(old_path), "old contents\n");
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>{"old.tri"});
}

// Loading through the registry, as load_file, the command line and the
// File menu do, adds the object; the exporter is reached by its name.
TEST_F(TriFiles, RegistryLoadsAndSavesTriangleFiles)
{
    vorl_register_internal_file_importers();
    vorl_register_internal_file_exporters();
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/scene.tri";
    testing::internal::CaptureStdout();
    EXPECT_EQ(vorl_exporter_write_file("TRI", path.c_str()), 1);
    EXPECT_EQ(vorl_world_import_file(path.c_str()), 1);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(vorl_object_get_num_children(world), 2);
    VorlObject *loaded = (VorlObject *)world->childrenlist->next->data;
    EXPECT_EQ(loaded->numsurface, 12);
}

} // namespace

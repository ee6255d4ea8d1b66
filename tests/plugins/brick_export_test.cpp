// brick_export_test.cpp: the brickport exporter: number formatting, the
// header, triangle and segment lines, the object order and safe writing.
#include "support/files.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "support/fixtures.h"

#include "brick_colours.h"
#include "brick_export.h"
#include "brickport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <string>
#include <vector>

namespace {

using brickport::brickport_export;
using brickport::brickport_read;
using brickport::brk_color;
using brickport::ftoa;

// Six digits where they read back as the same float, as the files have
// always held them; the fewest that do where six do not.
TEST(BrickFtoa, DigitsThatReadBack)
{
    struct Case {
        float x;
        const char *text;
    };
    static const Case kCases[] = {
        {123.456f, "123.456"},
        {25.0f, "25.0"},
        {-25.0f, "-25.0"},
        {0.5f, "0.5"},
        {0.001234f, "0.001234"},
        {0.000001f, "0.000001"},
        {-0.001234f, "-0.001234"},
        {1234570.0f, "1234570.0"},
        {0.0f, "0.0"},
        {-0.0f, "0.0"},
        {0.000123456f, "0.000123456"}, // six digits after the point were too few
        {1234567.0f, "1234567.0"},
        {12345678.0f, "12345678.0"},
        {-1234567.0f, "-1234567.0"},
        {99999.95f, "99999.95"},
        {999999.5f, "999999.5"},
        {3.14159265f, "3.1415927"},
        {30864.195f, "30864.195"}, // 1234.5678 times the file's 25 units
        {1e-7f, "0.0000001"},
        {-1e-7f, "-0.0000001"},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(ftoa(c.x), c.text) << c.x;
}

VorlObject *polygon_object(const char *name, const std::vector<point3_t> &points, int material)
{
    std::vector<int> corners;
    for (int i = 0; i < static_cast<int>(points.size()); i++)
        corners.push_back(i);
    VorlObject *object = fixture::mesh(name, points, {corners});
    for (listitem *link = vorl_object_get_surfacelist(object); link; link = link->next)
        surface_set_col(static_cast<Surface *>(link->data), material);
    return object;
}

// An object of one line surface of the type over the points, in order.
VorlObject *line_object(const char *name, const std::vector<point3_t> &points, int type,
                        int material)
{
    VorlObject *object = polygon_object(name, points, material);
    surface_set_type(static_cast<Surface *>(vorl_object_get_surfacelist(object)->data), type);
    return object;
}

class BrickExport : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
        path_ = dir_.path() + "/model.brk";
    }

    // The file's lines after the header; the final "0" is checked and dropped.
    std::vector<std::string> body()
    {
        std::vector<std::string> lines = lines_of(read_file(path_));
        EXPECT_GE(lines.size(), 10u);
        if (lines.size() < 10)
            return {};
        EXPECT_EQ(lines.back(), "0");
        return std::vector<std::string>(lines.begin() + 9, lines.end() - 1);
    }

    int export_world() { return brickport_export(&path_[0], vorl_get_world()); }

    TempDir dir_{"brick_export"};
    std::string path_;
};

TEST_F(BrickExport, HeaderAndEnd)
{
    ASSERT_EQ(export_world(), 1);
    std::string expected = std::string("0 model\n"
                                       "0 model.brk\n"
                                       "0 Author: Vorl\n"
                                       "0 Unofficial Model\n"
                                       "\n"
                                       "0 // Created by ") +
                           get_version_string() +
                           " ( https://vorl.example.org )\n"
                           "0 // Export Plugin : 'brickport.p' v1.1 by the Vorl developers\n"
                           "\n"
                           "\n"
                           "0\n";
    EXPECT_EQ(read_file(path_), expected);
}

TEST_F(BrickExport, TrianglesAndSegments)
{
    int red = brk_color(4, false);
    const std::vector<point3_t> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 2, 0}, {-1, 1, 0}};
    struct Case {
        const char *what;
        VorlObject *object;
        std::vector<std::string> lines; // "3"/"2" and the code of each line
        const char *first;              // the whole first line, when given
    };
    std::vector<Case> cases = {
        {"a triangle, in file units", polygon_object("t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0.5f}}, red),
         {"3 4"}, "3 4 0.0 0.0 0.0 25.0 0.0 0.0 0.0 -25.0 -12.5"},
        {"five corners: three triangles", polygon_object("p", pentagon, red),
         {"3 4", "3 4", "3 4"}, nullptr},
        {"a material past the palette: code 0",
         polygon_object("x", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 60000), {"3 0"}, nullptr},
        {"a line of two corners", line_object("l", {{0, 0, 0}, {1, 2, 3}}, SURFACE_LINE, red),
         {"2 4"}, "2 4 0.0 0.0 0.0 25.0 -50.0 -75.0"},
        {"a closed line of three corners: three segments",
         line_object("c", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, SURFACE_CLOSEDLINE, red),
         {"2 4", "2 4", "2 4"}, nullptr},
        {"a closed line of two corners: there and back",
         line_object("b", {{0, 0, 0}, {1, 0, 0}}, SURFACE_CLOSEDLINE, red), {"2 4", "2 4"},
         "2 4 0.0 0.0 0.0 25.0 0.0 0.0"},
        {"a closed line of one corner: nothing",
         line_object("o", {{1, 1, 1}}, SURFACE_CLOSEDLINE, red), {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fixture::reset_scene();
        fixture::add_to_world(c.object);
        ASSERT_EQ(export_world(), 1);
        std::vector<std::string> lines = body();
        std::vector<std::string> kinds;
        for (const std::string &line : lines)
            kinds.push_back(line.substr(0, line.find(' ', 2)));
        EXPECT_EQ(kinds, c.lines);
        if (c.first && !lines.empty()) {
            EXPECT_EQ(lines[0], c.first);
        }
    }
    // The closing segment of a closed line runs from the last corner to the first.
    fixture::reset_scene();
    fixture::add_to_world(
        line_object("c", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, SURFACE_CLOSEDLINE, red));
    ASSERT_EQ(export_world(), 1);
    EXPECT_EQ(body(), std::vector<std::string>({"2 4 0.0 0.0 0.0 25.0 0.0 0.0",
                                                "2 4 25.0 0.0 0.0 0.0 -25.0 0.0",
                                                "2 4 0.0 -25.0 0.0 0.0 0.0 0.0"}));
}

// Objects are written depth first in child order; a group has no lines of
// its own but its children are written.
TEST_F(BrickExport, ObjectOrder)
{
    auto triangle_at = [](const char *name, float x) {
        return polygon_object(name, {{x, 0, 0}, {x, 1, 0}, {x, 0, 1}}, 0);
    };
    fixture::add_to_world(triangle_at("a", 1));
    VorlObject *group = fixture::add_to_world(fixture::group("g"));
    fixture::add(group, triangle_at("b", 2));
    VorlObject *inner = fixture::add(group, fixture::group("h"));
    fixture::add(inner, triangle_at("c", 3));
    fixture::add(group, triangle_at("d", 4));
    fixture::add_to_world(triangle_at("e", 5));
    ASSERT_EQ(export_world(), 1);
    // The first corner's x: the word after the code.
    std::vector<std::string> xs;
    for (const std::string &line : body()) {
        size_t code_end = line.find(' ', 2);
        xs.push_back(line.substr(code_end + 1, line.find(' ', code_end + 1) - code_end - 1));
    }
    EXPECT_EQ(xs, std::vector<std::string>({"25.0", "50.0", "75.0", "100.0", "125.0"}));
}

// Each palette material is written as its nearest code (transparent ones
// among the transparent codes).
TEST_F(BrickExport, MaterialCodes)
{
    const brickport::brick_color_t &trans_red = brickport::brickport_color[36];
    material_template_t wanted = {
        {trans_red.red_fraction, trans_red.green_fraction, trans_red.blue_fraction},
        {0.2f, 0.2f, 0.2f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}, 10.0f, 0.5f};
    int glass = vorl_palette_append_material(vorl_new_material_from_template(&wanted));
    wanted.transparency = 0.0f;
    int solid = vorl_palette_append_material(vorl_new_material_from_template(&wanted));
    fixture::add_to_world(polygon_object("g", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, glass));
    fixture::add_to_world(polygon_object("s", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, solid));
    ASSERT_EQ(export_world(), 1);
    std::vector<std::string> lines = body();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 5), "3 36 ");
    EXPECT_EQ(lines[1].substr(0, 6), "3 323 ");
}

std::string exported_with_message(const std::string &path, int *result)
{
    std::string writable = path;
    testing::internal::CaptureStdout();
    *result = brickport_export(&writable[0], vorl_get_world());
    return testing::internal::GetCapturedStdout();
}

// A 1 mm cube far from the origin comes back from the importer at its size:
// with six digits both its sides were 30864.2 in the file's units.
TEST_F(BrickExport, SmallCubeFarAwayReadsBackAtItsSize)
{
    VorlObject *cube = fixture::add_to_world(fixture::cube("speck", {1234.5678f, 2, 3}, 0.001f));
    float low = INFINITY, high = -INFINITY;
    for (listitem *link = cube->vertexlist; link; link = link->next) {
        low = std::min(low, ((Vertex *)link->data)->position.x);
        high = std::max(high, ((Vertex *)link->data)->position.x);
    }
    ASSERT_EQ(export_world(), 1);
    testing::internal::CaptureStdout();
    VorlObject *read = brickport_read(path_.c_str());
    testing::internal::GetCapturedStdout();
    ASSERT_NE(read, nullptr);
    float read_low = INFINITY, read_high = -INFINITY;
    std::vector<VorlObject *> pending = {read};
    while (!pending.empty()) {
        VorlObject *object = pending.back();
        pending.pop_back();
        for (listitem *link = object->vertexlist; link; link = link->next) {
            read_low = std::min(read_low, ((Vertex *)link->data)->position.x);
            read_high = std::max(read_high, ((Vertex *)link->data)->position.x);
        }
        for (listitem *link = object->childrenlist; link; link = link->next)
            pending.push_back((VorlObject *)link->data);
    }
    // The file's units are divided by 25 on the way in: a unit of the last
    // place (1.2e-4 here) either way.
    EXPECT_NEAR(read_low, low, 2e-4f);
    EXPECT_NEAR(read_high, high, 2e-4f);
    EXPECT_NEAR(read_high - read_low, high - low, 2.5e-4f);
    object_free(read);
}

TEST_F(BrickExport, RefusedTargets)
{
    int result = -1;
    EXPECT_EQ(exported_with_message("", &result), "");
    EXPECT_EQ(result, 0);
    EXPECT_EQ(brickport_export(nullptr, vorl_get_world()), 0);

    for (const std::string &path : {dir_.path() + "/missing/model.brk", dir_.path()}) {
        SCOPED_TRACE(path);
        std::string printed = exported_with_message(path, &result);
        EXPECT_EQ(result, 0);
        EXPECT_NE(printed.find("Can't open file '" + path + "' for writing"), std::string::npos)
            << printed;
    }
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>());
}

// A write that fails part-way (the file size limit stands in for a full
// disk) keeps the old file and leaves no temporary file behind.
TEST_F(BrickExport, FailedWriteKeepsOldFile)
{
    ASSERT_TRUE(write_file(path_, "old model\n"));
    fixture::add_to_world(fixture::grid("big", 40, 40));
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 4096;
    auto old_handler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int result = -1;
    std::string printed = exported_with_message(path_, &result);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 0);
    EXPECT_NE(printed.find("Can't write file '" + path_ + "'"), std::string::npos) << printed;
    EXPECT_EQ(read_file(path_), "old model\n");
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>({"model.brk"}));

    // Without the limit the same export replaces the file.
    EXPECT_EQ(export_world(), 1);
    EXPECT_EQ(body().size(), 40u * 40u * 2u);
}

// A symbolic link keeps pointing at the file, which keeps its mode.
TEST_F(BrickExport, ReplacesLinkedFileKeepingMode)
{
    std::string real = dir_.path() + "/real.brk";
    ASSERT_TRUE(write_file(real, "old\n"));
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.brk", path_.c_str()), 0);
    ASSERT_EQ(export_world(), 1);

    struct stat status;
    ASSERT_EQ(lstat(path_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // The header names the path given, not the link's file.
    EXPECT_EQ(lines_of(read_file(real)).at(0), "0 model");
    EXPECT_EQ(directory_entries(dir_.path()), std::vector<std::string>({"model.brk", "real.brk"}));
}

} // namespace

// far_cube_export_test.cpp: a small cube far from the origin through every text exporter that
// writes coordinates: read back by our readers or Coin, or its numbers read from the text.
#include "import_fixture.h"
#include "formats/vrml1_build.h"
#include "model/world.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A 4 mm cube at x 1234.5678: with six digits both its sides were written
// as 1234.57 and it came back flat.
const point3_t kCorner = {1234.5678f, -98765.43f, 0.1234567f};
const float kSize = 0.004f;

struct Extent {
    float low = INFINITY, high = -INFINITY;
    void take(float x)
    {
        low = std::min(low, x);
        high = std::max(high, x);
    }
};

// The x extent of every vertex of the object and its descendants.
void take_tree(VorlObject *object, Extent *extent)
{
    for (const point3_t &p : positions_of(object))
        extent->take(p.x);
    for (listitem *link = object->childrenlist; link; link = link->next)
        take_tree((VorlObject *)link->data, extent);
}

// Every number in the text, read as the formats' readers read them.
std::vector<float> numbers_in(const std::string &text)
{
    std::vector<float> numbers;
    const char *p = text.c_str();
    while (*p) {
        if (!strchr("0123456789-.", *p)) {
            p++;
            continue;
        }
        char *end;
        const float value = strtof(p, &end);
        if (end == p) {
            p++;
            continue;
        }
        numbers.push_back(value);
        p = end;
    }
    return numbers;
}

class FarCubeExport : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        VorlObject *cube = fixture::add_to_world(fixture::cube("speck", kCorner, kSize));
        for (const point3_t &p : positions_of(cube))
            written_.take(p.x);
        ASSERT_GT(written_.high - written_.low, kSize * 0.99f);
    }

    // Writes the world through the writer into a directory of its own.
    // Results: the files written, their texts joined.
    std::string exported(int (*writer)(char *, VorlObject *), const char *name)
    {
        const std::string folder = dir_.path() + "/" + name;
        std::filesystem::create_directory(folder);
        std::string path = folder + "/speck";
        testing::internal::CaptureStdout();
        const int written = writer(&path[0], world);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(written, 1);
        std::string text;
        for (const auto &entry : std::filesystem::directory_iterator(folder))
            text += read_file(entry.path().string());
        path_ = path;
        return text;
    }

    Extent written_;
    std::string path_;
};

// The exporters we have a reader for: the cube comes back at its size.
TEST_F(FarCubeExport, ReadBackAtItsSize)
{
    const struct {
        const char *name;
        int (*writer)(char *, VorlObject *);
        VorlObject *(*reader)(char *);
    } kCases[] = {
        {"VRML 1", write_vrml1, vorl_import_vrml},
        {"Inventor", write_inventor, vorl_import_vrml},
        {"triangles", write_tri, vorl_import_tri},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        exported(c.writer, c.name);
        VorlObject *read = import_with(c.reader, path_);
        ASSERT_NE(read, nullptr) << out_;
        Extent extent;
        take_tree(read, &extent);
        EXPECT_EQ(extent.low, written_.low);
        EXPECT_EQ(extent.high, written_.high);
    }
}

// Coin, an independent reader of VRML 97, reads the cube at its size.
TEST_F(FarCubeExport, Vrml2ReadByCoinAtItsSize)
{
#ifndef VORL_VRML97_PEER
    GTEST_SKIP() << "Coin (libcoin-dev) is not installed";
#else
    exported(write_vrml2, "VRML 2");
    FILE *peer = popen((std::string(VORL_VRML97_PEER) + " --x-range '" + path_ + "' 2>&1").c_str(),
                       "r");
    ASSERT_NE(peer, nullptr);
    const std::string said = stream_text(peer);
    EXPECT_EQ(pclose(peer), 0) << said;
    int count = 0;
    Extent extent;
    ASSERT_EQ(sscanf(said.c_str(), "%d %f %f", &count, &extent.low, &extent.high), 3) << said;
    EXPECT_EQ(count, 8);
    EXPECT_EQ(extent.low, written_.low);
    EXPECT_EQ(extent.high, written_.high);
#endif
}

// The exporters to formats we have no reader of: the cube's two x values
// stand in the text as numbers that read back as themselves (RenderMan
// writes x mirrored).
TEST_F(FarCubeExport, OtherTextFormatsHoldTheExactCoordinates)
{
    const struct {
        const char *name;
        int (*writer)(char *, VorlObject *);
    } kCases[] = {
        {"Dive", write_dive}, {"DVS", write_dvs},        {"Massive", write_massive},
        {"POV", write_POV},   {"RIB", write_renderman}, {"STL", write_stl},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> numbers = numbers_in(exported(c.writer, c.name));
        for (float x : {written_.low, written_.high})
            EXPECT_TRUE(std::find(numbers.begin(), numbers.end(), x) != numbers.end() ||
                        std::find(numbers.begin(), numbers.end(), -x) != numbers.end())
                << x;
    }
}

} // namespace

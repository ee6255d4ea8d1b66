// DXF drawings: the colour table, each entity kind on a small drawing, blocks
// and their inserts, real files from other programs, and damaged or
// hostile files.
#include "formats/format_table.h"
#include "formats/formats.h"
#include "import_fixture.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/world.h"
#include "mutate_text.h"
#include "shell/file_registry.h"
#include "support/lowered_made_bounds.h"
#include "support/memory_room_for_test.h"
#include "support/solid_checks.h"
#include "support/time_scale.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

const std::string kDxfDir = std::string(VORL_FIXTURES_DIR) + "/formats/dxf/";

// A drawing from lines "code value": each becomes the code line and the
// value line (the value is the rest of the line, blanks included). "0 EOF"
// is added unless the text says otherwise.
std::string dxf(const std::string &pairs, bool end = true)
{
    std::istringstream in(pairs);
    std::string out, line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        const size_t blank = line.find(' ', start);
        out += line.substr(start, blank - start) + "\n";
        out += (blank == std::string::npos ? "" : line.substr(blank + 1)) + "\n";
    }
    return end ? out + "0\nEOF\n" : out;
}

std::string crlf(const std::string &text)
{
    std::string out;
    for (char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::vector<VorlObject *> children_of(VorlObject *object)
{
    std::vector<VorlObject *> children;
    for (listitem *link = object->childrenlist; link; link = link->next)
        children.push_back((VorlObject *)link->data);
    return children;
}

std::vector<point3_t> corner_positions(Surface *surface)
{
    std::vector<point3_t> positions;
    for (svertex_t *corner : corners_of(surface))
        positions.push_back(corner->vertex->position);
    return positions;
}

long colour_of(Surface *surface)
{
    return index_to_rgb(surface->material);
}

#define EXPECT_POINT(p, X, Y, Z)                                                                   \
    do {                                                                                           \
        const point3_t q_ = (p);                                                                   \
        EXPECT_NEAR(q_.x, X, 1e-4);                                                                \
        EXPECT_NEAR(q_.y, Y, 1e-4);                                                                \
        EXPECT_NEAR(q_.z, Z, 1e-4);                                                                \
    } while (0)

class DxfImport : public ImportTest {
protected:
    // The drawing read; NULL when refused.
    VorlObject *read(const std::string &text)
    {
        return import_with(vorl_import_dxf, file(text, "drawing.dxf"));
    }
    // The only child of the drawing read: its main object.
    VorlObject *main_of(const std::string &text)
    {
        VorlObject *drawing = read(text);
        if (!drawing || drawing->numchildren != 1) {
            ADD_FAILURE() << "expected one object, got " << (drawing ? drawing->numchildren : -1)
                          << "\n" << out_;
            return nullptr;
        }
        return children_of(drawing)[0];
    }
};

TEST(DxfColours, EntriesFollowTheTableRule)
{
    struct Entry {
        int number;
        float r, g, b;
    };
    const Entry entries[] = {
        {0, 0, 0, 0},           {1, 1, 0, 0},          {2, 1, 1, 0},
        {3, 0, 1, 0},           {4, 0, 1, 1},          {5, 0, 0, 1},
        {6, 1, 0, 1},           {7, 1, 1, 1},          {8, 0.5f, 0.5f, 0.5f},
        {9, 0.75f, 0.75f, 0.75f}, {10, 1, 0, 0},       {11, 1, 0.5f, 0.5f},
        {12, 0.65f, 0, 0},      {20, 1, 0.25f, 0},     {23, 0.65f, 0.4063f, 0.325f},
        {250, 0.33f, 0.33f, 0.33f}, {251, 0.464f, 0.464f, 0.464f},
        {252, 0.598f, 0.598f, 0.598f}, {253, 0.732f, 0.732f, 0.732f},
        {254, 0.866f, 0.866f, 0.866f}, {255, 1, 1, 1},
        // Numbers without an entry: white.
        {256, 1, 1, 1},         {-1, 1, 1, 1},
    };
    for (const Entry &entry : entries) {
        SCOPED_TRACE(entry.number);
        float rgb[3];
        dxf_colour(entry.number, rgb);
        EXPECT_FLOAT_EQ(rgb[0], entry.r);
        EXPECT_FLOAT_EQ(rgb[1], entry.g);
        EXPECT_FLOAT_EQ(rgb[2], entry.b);
    }
    // Packed by truncating each component times 255.
    EXPECT_EQ(dxf_colour_rgb(1), 0xFF0000);
    EXPECT_EQ(dxf_colour_rgb(8), 0x7F7F7F);
    EXPECT_EQ(dxf_colour_rgb(23), (165L << 16) | (103L << 8) | 82L);
    // Blue is the largest component of 170 to 179 (hue 240).
    float blue[3];
    dxf_colour(170, blue);
    EXPECT_FLOAT_EQ(blue[2], 1);
    EXPECT_FLOAT_EQ(blue[0], 0);
}

// Circles take dxf_circle_points until the file's would not fit in the
// memory there is for them (or pass a lowered count); then what is left,
// and at last a few points each. Every count given is told as it is: the
// box once said "lowered to 53" for circles that got 8.
TEST_F(DxfImport, CirclesPastTheBudgetGetThePointsTheNotesSay)
{
    const int saved = prefs.dxf_circle_points;
    prefs.dxf_circle_points = 65535;
    std::string entities;
    for (int i = 0; i < 320; i++)
        entities += "0 CIRCLE\n10 " + std::to_string(3 * i) + "\n20 0\n40 1\n";
    const struct {
        const char *bound;
        double room;   // bytes
        long vertices; // the count lowered, or the ceiling
    } budgets[] = {
        {"memory", 64.0 * 1024 * 1024 + 4.0 * 1024 * 1024, kMostVerticesMade},
        {"count", 1e12, 20000},
    };
    for (const auto &budget : budgets) {
        SCOPED_TRACE(budget.bound);
        MemoryRoomForTest room(budget.room);
        LoweredMadeBounds bound({kMostSurfacesMade, budget.vertices});
        notes_.clear();
        VorlObject *drawing = read(dxf(entities));
        ASSERT_NE(drawing, nullptr);
        std::vector<int> lowered; // the counts given below 65535, in order
        std::map<int, int> circles_of;
        for (VorlObject *object : children_of(children_of(drawing)[0]))
            for (Surface *surface : surfaces_of(object))
                if (surface->corner_count < 65535 && circles_of[surface->corner_count]++ == 0)
                    lowered.push_back(surface->corner_count);
        ASSERT_GE(lowered.size(), 2u);
        EXPECT_EQ(lowered.back(), 8);
        const std::string reason = budget.vertices == kMostVerticesMade
                                       ? std::string("than fits in the ") +
                                             bytes_text(memory_for_steps()).text +
                                             " of memory there is for them"
                                       : "20000 vertices";
        std::string expected;
        for (int points : lowered) {
            expected +=
                (expected.empty() ? "" : "\n") +
                ("DXF import: dxf_circle_points 65535 lowered to " + std::to_string(points) +
                 " for a circle or arc: the file's circles, arcs and texts would make "
                 "more " +
                 reason);
            if (circles_of[points] > 1)
                expected += " (and " + std::to_string(circles_of[points] - 1) + " more like it)";
        }
        EXPECT_EQ(notes_, expected);
    }
    prefs.dxf_circle_points = saved;
}

// Random drawings of circles, arcs and texts, with dxf_circle_points up to
// 65535, under a lowered bound of what one step makes: each loads quickly
// and makes at most the bound (and a few points for each circle or arc once
// it is spent); whenever a circle got fewer points than the preference, or
// a text was left out, the load's box says so, and only then.
TEST_F(DxfImport, CirclesArcsAndTextsOfRandomDrawingsStayWithinTheBound)
{
    const MadeBounds bound = {3000, 40000};
    LoweredMadeBounds lowered(bound);
    std::string font = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";
    prefs.fontpath = &font[0];
    std::mt19937 random(17122026);
    bool lowered_seen = false, left_out_seen = false, whole_seen = false;
    for (int round = 0; round < 30; round++) {
        const int points = std::min(65535, 3 + int(std::exp2(double(random() % 1700) / 100.0)));
        prefs.dxf_circle_points = points;
        std::string entities;
        int circles = 0, arcs = 0, texts = 0;
        const int count = 1 + int(random() % 60);
        for (int i = 0; i < count; i++) {
            const std::string at = "10 " + std::to_string(i) + "\n20 0\n";
            switch (random() % 3) {
            case 0:
                entities += "0 CIRCLE\n" + at + "40 1\n";
                circles++;
                break;
            case 1:
                entities += "0 ARC\n" + at + "40 1\n50 " + std::to_string(random() % 360) +
                            "\n51 " + std::to_string(random() % 360) + "\n";
                arcs++;
                break;
            default: {
                std::string text;
                for (int n = 1 + int(random() % 800); n > 0; n--)
                    text += "ABC"[random() % 3];
                entities += "0 TEXT\n" + at + "40 1\n1 " + text + "\n";
                texts++;
            }
            }
        }
        SCOPED_TRACE(testing::Message() << points << " points, " << circles << " circles, "
                                        << arcs << " arcs, " << texts << " texts");
        const RecordsMade before = records_made();
        const auto started = std::chrono::steady_clock::now();
        VorlObject *drawing = read(dxf(entities));
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                  scaled_seconds(5));
        ASSERT_NE(drawing, nullptr) << notes_;
        const RecordsMade after = records_made();
        const unsigned long shapes = (unsigned long)(circles + arcs);
        EXPECT_LE(after.vertices - before.vertices, (unsigned long)bound.vertices + 9 * shapes);
        EXPECT_LE(after.surfaces - before.surfaces, (unsigned long)bound.surfaces + shapes);
        bool fewer_points = false;
        int texts_made = 0;
        for (VorlObject *child : children_of(children_of(drawing)[0])) {
            if (strcmp(child->name, "ellipse") == 0)
                fewer_points |= surfaces_of(child)[0]->corner_count < points;
            else if (strcmp(child->name, "arc") != 0)
                texts_made++;
        }
        const bool lowering_told = notes_.find("lowered") != std::string::npos;
        const bool left_out_told = notes_.find("a TEXT left out") != std::string::npos;
        EXPECT_EQ(left_out_told, texts_made < texts) << notes_;
        if (fewer_points)
            EXPECT_TRUE(lowering_told) << notes_;
        if (!lowering_told && !left_out_told)
            EXPECT_EQ(notes_, "");
        lowered_seen |= lowering_told;
        left_out_seen |= left_out_told;
        whole_seen |= notes_.empty();
    }
    // the seed gives every case
    EXPECT_TRUE(lowered_seen);
    EXPECT_TRUE(left_out_seen);
    EXPECT_TRUE(whole_seen);
}

TEST_F(DxfImport, LinesTakeTheirColourOrWhite)
{
    // Also written with CRLF line ends: the same drawing.
    const std::string text = dxf(R"(
        0 LINE
        62 1
        10 0
        20 0
        30 0
        11 1
        21 2
        31 3
        0 LINE
        62 5
        10 1
        20 2
        30 3
        11 4
        21 5
        31 6
        0 LINE
        10 7
        20 8
        30 9
        11 0
        21 0
        31 0)");
    for (const std::string &bytes : {text, crlf(text)}) {
        VorlObject *main = main_of(bytes);
        ASSERT_NE(main, nullptr);
        // Each line goes in front of the ones before.
        const std::vector<Surface *> lines = surfaces_of(main);
        ASSERT_EQ(lines.size(), 3u);
        const long colours[] = {0xFFFFFF, 0x0000FF, 0xFF0000};
        const float starts[][3] = {{7, 8, 9}, {1, 2, 3}, {0, 0, 0}};
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i]->type, SURFACE_LINE);
            EXPECT_EQ(colour_of(lines[i]), colours[i]);
            ASSERT_EQ(lines[i]->corner_count, 2);
            EXPECT_POINT(corner_positions(lines[i])[0], starts[i][0], starts[i][1], starts[i][2]);
        }
        // (1, 2, 3) and (0, 0, 0) are shared between lines.
        EXPECT_EQ(main->numvert, 4);
    }
}

TEST_F(DxfImport, PolylinesFacesAndPolyfaceMeshes)
{
    VorlObject *main = main_of(dxf(R"(
        0 LWPOLYLINE
        62 3
        70 1
        10 0
        20 0
        30 5
        10 1
        20 0
        10 1
        20 1
        10 0
        20 1
        0 3DFACE
        10 0
        20 0
        30 1
        11 1
        21 0
        31 1
        12 1
        22 1
        32 1
        13 0
        23 1
        33 1
        0 3DFACE
        10 0
        20 0
        30 2
        11 1
        21 0
        31 2
        12 1
        22 1
        32 2
        13 1
        23 1
        33 2)"));
    ASSERT_NE(main, nullptr);
    const std::vector<Surface *> surfaces = surfaces_of(main);
    ASSERT_EQ(surfaces.size(), 3u);

    // The closed light-weight polyline: four corners at z 0.
    Surface *outline = surfaces[2];
    EXPECT_EQ(outline->type, SURFACE_CLOSEDLINE);
    EXPECT_EQ(colour_of(outline), 0x00FF00);
    const std::vector<point3_t> ring = corner_positions(outline);
    ASSERT_EQ(ring.size(), 4u);
    const float xy[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; k++)
        EXPECT_POINT(ring[k], xy[k][0], xy[k][1], 0);

    // Four distinct points: a quad with texture coordinates around it.
    Surface *quad = surfaces[1];
    EXPECT_EQ(quad->type, SURFACE_POLYGON);
    ASSERT_EQ(quad->corner_count, 4);
    const std::vector<svertex_t *> corners = corners_of(quad);
    for (int k = 0; k < 4; k++) {
        EXPECT_POINT(corners[k]->vertex->position, xy[k][0], xy[k][1], 1);
        EXPECT_EQ(corners[k]->u, xy[k][0]);
        EXPECT_EQ(corners[k]->v, xy[k][1]);
    }
    // The fourth point repeating the third: a triangle.
    ASSERT_EQ(surfaces[0]->corner_count, 3);
    EXPECT_POINT(corner_positions(surfaces[0])[2], 1, 1, 2);
}

// A polyface mesh of the unit cube: eight positions, six quads; the last
// record's 74 repeats its 71, making it a triangle.
std::string polyface_cube(const std::string &extra_record = "")
{
    std::string text = "0 POLYLINE\n8 cube\n70 64\n";
    for (int i = 0; i < 8; i++)
        text += "0 VERTEX\n8 cube\n70 192\n10 " + std::to_string(i & 1) + "\n20 " +
                std::to_string(i >> 1 & 1) + "\n30 " + std::to_string(i >> 2 & 1) + "\n";
    const int faces[7][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                             {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}, {1, 2, -4, 1}};
    for (const auto &face : faces)
        text += "0 VERTEX\n8 cube\n70 128\n71 " + std::to_string(face[0]) + "\n72 " +
                std::to_string(face[1]) + "\n73 " + std::to_string(face[2]) + "\n74 " +
                std::to_string(face[3]) + "\n";
    return text + extra_record + "0 SEQEND\n";
}

TEST_F(DxfImport, PolyfaceMeshSharesItsPositions)
{
    VorlObject *main = main_of(dxf(polyface_cube()));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->numvert, 8);
    const std::vector<Surface *> faces = surfaces_of(main);
    ASSERT_EQ(faces.size(), 7u);
    EXPECT_EQ(faces[0]->corner_count, 3); // 1, 2, 4 (hidden edge)
    EXPECT_POINT(corner_positions(faces[0])[2], 1, 1, 0);
    for (size_t i = 1; i < faces.size(); i++)
        EXPECT_EQ(faces[i]->corner_count, 4);
    // The first record, 1 3 4 2: (0,0,0) (0,1,0) (1,1,0) (1,0,0).
    const std::vector<point3_t> first = corner_positions(faces[6]);
    EXPECT_POINT(first[1], 0, 1, 0);
    EXPECT_POINT(first[3], 1, 0, 0);
}

// Triangle records give 71 to 73 and no 74, as real writers emit them: a
// triangle after a quad stays a triangle.
TEST_F(DxfImport, PolyfaceTriangleAfterAQuadStaysATriangle)
{
    VorlObject *main = main_of(
        dxf(polyface_cube("0 VERTEX\n8 cube\n70 128\n71 5\n72 6\n73 8\n"
                          "0 VERTEX\n8 cube\n70 128\n71 1\n72 3\n73 4\n74 2\n"
                          "0 VERTEX\n8 cube\n70 128\n71 -1\n72 2\n73 6\n")));
    ASSERT_NE(main, nullptr);
    const std::vector<Surface *> faces = surfaces_of(main);
    ASSERT_EQ(faces.size(), 10u);
    EXPECT_EQ(faces[0]->corner_count, 3);
    EXPECT_EQ(faces[1]->corner_count, 4);
    EXPECT_EQ(faces[2]->corner_count, 3);
    const std::vector<point3_t> triangle = corner_positions(faces[2]);
    EXPECT_POINT(triangle[0], 0, 0, 1);
    EXPECT_POINT(triangle[1], 1, 0, 1);
    EXPECT_POINT(triangle[2], 1, 1, 1);
}

// A pair as writers align it: the code right-aligned in three columns and
// the value in eight, so that every pair takes 13 bytes.
std::string aligned_pair(int code, const std::string &value)
{
    char pair[32];
    snprintf(pair, sizeof pair, "%3d\n%-8s\n", code, value.c_str());
    return pair;
}

std::string aligned_pair(int code, double value)
{
    char number[16];
    snprintf(number, sizeof number, "%8.2f", value);
    return aligned_pair(code, number);
}

// Drawings larger than the reader's block, read in pieces: a polyface mesh
// of a grid of n x n points and its (n - 1)^2 quads, behind a comment-less
// padding pair of 0 to 12 bytes, so that the end of the first block falls
// on every byte of a pair in turn, the value lines among them.
TEST_F(DxfImport, DrawingsLargerThanTheReadersBlock)
{
    const int n = 90;
    std::string mesh = aligned_pair(0, "POLYLINE") + aligned_pair(70, "64");
    for (int i = 0; i < n * n; i++)
        mesh += aligned_pair(0, "VERTEX") + aligned_pair(70, "192") +
                aligned_pair(10, i % n) + aligned_pair(20, i / n) + aligned_pair(30, 0);
    for (int y = 0; y + 1 < n; y++)
        for (int x = 0; x + 1 < n; x++) {
            const int first = y * n + x + 1;
            mesh += aligned_pair(0, "VERTEX") + aligned_pair(70, "128");
            const int corners[4] = {first, first + 1, first + n + 1, first + n};
            for (int k = 0; k < 4; k++)
                mesh += aligned_pair(71 + k, std::to_string(corners[k]));
        }
    mesh += aligned_pair(0, "SEQEND") + aligned_pair(0, "EOF");
    ASSERT_GT(mesh.size(), FileText::kBlockSize);
    for (int padding = 0; padding < 13; padding++) {
        SCOPED_TRACE(padding);
        VorlObject *main = main_of(aligned_pair(5, std::string(padding, 'F')) + mesh);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(main->numvert, n * n);
        ASSERT_EQ(main->numsurface, (n - 1) * (n - 1));
        // The last quad read, at the head: (n-2, n-2) to (n-1, n-1).
        const std::vector<point3_t> last = corner_positions(surfaces_of(main)[0]);
        ASSERT_EQ(last.size(), 4u);
        EXPECT_POINT(last[0], n - 2, n - 2, 0);
        EXPECT_POINT(last[2], n - 1, n - 1, 0);
        for (VorlObject *object : read_)
            object_free(object);
        read_.clear();
    }
}

TEST_F(DxfImport, ThreeDimensionalPolylinesRunBackwards)
{
    std::string text;
    for (int line = 0; line < 2; line++) {
        text += "0 POLYLINE\n70 8\n";
        for (int k = 0; k < 3; k++)
            text += "0 VERTEX\n70 32\n10 " + std::to_string(k) + "\n20 " +
                    std::to_string(line) + "\n30 0\n";
        text += "0 SEQEND\n";
    }
    VorlObject *main = main_of(dxf(text));
    ASSERT_NE(main, nullptr);
    const std::vector<Surface *> lines = surfaces_of(main);
    ASSERT_EQ(lines.size(), 2u);
    for (int i = 0; i < 2; i++) {
        const std::vector<point3_t> corners = corner_positions(lines[i]);
        ASSERT_EQ(corners.size(), 3u);
        for (int k = 0; k < 3; k++)
            EXPECT_POINT(corners[k], 2 - k, 1 - i, 0);
    }
    EXPECT_EQ(lines_starting(out_, "NEW POLYLINE SURFACE").size(), 2u);
}

// Block "arm": a line from (1, 0, 0) to (2, 0, 0) around base point
// (base, 0, 0).
std::string arm_block(const std::string &name = "arm", float base = 0)
{
    return "0 BLOCK\n2 " + name + "\n10 " + std::to_string(base) +
           "\n20 0\n30 0\n0 LINE\n10 1\n20 0\n30 0\n11 2\n21 0\n31 0\n0 ENDBLK\n";
}

std::string insert(const std::string &name, float x, float y, float z,
                   const std::string &more = "")
{
    return "0 INSERT\n2 " + name + "\n10 " + std::to_string(x) + "\n20 " + std::to_string(y) +
           "\n30 " + std::to_string(z) + "\n" + more;
}

// The ends of the first line of an object.
std::vector<point3_t> first_line(VorlObject *object)
{
    if (!object->surfacelist)
        return {};
    return corner_positions((Surface *)object->surfacelist->data);
}

TEST_F(DxfImport, InsertsScaleRotateThenMove)
{
    struct Case {
        const char *what;
        std::string more;
        float start[3], end[3];
        std::string before = "";
    };
    const Case cases[] = {
        {"plain", "", {11, 20, 0}, {12, 20, 0}},
        {"scaled, the insertion point not", "41 2\n42 3\n43 4\n", {12, 20, 0}, {14, 20, 0}},
        {"rotated a quarter", "50 90\n", {10, 21, 0}, {10, 22, 0}},
        {"scaled and rotated", "41 2\n50 90\n", {10, 22, 0}, {10, 24, 0}},
        // Another entity's width (43) and angle (50) before the insert.
        {"after a width and an angle", "", {11, 20, 0}, {12, 20, 0}, "0 SOLID\n43 0\n50 45\n"},
        // The insertion point is in the insert's system: x and z turn over.
        {"mirrored by its extrusion", "210 0\n220 0\n230 -1\n", {-11, 20, -60}, {-12, 20, -60}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        // A second plain insert: scale and angle go back to 1 and 0.
        VorlObject *drawing =
            read(dxf(arm_block() + each.before + insert("arm", 10, 20, 30, each.more) +
                     insert("arm", 0, 5, 0)));
        ASSERT_NE(drawing, nullptr);
        // The two copies, then the block itself.
        const std::vector<VorlObject *> parts = children_of(drawing);
        ASSERT_EQ(parts.size(), 3u);
        std::vector<point3_t> line = first_line(parts[0]);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_POINT(line[0], each.start[0], each.start[1], each.start[2] + 30);
        EXPECT_POINT(line[1], each.end[0], each.end[1], each.end[2] + 30);
        line = first_line(parts[1]);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_POINT(line[0], 1, 5, 0);
        line = first_line(parts[2]);
        ASSERT_EQ(line.size(), 2u);
        EXPECT_POINT(line[0], 1, 0, 0);
        EXPECT_STREQ(parts[2]->name, "arm");
    }
}

// An insert scaled by negative factors mirrors its copy: an odd number of
// them turns the copy's faces inward unless its corners are reversed.
// Block "cube" is a polyface unit cube: a closed solid of volume 1, its
// faces outward.
TEST_F(DxfImport, MirroredInsertsKeepTheirFacesOutward)
{
    std::string cube = "0 BLOCK\n2 cube\n0 POLYLINE\n70 64\n";
    for (int i = 0; i < 8; i++)
        cube += "0 VERTEX\n70 192\n10 " + std::to_string(i & 1) + "\n20 " +
                std::to_string(i >> 1 & 1) + "\n30 " + std::to_string(i >> 2 & 1) + "\n";
    const int faces[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5},
                             {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
    for (const auto &face : faces)
        cube += "0 VERTEX\n70 128\n71 " + std::to_string(face[0]) + "\n72 " +
                std::to_string(face[1]) + "\n73 " + std::to_string(face[2]) + "\n74 " +
                std::to_string(face[3]) + "\n";
    cube += "0 SEQEND\n0 ENDBLK\n";
    static const struct {
        const char *what;
        const char *scale;
        double volume;
    } kCases[] = {
        {"plain", "", 1},
        {"mirrored in x", "41 -1\n", 1},
        {"mirrored in y and z: a half turn", "42 -1\n43 -1\n", 1},
        {"mirrored in all three, rotated", "41 -1\n42 -1\n43 -1\n50 30\n", 1},
        {"stretched and mirrored in z", "41 2\n43 -3\n", 6},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.what);
        VorlObject *drawing = read(dxf(cube + insert("cube", 5, 0, 0, c.scale)));
        ASSERT_NE(drawing, nullptr) << out_;
        // The copy, then the block.
        for (VorlObject *part : children_of(drawing)) {
            EXPECT_EQ(solid::closedness_fault(part), "");
            EXPECT_NEAR(solid::volume(part), part == children_of(drawing).back() ? 1 : c.volume,
                        1e-5);
        }
    }
    // A block holding a mirrored copy, itself inserted mirrored: each
    // mirror reverses the corners once, so the copy within a copy faces out.
    VorlObject *drawing = read(dxf(cube + "0 BLOCK\n2 pair\n" + insert("cube", 0, 0, 0) +
                                   insert("cube", 3, 0, 0, "41 -1\n") + "0 ENDBLK\n" +
                                   insert("pair", 0, 10, 0, "42 -2\n")));
    ASSERT_NE(drawing, nullptr) << out_;
    const std::vector<VorlObject *> copies = children_of(children_of(drawing)[0]);
    ASSERT_EQ(copies.size(), 2u);
    for (VorlObject *copy : copies)
        EXPECT_NEAR(solid::volume(copy), 2, 1e-5);
}

TEST_F(DxfImport, NestedBlocksAndBasePoints)
{
    // "hand" holds arm (base 1: its line starts at the insertion point)
    // inserted at (0, 0, 5) a quarter turn round; "hand" goes in at
    // (100, 0, 0) scaled 2.
    VorlObject *drawing = read(dxf(arm_block("arm", 1) + "0 BLOCK\n2 hand\n" +
                                   insert("arm", 0, 0, 5, "50 90\n") + "0 ENDBLK\n" +
                                   insert("hand", 100, 0, 0, "41 2\n42 2\n43 2\n")));
    ASSERT_NE(drawing, nullptr) << out_;
    const std::vector<VorlObject *> parts = children_of(drawing);
    // The copy of hand, then the blocks: arm, and hand (kept for its child).
    ASSERT_EQ(parts.size(), 3u);
    ASSERT_EQ(parts[0]->numchildren, 1);
    const std::vector<point3_t> line = first_line(children_of(parts[0])[0]);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_POINT(line[0], 100, 0, 10);
    EXPECT_POINT(line[1], 100, 2, 10);
    EXPECT_STREQ(parts[2]->name, "hand");
}

TEST_F(DxfImport, CirclesArcsAndTextAreChildren)
{
    const int saved = prefs.dxf_circle_points;
    prefs.dxf_circle_points = 12;
    // Nothing but a circle and an arc: the main object stays for them.
    VorlObject *main = main_of(dxf(R"(
        0 CIRCLE
        10 5
        20 6
        30 0
        40 2
        0 ARC
        10 0
        20 0
        30 0
        40 1
        50 0
        51 90
        0 TEXT
        10 1
        20 2
        30 3
        40 2
        1 A B)"));
    prefs.dxf_circle_points = saved;
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->numvert, 0);
    const std::vector<VorlObject *> parts = children_of(main);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0]->numvert, 12);
    for (point3_t p : positions_of(parts[0]))
        EXPECT_NEAR(std::hypot(p.x - 5, p.y - 6), 2, 1e-4);
    for (point3_t p : positions_of(parts[1]))
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-4);
    // No font model here: the box names the file looked for and its
    // preference.
    EXPECT_TRUE(said("DXF import: failed to create text - check that .vorl font file is "
                     "installed"));
    EXPECT_NE(notes_.find(std::string("DXF import: a TEXT that could not be made left out: no "
                                      "font model with its characters was read from '") +
                          (prefs.fontpath ? prefs.fontpath : "") +
                          "', the file the preference fontpath names at line 26"),
              std::string::npos)
        << notes_;
}

// Arcs run counter-clockwise from group 50 to group 51, across 0 degrees
// when the end angle is the smaller: the line goes from the start point to
// the end point through every angle between, and nowhere else.
TEST_F(DxfImport, ArcsRunCounterClockwiseAcrossZero)
{
    prefs.dxf_circle_points = 72;
    struct Row {
        const char *start, *end;
        double span; // degrees, counter-clockwise from the start
    } rows[] = {
        {"350", "10", 20},  // across +x
        {"270", "90", 180}, // the right half
        {"0", "90", 90},    // the first quadrant, as before
        {"90", "0", 270},   // all but the first quadrant
        {"-10", "10", 20},  // a negative start
        {"10", "-690", 20}, // whole turns below the start
        {"10", "380", 10},  // a turn above the start counts for nothing
        {"-30", "400", 70},
        {"10", "370", 360}, // a whole turn: the circle
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.start) + " -> " + row.end);
        VorlObject *main = main_of(dxf(std::string("0 ARC\n10 0\n20 0\n30 0\n40 2\n50 ") +
                                       row.start + "\n51 " + row.end + "\n"));
        ASSERT_NE(main, nullptr);
        ASSERT_EQ(main->numchildren, 1);
        const std::vector<point3_t> line = first_line(children_of(main)[0]);
        ASSERT_GE(line.size(), 3u);
        const double start = std::atof(row.start) * M_PI / 180;
        const double span = row.span * M_PI / 180;
        EXPECT_NEAR(line.front().x, 2 * std::cos(start), 1e-4);
        EXPECT_NEAR(line.front().y, 2 * std::sin(start), 1e-4);
        EXPECT_NEAR(line.back().x, 2 * std::cos(start + span), 1e-4);
        EXPECT_NEAR(line.back().y, 2 * std::sin(start + span), 1e-4);
        // Each point lies within the span, counted on from the start.
        for (const point3_t &p : line) {
            double turned = std::atan2(p.y, p.x) - start;
            turned -= 2 * M_PI * std::floor(turned / (2 * M_PI));
            if (turned > 2 * M_PI - 1e-4)
                turned = 0;
            EXPECT_LE(turned, span + 1e-4);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-4);
        }
    }
}

// Circles, arcs and polylines give their points in the system their
// extrusion direction makes (the arbitrary axis rule): (0, 0, -1), as
// drawings store mirrored arcs, turns x and z over; (1, 0, 0) takes x, y, z
// to y, z, x. An entity without an extrusion is in the world's axes, even
// after one that had another.
TEST_F(DxfImport, TwoDimensionalEntitiesLieInTheirExtrusionsPlane)
{
    prefs.dxf_circle_points = 72;
    const std::string mirrored = "210 0\n220 0\n230 -1\n";
    const std::string along_x = "210 1\n220 0\n230 0\n";
    const std::string arc = "0 ARC\n10 2\n20 1\n30 3\n40 1\n50 0\n51 90\n";
    struct Row {
        const char *what;
        std::string entities;
        std::vector<std::vector<float>> ends; // of the last entity's line
        std::vector<float> centre;            // of a circle's points, or empty
    } rows[] = {
        {"an arc", arc, {{3, 1, 3}, {2, 2, 3}}, {}},
        {"a mirrored arc", arc + mirrored, {{-3, 1, -3}, {-2, 2, -3}}, {}},
        {"an arc along x", arc + along_x, {{3, 3, 1}, {3, 2, 2}}, {}},
        {"an arc after a mirrored one", arc + mirrored + arc, {{3, 1, 3}, {2, 2, 3}}, {}},
        {"a mirrored circle", "0 CIRCLE\n10 2\n20 1\n30 3\n40 1\n" + mirrored, {}, {-2, 1, -3}},
        {"a mirrored light-weight polyline at its elevation",
         "0 LWPOLYLINE\n38 5\n10 1\n20 2\n10 3\n20 4\n" + mirrored,
         {{-1, 2, -5}, {-3, 4, -5}},
         {}},
        // A 2D polyline's vertices are at its elevation (its own 30); the
        // line runs from the last vertex back, as 3D polylines do.
        {"a mirrored 2D polyline",
         "0 POLYLINE\n10 0\n20 0\n30 2\n" + mirrored +
             "0 VERTEX\n10 1\n20 0\n30 0\n0 VERTEX\n10 0\n20 1\n30 0\n0 SEQEND\n",
         {{0, 1, -2}, {-1, 0, -2}},
         {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        VorlObject *main = main_of(dxf(row.entities));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(out_.find("DXF import:"), std::string::npos) << out_;
        VorlObject *holder = main->childrenlist ? children_of(main).back() : main;
        if (!row.centre.empty()) {
            for (point3_t p : positions_of(holder)) {
                EXPECT_NEAR(p.z, row.centre[2], 1e-4);
                EXPECT_NEAR(std::hypot(p.x - row.centre[0], p.y - row.centre[1]), 1, 1e-4);
            }
            continue;
        }
        const std::vector<point3_t> line = first_line(holder);
        ASSERT_GE(line.size(), 2u);
        EXPECT_POINT(line.front(), row.ends[0][0], row.ends[0][1], row.ends[0][2]);
        EXPECT_POINT(line.back(), row.ends[1][0], row.ends[1][1], row.ends[1][2]);
    }
    // A closed polyline, 2D or 3D, keeps its closing side; a 2D vertex
    // without flags after a 3D polyline is a 2D one.
    const std::string closed_3d =
        "0 POLYLINE\n70 9\n0 VERTEX\n70 32\n10 0\n20 0\n30 1\n0 VERTEX\n70 32\n10 1\n"
        "20 0\n30 1\n0 VERTEX\n70 32\n10 1\n20 1\n30 1\n0 SEQEND\n";
    const std::string closed_2d = "0 POLYLINE\n70 1\n0 VERTEX\n10 0\n20 0\n0 VERTEX\n10 1\n"
                                  "20 0\n0 VERTEX\n10 1\n20 1\n0 SEQEND\n";
    VorlObject *main = main_of(dxf(closed_3d + closed_2d));
    ASSERT_NE(main, nullptr);
    const std::vector<Surface *> polylines = surfaces_of(main);
    ASSERT_EQ(polylines.size(), 2u);
    for (Surface *polyline : polylines) {
        EXPECT_EQ(polyline->type, SURFACE_CLOSEDLINE);
        EXPECT_EQ(polyline->corner_count, 3);
    }
    EXPECT_POINT(corner_positions(polylines[0])[0], 1, 1, 0);
}

TEST_F(DxfImport, TextIsTheWholeValueScaledThenMoved)
{
    std::string font = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";
    char *saved = prefs.fontpath;
    prefs.fontpath = &font[0];
    VorlObject *main = main_of(crlf(dxf("0 TEXT\n10 10\n20 20\n30 99\n40 2\n1 A B  \n")));
    prefs.fontpath = saved;
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->numchildren, 1);
    VorlObject *text = children_of(main)[0];
    EXPECT_STREQ(text->name, "A B");
    // Glyph A at the pen's start, B after A's width 1, the gap and a blank.
    const std::vector<VorlObject *> glyphs = children_of(text);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_POINT(glyphs[0]->loc, 10, 20, 99);
    EXPECT_POINT(glyphs[1]->loc, 10 + 2 * (1 + prefs.font_char_offset + 0.5), 20, 99);
}

// A group an entity leaves out has DXF's default, whatever the entity
// before gave: the positions are where other DXF readers place these
// drawings.
TEST_F(DxfImport, LeftOutGroupsReadAsDxfsDefaults)
{
    const std::string face_at_3 = "0 3DFACE\n10 5\n20 5\n30 3\n11 6\n21 5\n31 3\n12 6\n22 6\n"
                                  "32 3\n13 5\n23 6\n33 3\n";
    struct Row {
        const char *what;
        std::string entities;
        std::vector<std::vector<float>> corners; // of the last entity's surface
    } rows[] = {
        {"a LINE without z after a face at z 3", face_at_3 + "0 LINE\n10 1\n20 2\n11 3\n21 4\n",
         {{1, 2, 0}, {3, 4, 0}}},
        {"a LINE without its second point",
         "0 LINE\n10 1\n20 2\n30 3\n11 7\n21 8\n31 9\n0 LINE\n10 1\n20 1\n30 1\n",
         {{1, 1, 1}, {0, 0, 0}}},
        {"a 3DFACE without its third point",
         face_at_3 + "0 3DFACE\n10 1\n20 0\n30 0\n11 1\n21 1\n31 0\n13 0\n23 1\n33 0\n",
         {{1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {0, 1, 0}}},
        {"a 3D polyline's VERTEX without z",
         "0 POLYLINE\n70 8\n0 VERTEX\n70 32\n10 1\n20 1\n30 4\n0 VERTEX\n70 32\n10 2\n20 2\n"
         "0 SEQEND\n",
         {{2, 2, 0}, {1, 1, 4}}},
        {"a 2D polyline without its elevation after a face at z 3",
         face_at_3 + "0 POLYLINE\n0 VERTEX\n10 1\n20 1\n0 VERTEX\n10 2\n20 2\n0 SEQEND\n",
         {{2, 2, 0}, {1, 1, 0}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        VorlObject *main = main_of(dxf(row.entities));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(notes_, "");
        const std::vector<point3_t> corners = corner_positions(surfaces_of(main)[0]);
        ASSERT_EQ(corners.size(), row.corners.size());
        for (size_t k = 0; k < corners.size(); k++)
            EXPECT_POINT(corners[k], row.corners[k][0], row.corners[k][1], row.corners[k][2]);
    }

    // What is left without the group is told and not built: a circle or an
    // arc of radius 0 after a text of height 2.5, a polyface face that
    // names two corners.
    struct Lost {
        std::string entities;
        const char *note;
    } lost[] = {
        {"0 LINE\n40 2.5\n0 CIRCLE\n10 1\n20 1\n", "DXF import: a CIRCLE of radius 0 left out at line 6"},
        {"0 LINE\n40 2.5\n0 ARC\n10 1\n20 1\n51 90\n", "DXF import: an ARC of radius 0 left out at line 6"},
        {polyface_cube("0 VERTEX\n8 cube\n70 128\n71 1\n72 2\n"),
         "DXF import: a polyface face of fewer than three corners (an index 0) left out at line"},
    };
    for (const Lost &each : lost) {
        SCOPED_TRACE(each.note);
        VorlObject *main = main_of(dxf(each.entities));
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(notes_.rfind(each.note, 0), 0u) << notes_;
        EXPECT_EQ(main->numchildren, 0);
        for (Surface *surface : surfaces_of(main))
            EXPECT_GE(surface->corner_count, surface->type == SURFACE_POLYGON ? 3 : 2);
    }
}

// A text stands at the whole of its insertion point, in its system, also
// inside a block.
TEST_F(DxfImport, TextKeepsTheHeightOfItsPoint)
{
    std::string font = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";
    char *saved = prefs.fontpath;
    prefs.fontpath = &font[0];
    const std::string text = "0 TEXT\n10 1\n20 2\n30 3\n40 1\n1 A\n";
    struct Row {
        const char *what;
        std::string entities;
        float x, y, z;
    } rows[] = {
        {"in the world's axes", text, 1, 2, 3},
        {"mirrored", text + "210 0\n220 0\n230 -1\n", -1, 2, -3},
        {"along x", text + "210 1\n220 0\n230 0\n", 3, 1, 2},
        {"in a block", "0 BLOCK\n2 b\n" + text + "0 ENDBLK\n0 INSERT\n2 b\n10 0\n20 0\n30 10\n",
         1, 2, 13},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        VorlObject *drawing = read(dxf(row.entities));
        ASSERT_NE(drawing, nullptr);
        EXPECT_EQ(notes_, "");
        // The glyph of the first (or only) copy of the text.
        VorlObject *glyph = nullptr;
        for (VorlObject *each : object_tree_preorder(children_of(drawing)[0]))
            if (!glyph && each->name && strcmp(each->name, "A") == 0 && !each->childrenlist)
                glyph = each;
        ASSERT_NE(glyph, nullptr);
        EXPECT_POINT(glyph->loc, row.x, row.y, row.z);
    }
    prefs.fontpath = saved;
}

// The entities of a real file, read pair by pair without the importer.
struct Faces {
    int faces = 0, triangles = 0, lines = 0;
    std::set<std::tuple<float, float, float>> positions;
};

Faces faces_in(const std::string &path)
{
    std::vector<std::string> lines = lines_of(read_file(path));
    for (std::string &line : lines)
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    Faces found;
    std::map<int, float> values;
    std::string entity;
    auto finish = [&] {
        auto at = [&](int code) {
            return std::make_tuple(values[code], values[code + 10], values[code + 20]);
        };
        if (entity == "3DFACE") {
            found.faces++;
            found.triangles += at(12) == at(13);
            for (int code = 10; code <= 13; code++)
                found.positions.insert(at(code));
        } else if (entity == "LINE") {
            found.lines++;
            found.positions.insert(at(10));
            found.positions.insert(at(11));
        }
    };
    for (size_t i = 0; i + 1 < lines.size(); i += 2) {
        const int code = std::stoi(lines[i]);
        if (code == 0) {
            finish();
            entity = lines[i + 1];
        } else if (code >= 10 && code <= 33) {
            values[code] = std::stof(lines[i + 1]);
        }
    }
    return found;
}

TEST_F(DxfImport, RealFilesGiveWhatTheyHold)
{
    for (const char *name : {"lineTest.dxf", "PinkEggFromLW.dxf"}) {
        SCOPED_TRACE(name);
        const Faces want = faces_in(kDxfDir + name);
        ASSERT_GT(want.faces, 0);
        VorlObject *drawing = import_with(vorl_import_dxf, kDxfDir + name);
        ASSERT_NE(drawing, nullptr);
        // Read whole: nothing told.
        EXPECT_EQ(out_.find("DXF import:"), std::string::npos) << out_;
        ASSERT_EQ(drawing->numchildren, 1);
        VorlObject *main = children_of(drawing)[0];
        int triangles = 0, quads = 0, lines = 0;
        for (Surface *surface : surfaces_of(main)) {
            if (surface->type == SURFACE_LINE)
                lines++;
            else
                (surface->corner_count == 3 ? triangles : quads)++;
        }
        EXPECT_EQ(triangles, want.triangles);
        EXPECT_EQ(quads, want.faces - want.triangles);
        EXPECT_EQ(lines, want.lines);
        std::set<std::tuple<float, float, float>> read;
        for (point3_t p : positions_of(main))
            read.insert(std::make_tuple(p.x, p.y, p.z));
        EXPECT_EQ(read, want.positions);
        EXPECT_EQ((size_t)main->numvert, want.positions.size());
    }
    // The test file of lines is red throughout.
    VorlObject *lines = import_with(vorl_import_dxf, kDxfDir + "lineTest.dxf");
    ASSERT_NE(lines, nullptr);
    for (Surface *surface : surfaces_of(children_of(lines)[0]))
        EXPECT_EQ(colour_of(surface), 0xFF0000);
    // Points are no entity this reader builds: an empty drawing, which says
    // it left them out.
    VorlObject *points = import_with(vorl_import_dxf, kDxfDir + "points.dxf");
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->numchildren, 0);
    EXPECT_NE(out_.find("DXF import: a POINT entity left out at line"), std::string::npos)
        << out_;
}

TEST_F(DxfImport, FileWithoutEndLeavesTheSceneAsItWas)
{
    if (!vorl_file_importer_list)
        vorl_register_internal_file_importers();
    object_add_child(world, fixture::cube("cube"));
    const std::string path = file(dxf("0 LINE\n10 0\n20 0\n30 0\n11 1\n21 1\n31 1\n", false),
                                  "unended.dxf");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(vorl_world_import_file(path.c_str()), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to load dxf file"),
              std::string::npos);
    EXPECT_NE(out.find("error reading code at line 14\n"), std::string::npos) << out;
    EXPECT_EQ(world->numchildren, 1);
}

// Damaged and hostile drawings: refused with a message, or read within
// bounds; never a crash (run under the address sanitizer too).
TEST_F(DxfImport, DamagedAndHostileDrawings)
{
    std::string long_polyline = "0 LWPOLYLINE\n";
    for (int i = 0; i <= kMaxSurfaceCorners; i++)
        long_polyline += "10 " + std::to_string(i) + "\n20 0\n";
    struct Case {
        const char *what;
        std::string text;
        bool read;
        const char *message; // a part of stdout, "" for none to check
    };
    const Case cases[] = {
        {"a code without its value", "0\nSECTION\n2\n", false, "error reading value at line 3"},
        {"a code that is no number", "0\nLINE\nten\n0\n0\nEOF\n", false,
         "error reading code at line 2"},
        {"a number that is not", dxf("0 LINE\n10 x\n"), false, "DXF import: no number at line 4"},
        {"a NaN coordinate", dxf("0 LINE\n10 nan\n"), false,
         "DXF import: a number that is not finite (nan, inf or too large) at line 4"},
        {"an unknown group code", dxf("0 LINE\n5000 x\n"), true, "Unknown DXF code: 5000"},
        {"a scale that overflows", dxf(arm_block() + insert("arm", 0, 0, 0, "41 3e38\n")),
         false, "DXF import: a position lies beyond the range of numbers"},
        {"a face record past the positions", dxf(polyface_cube("0 VERTEX\n70 128\n71 1\n72 2\n73 2147483647\n74 0\n")),
         true, "names point 2147483647 of 8, face skipped"},
        {"a block inserting itself",
         dxf("0 BLOCK\n2 loop\n0 LINE\n0 INSERT\n2 loop\n0 ENDBLK\n" + insert("loop", 0, 0, 0)),
         true, "DXF import: block 'loop' inserts itself at line 12, insert skipped"},
        {"a polyline of too many corners", dxf(long_polyline), true,
         "DXF import: a polyline of more than 65535 corners is cut off"},
        {"a BLOCK without ENDBLK", dxf("0 BLOCK\n2 open\n0 LINE\n"), true, ""},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        testing::internal::CaptureStderr();
        VorlObject *drawing = read(each.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(drawing != nullptr, each.read) << out_;
        if (!each.read) {
            EXPECT_NE(err.find("failed to load dxf file"), std::string::npos);
        }
        if (*each.message) {
            EXPECT_NE(out_.find(each.message), std::string::npos) << out_;
        }
    }
    // Cut short anywhere: refused, never read past what is there.
    const std::string whole = dxf(arm_block() + insert("arm", 1, 2, 3) + polyface_cube());
    for (size_t length = 0; length + 6 < whole.size(); length += 7) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(read(whole.substr(0, length)), nullptr) << length;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(DxfImport, InsertedCopiesStopAtTheirLimits)
{
    // Each block inserts the one before ten times: b3 holds 1,000 copies of
    // b0's line, its copy in the drawing 1,000 more.
    std::string text = arm_block("b0");
    for (int level = 1; level <= 3; level++) {
        text += "0 BLOCK\n2 b" + std::to_string(level) + "\n";
        for (int i = 0; i < 10; i++)
            text += insert("b" + std::to_string(level - 1), (float)i, 0, 0);
        text += "0 ENDBLK\n";
    }
    text += insert("b3", 0, 0, 0) + insert("b0", 0, 0, 0);
    const std::string path = file(dxf(text), "nested.dxf");
    VorlObject *drawing = import_with(vorl_import_dxf, path);
    ASSERT_NE(drawing, nullptr) << out_;
    long long vertices = 0;
    for (VorlObject *each : object_tree_preorder(drawing))
        vertices += each->numvert;
    EXPECT_EQ(vertices, 2 * (1 + 10 + 100 + 1000 + 1000 + 1));

    // Copies that would pass the most they may take are never made: the
    // drawing is refused with one dialog that says why, whether its
    // structure alone shows it (b3's copies) or only the copies' faces do.
    std::string faces = "0 BLOCK\n2 tiles\n";
    for (int i = 0; i < 100; i++)
        faces += "0 3DFACE\n10 " + std::to_string(i) + "\n11 " + std::to_string(i + 1) +
                 "\n12 " + std::to_string(i + 1) + "\n22 1\n13 " + std::to_string(i) + "\n23 1\n";
    faces += "0 ENDBLK\n";
    for (int i = 0; i < 40; i++)
        faces += insert("tiles", 0, 0, (float)i);
    for (const std::string &drawing_path : {path, file(dxf(faces), "tiles.dxf")}) {
        SCOPED_TRACE(drawing_path);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        drawing = load_dxf_file(drawing_path.c_str(), 1 << 20);
        out_ = testing::internal::GetCapturedStdout();
        EXPECT_NE(testing::internal::GetCapturedStderr().find("failed to load dxf file"),
                  std::string::npos);
        EXPECT_EQ(drawing, nullptr);
        EXPECT_NE(out_.find("Load DXF file:\n\nThe drawing is not loaded: the copies its "
                            "inserts make would take more than 1 MiB (at line "),
                  std::string::npos)
            << out_;
    }
    EXPECT_NE(import_with(vorl_import_dxf, file(dxf(faces), "tiles.dxf")), nullptr);

    // A chain of blocks, each inserting the one before once, stops nesting
    // at the deepest level blocks may have: the deepest block whole.
    text = arm_block("c0");
    for (int level = 1; level <= kMaxDxfBlockNesting + 5; level++)
        text += "0 BLOCK\n2 c" + std::to_string(level) + "\n" +
                insert("c" + std::to_string(level - 1), 0, 0, 1) + "0 ENDBLK\n";
    text += insert("c" + std::to_string(kMaxDxfBlockNesting), 0, 0, 0);
    drawing = read(dxf(text));
    ASSERT_NE(drawing, nullptr);
    EXPECT_NE(out_.find("would nest blocks deeper than 256"), std::string::npos);
    std::vector<int> depths;
    object_tree_preorder(children_of(drawing)[0], &depths);
    EXPECT_EQ(*std::max_element(depths.begin(), depths.end()), kMaxDxfBlockNesting);
}

// A 2 KB drawing whose blocks each insert the one before twice, twenty
// levels deep, asks for 2^20 copies of a face: tens of GB. It is refused
// before the copies pass what memory holds, within seconds; the import
// runs in a child process so that its peak memory can be measured.
TEST_F(DxfImport, InsertBombIsRefusedQuicklyInLittleMemory)
{
    const std::string said = dir_.path() + "/said.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only what the import prints: a dialog headless goes to stdout.
        if (!freopen(said.c_str(), "w", stdout))
            _exit(2);
        VorlObject *drawing = load_dxf_file((kDxfDir + "insert_bomb.dxf").c_str());
        fflush(stdout);
        _exit(drawing ? 1 : 0);
    }
    int status = 0;
    struct rusage usage;
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the drawing was read";
    EXPECT_NE(read_file(said).find("The drawing is not loaded: the copies its inserts make would "
                                   "take more than 512 MiB"),
              std::string::npos)
        << read_file(said);
    EXPECT_LT(seconds, scaled_seconds(20));
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "KiB at the peak";
    printf("insert bomb refused in %.2f s, peak %ld KiB\n", seconds, usage.ru_maxrss);
}

// A drawing damaged in every line, one way at a time: each copy is
// refused with a reason, read with a note, or read to the whole drawing.
TEST_F(DxfImport, EveryDamagedCopyIsRefusedToldOrReadWhole)
{
    std::string font = std::string(VORL_FIXTURES_DIR) + "/fonts/font2.vorl";
    char *saved = prefs.fontpath;
    prefs.fontpath = &font[0];
    prefs.dxf_circle_points = 8;
    // Groups at their defaults (0, no extrusion) are left out, as writers
    // leave them out.
    const std::string drawing = dxf(R"(
        0 BLOCK
        2 leg
        0 LINE
        31 -1
        0 ENDBLK
        0 LINE
        62 1
        11 -1
        21 2
        31 -3
        0 3DFACE
        30 4
        11 2
        31 4
        12 2
        22 2
        32 4
        23 2
        33 4
        0 POLYLINE
        70 8
        0 VERTEX
        70 32
        10 1
        0 VERTEX
        70 32
        20 2
        30 2
        0 SEQEND
        0 POLYLINE
        70 64
        0 VERTEX
        70 192
        30 5
        0 VERTEX
        70 192
        10 1
        30 5
        0 VERTEX
        70 192
        20 1
        30 5
        0 VERTEX
        70 128
        71 1
        72 2
        73 3
        0 SEQEND
        0 LWPOLYLINE
        70 1
        38 2
        10 0
        20 0
        10 3
        20 3
        0 CIRCLE
        10 5
        30 1
        40 2
        0 ARC
        30 2
        40 1
        51 90
        230 -1
        0 TEXT
        30 3
        40 2
        1 AB
        0 INSERT
        2 leg
        10 4
        41 2
        50 90)");
    expect_refused_told_or_whole(drawing, file_mutations(drawing, false),
                                 [this](const std::string &text, std::string *notes) {
                                     VorlObject *top = read(text);
                                     *notes = notes_;
                                     return mutation_digest(top);
                                 });
    prefs.fontpath = saved;
}

} // namespace

// Every model file the program writes, of scenes drawn at random, reads
// back through the registry with no box: a file this program wrote, or any
// valid file, is never reported damaged. What the format keeps of the scene
// comes back.
#include "formats/format_table.h"
#include "model/hierarchy.h"
#include "model/native_file.h"
#include "model/vector_area.h"
#include "model/world.h"
#include "import_fixture.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// A convex polygon of corners points in a random plane: its corners at
// increasing angles on a circle, so that any triangulation keeps its area.
std::vector<point3_t> convex_polygon(std::mt19937 &random, int corners, float scale,
                                     point3_t centre)
{
    std::uniform_real_distribution<float> unit(-1, 1);
    point3_t u = {unit(random), unit(random), unit(random)};
    point3_t n = {unit(random), unit(random), unit(random)};
    // v = n x u, then u = v x n: an orthogonal pair in the plane.
    auto cross = [](point3_t a, point3_t b) {
        return point3_t{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    auto unit_of = [](point3_t a) {
        const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
        return length > 1e-3f ? point3_t{a.x / length, a.y / length, a.z / length}
                              : point3_t{1, 0, 0};
    };
    point3_t v = unit_of(cross(n, u));
    if (v.x == 1 && v.y == 0 && v.z == 0)
        n = {0, 0, 1};
    v = unit_of(cross(n, u));
    u = unit_of(cross(v, n));
    std::vector<float> angles(corners);
    for (float &angle : angles)
        angle = std::uniform_real_distribution<float>(0, 6.2831853f)(random);
    std::sort(angles.begin(), angles.end());
    std::vector<point3_t> points;
    for (float angle : angles) {
        const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
        points.push_back({centre.x + c * u.x + s * v.x, centre.y + c * u.y + s * v.y,
                          centre.z + c * u.z + s * v.z});
    }
    return points;
}

// Names writers must carry: blanks, quotes, a backslash inside, letters
// beyond ASCII, long ones sharing their start.
const char *const kNames[] = {"box",          "two words",        "quote\"d", "back\\slash",
                              "\xc3\xbcml\xc3\xa4ut", "a-b_c.1", "longnameshared1",
                              "longnameshared2"};

// A scene of a few objects, some in groups, each of convex polygons with
// materials of the palette; well apart, so no two share a vertex.
void draw_scene(std::mt19937 &random, int materials)
{
    std::uniform_int_distribution<int> pick(0, 7);
    const int objects = 1 + (int)(random() % 4);
    VorlObject *group = nullptr;
    for (int k = 0; k < objects; k++) {
        std::vector<point3_t> points;
        std::vector<std::vector<int>> polygons;
        const int count = 1 + (int)(random() % 5);
        const float scale = std::pow(10.0f, std::uniform_real_distribution<float>(-2, 3)(random));
        for (int p = 0; p < count; p++) {
            const point3_t centre = {30.0f * k * scale, 5.0f * p * scale, 0};
            const std::vector<point3_t> corners =
                convex_polygon(random, 3 + (int)(random() % 5), scale, centre);
            std::vector<int> polygon;
            for (const point3_t &corner : corners) {
                polygon.push_back((int)points.size());
                points.push_back(corner);
            }
            polygons.push_back(polygon);
        }
        VorlObject *object = fixture::mesh(kNames[pick(random)], points, polygons);
        for (listitem *link = object->surfacelist; link; link = link->next)
            surface_set_col((Surface *)link->data, (int)(random() % materials));
        if (random() % 3 == 0) {
            if (!group)
                group = fixture::add_to_world(fixture::group(kNames[pick(random)]));
            fixture::add(group, object);
        } else {
            fixture::add_to_world(object);
        }
    }
}

// What a format keeps of a scene: the area of its polygons and the box
// around their corners.
struct Extent {
    double area = 0;
    point3_t low = {1e30f, 1e30f, 1e30f}, high = {-1e30f, -1e30f, -1e30f};
    int polygons = 0;
};

Extent extent_of(VorlObject *root)
{
    Extent extent;
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            if (surface->type != SURFACE_POLYGON)
                continue;
            extent.polygons++;
            extent.area += surface_vector_area(surface).length() / 2;
            for (listitem *corner = surface->corners; corner; corner = corner->next) {
                const point3_t &p = ((svertex_t *)corner->data)->vertex->position;
                extent.low = {std::min(extent.low.x, p.x), std::min(extent.low.y, p.y),
                              std::min(extent.low.z, p.z)};
                extent.high = {std::max(extent.high.x, p.x), std::max(extent.high.y, p.y),
                               std::max(extent.high.z, p.z)};
            }
        }
    return extent;
}

void expect_near(double read, double written, double tolerance, const char *what)
{
    EXPECT_LE(std::fabs(read - written), tolerance * std::max(1.0, std::fabs(written)))
        << what << ": read " << read << ", written " << written;
}

class WrittenFiles : public ImportTest {
protected:
    void SetUp() override
    {
        ImportTest::SetUp();
        if (!vorl_get_file_importer_by_suffix(".wrl"))
            vorl_register_internal_file_importers();
        if (!vorl_exporter_get_by_name("VRML1"))
            vorl_register_internal_file_exporters();
    }
};

TEST_F(WrittenFiles, ReadBackWithNoBoxAndTheScene)
{
    // The writers that have a reader, and how near each keeps positions
    // (MD2 packs them into bytes).
    const struct {
        const char *exporter; // NULL: the native file
        const char *suffix;
        double tolerance;
    } kFormats[] = {
        {nullptr, ".vorl", 1e-6}, {"VRML1", ".wrl", 1e-4}, {"INVENTOR", ".wrl", 1e-4},
        {"3DS", ".3ds", 1e-4},    {"TRI", ".tri", 1e-4},   {"QUAKEMD2", ".md2", 0.05},
    };
    std::mt19937 random(20261217);
    const int materials = 3;
    for (int scene = 0; scene < 12; scene++) {
        fixture::reset_scene();
        create_palette();
        for (int m = 0; m < materials; m++)
            material_of(0.25f * m, 1 - 0.25f * m, 0.5f);
        draw_scene(random, materials);
        const Extent written = extent_of(world);
        for (const auto &format : kFormats) {
            SCOPED_TRACE("scene " + std::to_string(scene) + " " +
                         (format.exporter ? format.exporter : "native"));
            const std::string path =
                dir_.path() + "/scene" + std::to_string(scene) + format.suffix;
            testing::internal::CaptureStdout();
            const int saved = format.exporter
                                  ? vorl_exporter_write_file(format.exporter, path.c_str())
                                  : write_vorl(path.c_str());
            testing::internal::GetCapturedStdout();
            ASSERT_EQ(saved, 1);
            UiSink ui;
            testing::internal::CaptureStdout();
            VorlObject *model = vorl_import_file(path.c_str());
            testing::internal::GetCapturedStdout();
            ASSERT_NE(model, nullptr);
            read_.push_back(model);
            const std::vector<std::string> boxes = ui.calls("tk_messageBox");
            EXPECT_TRUE(boxes.empty()) << boxes[0];
            const Extent read = extent_of(model);
            const double size = std::max({written.high.x - written.low.x,
                                          written.high.y - written.low.y,
                                          written.high.z - written.low.z});
            expect_near(read.area, written.area, format.tolerance * 4, "area");
            for (int axis = 0; axis < 3; axis++) {
                expect_near((&read.low.x)[axis] / size, (&written.low.x)[axis] / size,
                            format.tolerance, "low corner");
                expect_near((&read.high.x)[axis] / size, (&written.high.x)[axis] / size,
                            format.tolerance, "high corner");
            }
        }
    }
}

} // namespace

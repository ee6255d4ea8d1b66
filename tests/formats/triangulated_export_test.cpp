// triangulated_export_test.cpp: random closed meshes from a fixed seed
// (twisted prisms with concave caps, their subdivided copies committed,
// non-planar quads, corners on straight sides, a corner repeated, boolean
// results) and subdivided letters through every exporter that writes triangles and has a reader:
// read back, each is closed, has no facet of zero area and keeps the area
// of its surfaces. admesh checks the STL files as a peer.
#include "import_fixture.h"
#include "model/bounds.h"
#include "model/hierarchy.h"
#include "model/subdivision_level.h"
#include "model/vector_area.h"
#include "modelling/boolean.h"
#include "modelling/ft_font.h"
#include "modelling/subdivision.h"
#include "shell/selection.h"
#include "stl_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using Triangle = std::array<point3_t, 3>;

// Uniform in [low, high), the same on every library.
double uniform(std::mt19937 &random, double low, double high)
{
    // The raw output of std::mt19937 is fixed by the standard, unlike the library's distribution
    // classes, so dividing it by 2^32 gives a value in [0, 1) that is the same everywhere; a draw
    // of 2^31 with low 0.2 and high 0.8 gives 0.5.
    return low + (high - low) * (random() / 4294967296.0);
}

// A prism over a star-shaped outline of `corners` corners: a concave cap
// at z = 0 and one at z = 1, the top turned by `twist` steps of the
// outline so that the side quads are not planar. With `split_sides` a
// side is cut in two at a corner put halfway along the caps' edges (which
// then have a corner on a straight side); with `repeat` a top corner is
// listed twice in a row. Closed, facing out.
VorlObject *prism(std::mt19937 &random, int corners, double twist, bool split_sides, bool repeat)
{
    // Corner i's angle falls inside the i-th of `corners` equal sectors, at 0.2 to 0.8 of the
    // sector, so the angles strictly increase around the origin; radii from 0.4 to 1.0 then make
    // the outline star-shaped and, in general, concave.
    std::vector<double> angles, radii;
    for (int i = 0; i < corners; i++) {
        angles.push_back(2 * M_PI * (i + uniform(random, 0.2, 0.8)) / corners);
        radii.push_back(uniform(random, 0.4, 1.0));
    }
    std::vector<point3_t> points;
    std::vector<int> bottom, top;
    std::vector<std::vector<int>> polygons;
    // Each call appends a new point and returns its index, so the bottom and top rings never share
    // a point, even at the same place.
    auto ring_point = [&](double at, int level) {
        // at: a place along the outline, whole numbers at its corners.
        const int i = (int)std::floor(at) % corners, j = (i + 1) % corners;
        const double f = at - std::floor(at);
        const double a = angles[i], b = angles[j] + (j == 0 ? 2 * M_PI : 0);
        const double x0 = radii[i] * std::cos(a), y0 = radii[i] * std::sin(a);
        const double x1 = radii[j] * std::cos(b), y1 = radii[j] * std::sin(b);
        // Level 0 is not turned; level 1 is turned by `twist` sector widths, e.g. 5 corners and
        // twist 0.5 turn the top by 0.2π, 36 degrees.
        const double turn = level * twist * 2 * M_PI / corners;
        // Interpolating x and y linearly puts a half place on the straight chord between two
        // corners, which gives the caps a corner on a straight side.
        const double x = x0 + f * (x1 - x0), y = y0 + f * (y1 - y0);
        points.push_back({float(x * std::cos(turn) - y * std::sin(turn)),
                          float(x * std::sin(turn) + y * std::cos(turn)), float(level)});
        return (int)points.size() - 1;
    };
    std::vector<double> places;
    for (int i = 0; i < corners; i++) {
        places.push_back(i);
        // About one corner in three gets an extra place halfway to the next corner, and only when
        // `split_sides` is set.
        if (split_sides && random() % 3 == 0)
            places.push_back(i + 0.5);
    }
    for (double at : places) {
        bottom.push_back(ring_point(at, 0));
        top.push_back(ring_point(at, 1));
    }
    const size_t n = places.size();
    // Side quad i runs bottom[i], bottom[j], top[j], top[i], so its bottom edge runs the opposite
    // way to the reversed bottom cap and its top edge the opposite way to the top cap, which keeps
    // every edge used once in each direction.
    for (size_t i = 0; i < n; i++) {
        const size_t j = (i + 1) % n;
        polygons.push_back({bottom[i], bottom[j], top[j], top[i]});
    }
    std::vector<int> top_cap = top;
    // The second corner is inserted again right after itself, so the top cap has two consecutive
    // equal indices: a zero-length edge.
    if (repeat)
        top_cap.insert(top_cap.begin() + 1, top_cap[1]);
    polygons.push_back(top_cap);
    polygons.push_back(std::vector<int>(bottom.rbegin(), bottom.rend()));
    return fixture::mesh("prism", points, polygons);
}

// The object committed at its subdivision level: quads over new vertices.
void commit_subdivision(VorlObject *object, int level)
{
    // The object is added to the world and made the only selected object before the commit; the
    // level read back as 0 shows the subdivision was baked into its vertices and surfaces.
    fixture::add_to_world(object);
    ASSERT_EQ(vorl_object_set_subdivision_level(object, level), 1);
    selectmode = kSelectObject;
    clear_selection();
    vorl_select_object(object);
    selected_commit_subdivisions();
    ASSERT_EQ(object->subdivision_level, 0);
}

// Each vertex moves independently by up to ±amount on each axis, which makes most quads
// non-planar; normals are recomputed because the positions changed.
void jitter(std::mt19937 &random, VorlObject *object, float amount)
{
    for (listitem *link = object->vertexlist; link; link = link->next) {
        point3_t &p = static_cast<Vertex *>(link->data)->position;
        p = {p.x + float(uniform(random, -amount, amount)),
             p.y + float(uniform(random, -amount, amount)),
             p.z + float(uniform(random, -amount, amount))};
    }
    object_calc_normals_force(object);
}

// The area of the surfaces' vector areas is a lower bound on any triangulation's area; only when
// every polygon is planar must the triangles' area equal it.
struct Expected {
    double area = 0;    // at least this: the surfaces' vector areas
    bool planar = true; // then exactly this
};

// What the object's polygons must come to, written as triangles.
Expected expected_of(VorlObject *object)
{
    Expected expected;
    for (Surface *surface : surfaces_of(object)) {
        // Lines and surfaces with fewer than three corners produce no triangles, so they add
        // nothing to the expectation.
        if (surface->type != SURFACE_POLYGON || surface->corner_count < 3)
            continue;
        const VectorArea area = surface_vector_area(surface);
        // Half the length of a polygon's vector area is its area when planar; for a bent polygon
        // any triangulation covers at least this much, since the triangles' vector areas sum to
        // the same vector.
        expected.area += area.length() / 2;
        const point3_t q = corners_of(surface)[0]->vertex->position;
        for (svertex_t *corner : corners_of(surface)) {
            const point3_t &p = corner->vertex->position;
            // The dot product with the vector area, divided by its length, is the corner's
            // distance from the plane through the first corner, so a corner more than 1e-6 away
            // marks the object as not planar.
            const double offset = (double(p.x) - q.x) * area.x + (double(p.y) - q.y) * area.y +
                                  (double(p.z) - q.z) * area.z;
            if (std::fabs(offset) > 1e-6 * area.length())
                expected.planar = false;
        }
    }
    return expected;
}

using Key = std::tuple<float, float, float>;

// Keys compare exact float coordinates, so two vertices at the same position count as one place
// when edges are matched.
Key key_of(const point3_t &p)
{
    return Key(p.x, p.y, p.z);
}

// Half the length of the cross product of two edges, computed in double; it is exactly zero only
// when the corners are collinear or coincide.
double area_of(const Triangle &t)
{
    const double u[3] = {double(t[1].x) - t[0].x, double(t[1].y) - t[0].y, double(t[1].z) - t[0].z};
    const double v[3] = {double(t[2].x) - t[0].x, double(t[2].y) - t[0].y, double(t[2].z) - t[0].z};
    const double c[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]) / 2;
}

// Closed: every edge, between two places, used by exactly two triangles,
// once each way; no triangle of zero area; the area the surfaces had.
void expect_sound(const std::vector<Triangle> &triangles, const Expected &expected)
{
    // For each unordered pair of places, `first` counts traversals from the smaller key to the
    // larger and `second` the reverse; a closed, consistently facing mesh gives (1, 1) on every
    // edge, e.g. A to B in one triangle and B to A in its neighbour.
    std::map<std::pair<Key, Key>, std::pair<int, int>> uses; // each way
    double area = 0;
    int flat = 0;
    for (const Triangle &t : triangles) {
        const double a = area_of(t);
        area += a;
        flat += a == 0;
        for (int k = 0; k < 3; k++) {
            const Key from = key_of(t[k]), to = key_of(t[(k + 1) % 3]);
            if (from < to)
                uses[{from, to}].first++;
            else
                uses[{to, from}].second++;
        }
    }
    int open = 0;
    for (const auto &edge : uses)
        open += edge.second != std::make_pair(1, 1);
    EXPECT_EQ(open, 0) << "edges not used once each way";
    EXPECT_EQ(flat, 0) << "facets of zero area";
    // A relative tolerance of 1e-5 leaves room for float rounding of positions written to and read
    // from the files.
    EXPECT_GE(area, expected.area * (1 - 1e-5));
    if (expected.planar) {
        EXPECT_NEAR(area, expected.area, expected.area * 1e-5);
    }
}

// Every polygon of the object and its descendants, as triangles.
void triangles_in(VorlObject *object, std::vector<Triangle> *out)
{
    for (Surface *surface : surfaces_of(object)) {
        if (surface->type != SURFACE_POLYGON)
            continue;
        std::vector<svertex_t *> corners = corners_of(surface);
        // Each polygon read back must be a triangle; one that is not is reported and left out of
        // the list.
        EXPECT_EQ(corners.size(), 3u);
        if (corners.size() == 3)
            out->push_back({corners[0]->vertex->position, corners[1]->vertex->position,
                            corners[2]->vertex->position});
    }
    // Children are walked recursively, so a reader that builds a hierarchy still has all its
    // triangles checked.
    for (listitem *link = object->childrenlist; link; link = link->next)
        triangles_in(static_cast<VorlObject *>(link->data), out);
}

struct Mesh {
    std::string name;
    std::function<VorlObject *(std::mt19937 &)> build;
};

// Both operands go into the world before the boolean; afterwards they are deleted and any
// secondary result freed, so the caller holds only the primary result.
VorlObject *boolean_of(BooleanOperation operation, VorlObject *a, VorlObject *b)
{
    fixture::add_to_world(a);
    fixture::add_to_world(b);
    VorlObject *primary = nullptr, *secondary = nullptr;
    EXPECT_EQ(boolean_make_results(operation, a, b, &primary, &secondary), 1);
    object_delete(a);
    object_delete(b);
    if (secondary)
        object_free(secondary);
    return primary;
}

const std::vector<Mesh> &meshes()
{
    // Built once; each builder draws from the generator it is handed, so the meshes made depend on
    // the order of the list and the rounds.
    static const std::vector<Mesh> all = {
        {"twisted prism",
         [](std::mt19937 &r) {
             // 5 to 24 corners and a twist of 0.2 to 1.4 sector widths.
             return prism(r, 5 + r() % 20, uniform(r, 0.2, 1.4), false, false);
         }},
        {"prism with corners on its sides",
         [](std::mt19937 &r) { return prism(r, 5 + r() % 12, 0, true, false); }},
        {"prism with a corner repeated",
         [](std::mt19937 &r) { return prism(r, 5 + r() % 12, 0.3, false, true); }},
        {"jittered prism",
         [](std::mt19937 &r) {
             VorlObject *object = prism(r, 5 + r() % 12, 0.5, true, false);
             jitter(r, object, 0.15f);
             return object;
         }},
        {"subdivided twisted prism",
         [](std::mt19937 &r) {
             VorlObject *object = prism(r, 5 + r() % 8, uniform(r, 0.5, 1.5), false, false);
             commit_subdivision(object, 1 + r() % 2);
             return object;
         }},
        {"subdivided and jittered",
         [](std::mt19937 &r) {
             VorlObject *object = prism(r, 5 + r() % 8, 0.3, true, false);
             commit_subdivision(object, 2);
             jitter(r, object, 0.05f);
             return object;
         }},
        // The tessellator used to leave out half of a hundredth of these
        // quads: it saw them as triangles.
        {"subdivided letter",
         [](std::mt19937 &r) {
             // The font file must exist on the system; if the text cannot be built, null or an
             // empty group is returned and the test's ASSERT_NE or later checks report it.
             FTTextRequest request;
             request.fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
             const char *letters[] = {"g", "a", "s", "B"};
             request.text = letters[r() % 4];
             request.kind = FTTextKind::Extruded;
             request.faceSize = 12;
             request.depth = 1;
             std::string problem;
             VorlObject *group = BuildText(request, problem);
             EXPECT_NE(group, nullptr) << problem;
             if (!group || !group->childrenlist)
                 return group;
             VorlObject *glyph = static_cast<VorlObject *>(group->childrenlist->data);
             // The first glyph is detached from its group before the group is freed, so it
             // outlives the group and is subdivided on its own.
             object_remove_child_nocleanup(group, glyph);
             object_free(group);
             commit_subdivision(glyph, 1);
             return glyph;
         }},
        {"boolean union of boxes",
         [](std::mt19937 &r) {
             // Each coordinate of the second cube's place lies between 0.2 and 0.8, taken
             // independently per axis.
             const point3_t at = {float(uniform(r, 0.2, 0.8)), float(uniform(r, 0.2, 0.8)),
                                  float(uniform(r, 0.2, 0.8))};
             return boolean_of(kBooleanUnion, fixture::cube("a"), fixture::cube("b", at));
         }},
        {"boolean subtraction of a prism",
         [](std::mt19937 &r) {
             VorlObject *cutter = prism(r, 5 + r() % 6, 0, false, false);
             for (listitem *link = cutter->vertexlist; link; link = link->next) {
                 point3_t &p = static_cast<Vertex *>(link->data)->position;
                 // The cutter is shrunk to 0.3 of its size around (0.5, 0.5) and stretched so its
                 // z runs from -0.5 to 1.5 instead of 0 to 1.
                 p = {p.x * 0.3f + 0.5f, p.y * 0.3f + 0.5f, p.z * 2 - 0.5f};
             }
             object_calc_normals_force(cutter);
             return boolean_of(kBooleanSubtract, fixture::cube("a"), cutter);
         }},
    };
    return all;
}

using Reader = std::function<std::vector<Triangle>(const std::string &path)>;

// A null `read` means the file is read back through the program's own importer, chosen by the
// exporter's name.
struct Exporter {
    const char *name;
    const char *file;
    std::function<int(const std::string &path)> write;
    Reader read;
};

class TriangulatedExport : public ImportTest
{
  protected:
    std::vector<Triangle> read_object(VorlObject *(*reader)(char *), const std::string &path)
    {
        std::vector<Triangle> triangles;
        VorlObject *read = import_with(reader, path);
        EXPECT_NE(read, nullptr);
        if (read)
            triangles_in(read, &triangles);
        return triangles;
    }
};

TEST_F(TriangulatedExport, RandomClosedMeshesComeBackClosedWholeAndWithoutFlatFacets)
{
    const Exporter kExporters[] = {
        {"STL", "m.stl",
         [](const std::string &path) { return write_stl(const_cast<char *>(path.c_str()), world); },
         [](const std::string &path) {
             std::vector<Triangle> triangles;
             for (const Facet &facet : read_stl(path).facets)
                 triangles.push_back({facet.corners[0], facet.corners[1], facet.corners[2]});
             return triangles;
         }},
        {"triangles", "m.tri",
         [](const std::string &path) { return write_tri(const_cast<char *>(path.c_str()), world); },
         nullptr},
        {"3DS", "m.3ds", [](const std::string &path) { return write_3ds(path.c_str(), world); },
         nullptr},
    };
    const bool admesh = admesh_installed();
    // A fixed seed makes every run build the same meshes; each mesh gets three rounds drawn from
    // the same continuing stream.
    std::mt19937 random(1217);
    for (const Mesh &mesh : meshes()) {
        for (int round = 0; round < 3; round++) {
            SCOPED_TRACE(mesh.name + ", round " + std::to_string(round));
            // The scene and palette are reset for each mesh, so the world written by the exporters
            // holds only this object.
            fixture::reset_scene();
            create_palette();
            VorlObject *object = mesh.build(random);
            ASSERT_NE(object, nullptr);
            // Meshes already placed in the world, e.g. by commit_subdivision, are not added a
            // second time.
            if (!object->parent)
                fixture::add_to_world(object);
            // The expectation is taken from the object as built, before any exporter triangulates
            // it.
            const Expected expected = expected_of(object);
            for (const Exporter &exporter : kExporters) {
                SCOPED_TRACE(exporter.name);
                const std::string path = dir_.path() + "/" + exporter.file;
                testing::internal::CaptureStdout();
                const int written = exporter.write(path);
                testing::internal::GetCapturedStdout();
                ASSERT_EQ(written, 1);
                std::vector<Triangle> triangles;
                if (exporter.read)
                    triangles = exporter.read(path);
                else if (std::string(exporter.name) == "triangles")
                    triangles = read_object(vorl_import_tri, path);
                else
                    triangles = read_object([](char *p) { return vorl_import_3ds(p); }, path);
                expect_sound(triangles, expected);
                // admesh checks only the STL file and only when it is installed; each repair
                // counter at zero means it found nothing to fix.
                if (!admesh || std::string(exporter.name) != "STL")
                    continue;
                std::map<std::string, double> report = admesh_report(path);
                EXPECT_EQ(report["Number of parts"], 1);
                for (const char *field : {"Degenerate facets", "Edges fixed", "Facets removed",
                                          "Facets added", "Facets reversed", "Backwards edges"})
                    EXPECT_EQ(report[field], 0) << field;
            }
        }
    }
}

} // namespace

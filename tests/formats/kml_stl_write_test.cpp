// KML and ASCII STL writers: the KML document read back as XML (names,
// colours, closed rings of lon,lat,alt tuples around the reference point),
// the settings answer that lets an export go on, and STL solids read back
// by a small parser and checked by admesh when it is installed.
#include "import_fixture.h"
#include "stl_text.h"
#include "formats/format_table.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/primitives.h"
#include "model/subdivision_level.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "shell/prefs.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// ---------------------------------------------------------------------------
// KML
// ---------------------------------------------------------------------------

// A string preference as the scripts register and fill it.
void set_string_pref(const char *name, const char *text)
{
    prefspec *spec = vorl_prefs_get_spec(name);
    if (!spec)
        spec = vorl_create_and_link_pref(name, PREF_STRING, const_cast<char *>(""));
    ASSERT_NE(spec, nullptr);
    char **cell = static_cast<char **>(spec->value);
    vorl_pref_free_string(*cell);
    *cell = vorl_pref_alloc_string(text);
}

struct Placement {
    const char *longitude, *latitude, *altitude, *rotation, *name;
};

void set_placement(const Placement &placement)
{
    set_string_pref("kml_export_longitude", placement.longitude);
    set_string_pref("kml_export_latitude", placement.latitude);
    set_string_pref("kml_export_altitude", placement.altitude);
    set_string_pref("kml_export_rotation", placement.rotation);
    set_string_pref("kml_export_name", placement.name);
}

// A scene of one quadrilateral, its first corner at corner and the others
// at the origin, placed on the earth by placement.
void place_one_quad(const Placement &placement, const point3_t &corner)
{
    fixture::reset_scene();
    create_palette();
    fixture::add_to_world(
        fixture::mesh("q", {corner, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2, 3}}));
    set_placement(placement);
}

struct Tuple {
    double longitude, latitude, altitude;
};

struct Placemark {
    std::string colour;
    std::vector<Tuple> ring;
};

struct KmlFile {
    std::string namespace_uri;
    std::string name;
    std::vector<Placemark> placemarks;
};

// One "lon,lat,alt" tuple: three numbers, commas only between them.
bool parse_tuple(const std::string &word, Tuple *tuple)
{
    double values[3];
    const char *at = word.c_str();
    for (int k = 0; k < 3; k++) {
        char *end = nullptr;
        values[k] = strtod(at, &end);
        if (end == at || !std::isfinite(values[k]))
            return false;
        if (*end != (k < 2 ? ',' : '\0'))
            return false;
        at = end + 1;
    }
    *tuple = {values[0], values[1], values[2]};
    return true;
}

const char *text_at(const TiXmlHandle &handle)
{
    const TiXmlElement *element = handle.ToElement();
    return element && element->GetText() ? element->GetText() : "";
}

// The document read with TinyXML; a parse error or a malformed tuple fails
// the test.
KmlFile read_kml(const std::string &path)
{
    KmlFile kml;
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str())) {
        ADD_FAILURE() << "not well-formed: " << document.ErrorDesc() << " at line "
                      << document.ErrorRow();
        return kml;
    }
    const TiXmlElement *root = document.RootElement();
    if (!root || strcmp(root->Value(), "kml") != 0) {
        ADD_FAILURE() << "no kml element";
        return kml;
    }
    kml.namespace_uri = root->Attribute("xmlns") ? root->Attribute("xmlns") : "";
    TiXmlHandle body = TiXmlHandle(const_cast<TiXmlElement *>(root)).FirstChild("Document");
    kml.name = text_at(body.FirstChild("name"));
    for (TiXmlElement *mark = body.FirstChild("Placemark").ToElement(); mark;
         mark = mark->NextSiblingElement("Placemark")) {
        TiXmlHandle handle(mark);
        Placemark placemark;
        placemark.colour =
            text_at(handle.FirstChild("Style").FirstChild("PolyStyle").FirstChild("color"));
        std::istringstream words(text_at(handle.FirstChild("Polygon")
                                             .FirstChild("outerBoundaryIs")
                                             .FirstChild("LinearRing")
                                             .FirstChild("coordinates")));
        for (std::string word; words >> word;) {
            Tuple tuple;
            if (!parse_tuple(word, &tuple)) {
                ADD_FAILURE() << "not a lon,lat,alt tuple: \"" << word << "\"";
                return kml;
            }
            placemark.ring.push_back(tuple);
        }
        kml.placemarks.push_back(placemark);
    }
    return kml;
}

// Metres in a degree at latitudes 0 and 45, worked by hand from the series.
constexpr double kLatitudeDegreeAt0 = 111132.92 - 559.82 + 1.175 - 0.0023;
constexpr double kLongitudeDegreeAt0 = 111412.84 - 93.5 + 0.118;
constexpr double kLatitudeDegreeAt45 = 111132.92 - 1.175;
constexpr double kLongitudeDegreeAt45 = (111412.84 + 93.5 - 0.118) * 0.70710678118654752;

using Writer = int (*)(char *, VorlObject *);

// Exports the world with the writer to a file of the test's directory,
// stdout captured into out_. Results: the file's path.
template <Writer writer, const char *name> class WriteTest : public ImportTest
{
  protected:
    std::string export_world()
    {
        std::string path = dir_.path() + "/" + name;
        testing::internal::CaptureStdout();
        EXPECT_EQ(writer(&path[0], world), 1);
        out_ = testing::internal::GetCapturedStdout();
        return path;
    }
};

constexpr char kKmlName[] = "scene.kml";
constexpr char kStlName[] = "scene.stl";

class KmlWrite : public WriteTest<write_kml, kKmlName>
{
  protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        set_placement({"10", "0", "0", "0", "scene"});
    }
};

// Before the scripts register them, the placement preferences count as 0
// and the name as empty. A run of the whole executable in one process may
// have registered them already.
TEST(KmlPreferences, MissingOnesCountAsZeroAndEmpty)
{
    if (vorl_prefs_get_spec("kml_export_longitude"))
        GTEST_SKIP() << "the preferences were registered by an earlier test of this process";
    fixture::reset_scene();
    create_palette();
    fixture::add_to_world(fixture::cube("box", {0, 2, 0}, 1));
    TempDir dir("vorl_kml_");
    std::string path = dir.path() + "/bare.kml";
    testing::internal::CaptureStderr();
    EXPECT_EQ(write_kml(&path[0], world), 1);
    testing::internal::GetCapturedStderr();
    const KmlFile kml = read_kml(path);
    EXPECT_EQ(kml.name, "");
    ASSERT_EQ(kml.placemarks.size(), 6u);
    for (const Placemark &placemark : kml.placemarks)
        for (const Tuple &tuple : placemark.ring) {
            EXPECT_NEAR(tuple.longitude, 0, 1e-4);
            EXPECT_NEAR(tuple.latitude, 0, 1e-4);
            EXPECT_TRUE(tuple.altitude >= 2 && tuple.altitude <= 3) << tuple.altitude;
        }
}

TEST(KmlDegrees, MetresInADegreeFollowTheSeries)
{
    const struct {
        double latitude, per_latitude, per_longitude;
    } kCases[] = {
        {0, kLatitudeDegreeAt0, kLongitudeDegreeAt0},
        {45, kLatitudeDegreeAt45, kLongitudeDegreeAt45},
        {-45, kLatitudeDegreeAt45, kLongitudeDegreeAt45},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.latitude);
        float per_latitude = 0, per_longitude = 0;
        calc_metres_in_degree(c.latitude, &per_latitude, &per_longitude);
        EXPECT_NEAR(per_latitude, c.per_latitude, 0.01);
        EXPECT_NEAR(per_longitude, c.per_longitude, 0.01);
    }
}

// One corner placed: the first tuple of the only placemark.
TEST_F(KmlWrite, CornersBecomeDegreesAroundTheReferencePoint)
{
    const float east = (float)kLongitudeDegreeAt0, north = (float)kLatitudeDegreeAt0;
    const struct {
        Placement placement;
        point3_t corner;
        Tuple tuple;
    } kCases[] = {
        // x is a degree of longitude at the equator, y a height.
        {{"10", "0", "0", "0", "a"}, {east, 5, 0}, {9, 0, 5}},
        // z is a degree of latitude; the altitude adds to y.
        {{"10", "0", "2.5", "0", "a"}, {0, 5, north}, {10, 1, 7.5}},
        // The rotation turns like a compass heading: +z (north) goes to
        // -x (east) at 90 degrees, to +x (west) at -90.
        {{"-3", "0", "0", "90", "a"}, {0, 0, east}, {-2, 0, 0}},
        {{"-3", "0", "0", "-90", "a"}, {0, 0, east}, {-4, 0, 0}},
        {{"-3", "0", "0", "450", "a"}, {0, 0, east}, {-2, 0, 0}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.placement.longitude << " " << c.placement.rotation);
        place_one_quad(c.placement, c.corner);
        const std::string path = export_world();
        const KmlFile kml = read_kml(path);
        ASSERT_EQ(kml.placemarks.size(), 1u);
        ASSERT_EQ(kml.placemarks[0].ring.size(), 5u);
        const Tuple &tuple = kml.placemarks[0].ring[0];
        // 1e-6 degrees: about ten centimetres, the float turn's error.
        EXPECT_NEAR(tuple.longitude, c.tuple.longitude, 1e-6);
        EXPECT_NEAR(tuple.latitude, c.tuple.latitude, 1e-6);
        EXPECT_NEAR(tuple.altitude, c.tuple.altitude, 1e-6);
        if (&c == &kCases[0]) {
            const std::string text = read_file(path);
            EXPECT_NE(text.find("<coordinates>\n9.0000000000,0.0000000000,5.0000000000\n"),
                      std::string::npos);
        }
    }
}

TEST_F(KmlWrite, DocumentIsWellFormedWithClosedRingsAroundTheReferencePoint)
{
    set_placement({"10", "45", "100", "30", "A&B<x>\"'"});
    VorlObject *box = fixture::cube("box", {-1, 0, -1}, 2);
    for (Surface *surface : surfaces_of(box))
        surface_set_col(surface, material_of(1, 0, 0));
    VorlObject *outer = fixture::add_to_world(fixture::group("outer"));
    fixture::add(outer, box);
    VorlObject *flat = fixture::add_to_world(fixture::triangle("flat", {3, 0, 0}));
    surface_set_col(surfaces_of(flat).at(0), material_of(0, 0, 1));
    VorlObject *smooth = fixture::add_to_world(fixture::cube("smooth", {0, 0, 4}));
    ASSERT_EQ(vorl_object_set_subdivision_level(smooth, 1), 1);
    VorlObject *refined = vorl_object_get_subdivision(smooth);
    ASSERT_NE(refined, nullptr);
    const size_t refined_count = surfaces_of(refined).size();
    EXPECT_GT(refined_count, 6u);

    const KmlFile kml = read_kml(export_world());
    EXPECT_EQ(kml.namespace_uri, "http://earth.google.com/kml/2.1");
    EXPECT_EQ(kml.name, "A&B<x>\"'");
    ASSERT_EQ(kml.placemarks.size(), 6 + 1 + refined_count);
    std::map<std::string, int> colours;
    for (const Placemark &placemark : kml.placemarks) {
        colours[placemark.colour]++;
        ASSERT_GE(placemark.ring.size(), 4u);
        const Tuple &first = placemark.ring.front(), &last = placemark.ring.back();
        EXPECT_EQ(first.longitude, last.longitude);
        EXPECT_EQ(first.latitude, last.latitude);
        EXPECT_EQ(first.altitude, last.altitude);
        for (const Tuple &tuple : placemark.ring) {
            // The scene spans a few metres: well within 0.001 degrees.
            EXPECT_NEAR(tuple.longitude, 10, 1e-3);
            EXPECT_NEAR(tuple.latitude, 45, 1e-3);
            EXPECT_TRUE(tuple.altitude >= 100 && tuple.altitude <= 102) << tuple.altitude;
        }
    }
    // The box's six quads: four corners and the first again; the triangle:
    // each corner twice and the first again.
    EXPECT_EQ(colours["ff0000ff"], 6);
    EXPECT_EQ(colours["ffff0000"], 1);
    for (const Placemark &placemark : kml.placemarks)
        EXPECT_EQ(placemark.ring.size(), placemark.colour == "ffff0000" ? 7u : 5u);
}

// The registry runs the settings procedure before it asks for a file name;
// only the exact answer "true" goes on.
TEST_F(KmlWrite, SettingsAnswerTrueAloneLetsTheExportGoOn)
{
    vorl_register_internal_file_exporters();
    fixture::build_scene("cube");
    UiSink sink;
    const std::string path = dir_.path() + "/chosen.kml";
    sink.eval(("proc get_exportfilename {args} {return " + path + "}").c_str());
    const struct {
        const char *answer;
        int goes_on;
    } kCases[] = {{"true", 1}, {"True", 0}, {"true ", 0}, {" true", 0}, {"", 0}, {"1", 0}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(std::string("\"") + c.answer + "\"");
        remove(path.c_str());
        sink.eval(("proc kml_settings {} {return {" + std::string(c.answer) + "}}").c_str());
        EXPECT_EQ(kml_settings(), c.goes_on);
        testing::internal::CaptureStdout();
        vorl_exporter_select_file("KML");
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(access(path.c_str(), F_OK) == 0, c.goes_on == 1);
    }
}

// A setting that is not the whole of a finite number (a script or the
// preferences file may set any text) writes no file, where it wrote 0 for
// "abc", "" and "1e-400" and 12 for "12,5"; an earlier file stays as it
// was; the box names the setting.
TEST_F(KmlWrite, SettingsThatAreNotFiniteNumbersWriteNoFile)
{
    fixture::build_scene("cube");
    const std::string path = dir_.path() + "/kept.kml";
    ASSERT_TRUE(write_file(path, "earlier"));
    const struct {
        Placement placement;
        const char *setting;
    } kCases[] = {
        {{"nan", "0", "0", "0", "n"}, "kml_export_longitude"},
        {{"10", "inf", "0", "0", "n"}, "kml_export_latitude"},
        {{"10", "0", "-inf", "0", "n"}, "kml_export_altitude"},
        {{"10", "0", "0", "1e999", "n"}, "kml_export_rotation"},
        {{"abc", "0", "0", "0", "n"}, "kml_export_longitude"},
        {{"", "0", "0", "0", "n"}, "kml_export_longitude"},
        {{"1e-400", "0", "0", "0", "n"}, "kml_export_longitude"},
        {{"12,5", "0", "0", "0", "n"}, "kml_export_longitude"},
        {{"10", "west", "0", "0", "n"}, "kml_export_latitude"},
        {{"10", "0", "2.5m", "0", "n"}, "kml_export_altitude"},
        {{"10", "0", "0", "0x10", "n"}, "kml_export_rotation"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.setting);
        set_placement(c.placement);
        UiSink sink;
        std::string writable = path;
        EXPECT_EQ(write_kml(&writable[0], world), 0);
        EXPECT_EQ(sink.calls("tk_messageBox"),
                  std::vector<std::string>{std::string("KML Exporter: the setting ") + c.setting +
                                           " is not a finite number - file '" + path +
                                           "' not written"});
        EXPECT_EQ(read_file(path), "earlier");
    }
}

// Globe viewers refuse a latitude beyond a pole and a longitude outside -180
// to 180: a reference point off the earth or a corner past a pole writes no
// file and says why, where the file was written and reported as done; a
// corner past the date line is the same place written from the other side.
TEST_F(KmlWrite, PlacesOffTheEarthWriteNoFileAndTheDateLineWraps)
{
    const float east = (float)kLongitudeDegreeAt0, north = (float)kLatitudeDegreeAt0;
    const std::string path = dir_.path() + "/kept.kml";
    const struct {
        Placement placement;
        point3_t corner;
        const char *said; // NULL: written
        double longitude;
    } kCases[] = {
        {{"0", "95", "0", "0", "n"}, {0, 0, 0},
         "the reference point at longitude 0, latitude 95 lies outside -180 to 180 and -90 to 90 "
         "degrees",
         0},
        {{"200", "0", "0", "0", "n"}, {0, 0, 0},
         "the reference point at longitude 200, latitude 0 lies outside -180 to 180 and -90 to 90 "
         "degrees",
         0},
        {{"0", "-89.5", "0", "0", "n"}, {0, 0, -north}, "falls at latitude -90.", 0},
        {{"179.5", "0", "0", "0", "n"}, {-east, 0, 0}, nullptr, -179.5},
        {{"-180", "0", "0", "0", "n"}, {0, 0, 0}, nullptr, -180},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(testing::Message() << c.placement.longitude << " " << c.placement.latitude);
        place_one_quad(c.placement, c.corner);
        ASSERT_TRUE(write_file(path, "earlier"));
        UiSink sink;
        std::string writable = path;
        testing::internal::CaptureStdout();
        EXPECT_EQ(write_kml(&writable[0], world), c.said ? 0 : 1);
        testing::internal::GetCapturedStdout();
        const std::vector<std::string> boxes = sink.calls("tk_messageBox");
        if (c.said) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(c.said), std::string::npos) << boxes[0];
            EXPECT_NE(boxes[0].find("file '" + path + "' not written"), std::string::npos);
            EXPECT_EQ(read_file(path), "earlier");
            continue;
        }
        EXPECT_TRUE(boxes.empty());
        const KmlFile kml = read_kml(path);
        ASSERT_EQ(kml.placemarks.size(), 1u);
        ASSERT_FALSE(kml.placemarks[0].ring.empty());
        EXPECT_NEAR(kml.placemarks[0].ring[0].longitude, c.longitude, 1e-6);
    }
}

// ---------------------------------------------------------------------------
// STL
// ---------------------------------------------------------------------------

using StlWrite = WriteTest<write_stl, kStlName>;

// Closed convex solids about a centre: unit normals that agree with the
// corners' turn and point away from the centre, and, by admesh, one part
// without open edges, degenerate facets or reversed normals.
TEST_F(StlWrite, ClosedSolidsAreSoundForAdmesh)
{
    const struct {
        const char *label;
        size_t facets; // 0: any number
        std::function<VorlObject *()> build;
        point3_t centre;
    } kCases[] = {
        {"cube",
         12,
         [] {
             return fixture::cube("box", {-1, -1, -1}, 2);
         },
         {0, 0, 0}},
        {"sphere",
         0,
         [] {
             return add_sphere_size_centre({1, 1, 1}, {2, 0, 0});
         },
         {2, 0, 0}},
        // The control cage is written: still the closed sphere.
        {"subdivided sphere",
         0,
         [] {
             VorlObject *sphere = add_sphere_size_centre({1, 2, 1}, {0, 0, 3});
             EXPECT_EQ(vorl_object_set_subdivision_level(sphere, 2), 1);
             return sphere;
         },
         {0, 0, 3}},
    };
    const bool admesh = admesh_installed();
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        create_palette();
        VorlObject *solid = c.build();
        ASSERT_NE(solid, nullptr);
        // A group above it: objects below the world's children are written.
        fixture::add(fixture::add_to_world(fixture::group("holder")), solid);
        const std::string path = export_world();
        const StlFile stl = read_stl(path);
        EXPECT_EQ(stl.header, "solid stl file generated from Vorl");
        if (c.facets) {
            EXPECT_EQ(stl.facets.size(), c.facets);
        }
        ASSERT_GT(stl.facets.size(), 0u);
        for (const Facet &facet : stl.facets) {
            EXPECT_NEAR(dot(facet.normal, facet.normal), 1, 1e-5);
            const point3_t turn = cross(minus(facet.corners[1], facet.corners[0]),
                                        minus(facet.corners[2], facet.corners[0]));
            EXPECT_GT(dot(turn, facet.normal), 0);
            const point3_t middle = {
                (facet.corners[0].x + facet.corners[1].x + facet.corners[2].x) / 3,
                (facet.corners[0].y + facet.corners[1].y + facet.corners[2].y) / 3,
                (facet.corners[0].z + facet.corners[1].z + facet.corners[2].z) / 3};
            EXPECT_GT(dot(facet.normal, minus(middle, c.centre)), 0);
        }
        if (!admesh)
            continue;
        std::map<std::string, double> report = admesh_report(path);
        EXPECT_EQ(report["Number of facets"], (double)stl.facets.size());
        EXPECT_EQ(report["Number of parts"], 1);
        EXPECT_GT(report["Volume"], 0);
        for (const char *field :
             {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
              "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
            ASSERT_EQ(report.count(field), 1u) << field;
            EXPECT_EQ(report[field], 0) << field;
        }
    }
    if (!admesh)
        GTEST_SKIP() << "admesh is not installed: the solids were checked by the test only";
}

// Polygons of more than three corners become triangles; lines and objects
// of lines alone write no facet.
TEST_F(StlWrite, PolygonsBecomeTrianglesAndLinesAreLeftOut)
{
    const std::vector<point3_t> pentagon = {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}};
    const struct {
        const char *label;
        std::function<void()> build;
        size_t facets;
    } kCases[] = {
        {"2 x 3 grid", [] { fixture::add_to_world(fixture::grid("g", 2, 3)); }, 12},
        {"pentagon",
         [&] {
             fixture::add_to_world(fixture::mesh("p", pentagon, {{0, 1, 2, 3, 4}}));
         },
         3},
        {"lines",
         [&] {
             VorlObject *lines = fixture::mesh("l", pentagon, {{0, 1, 2, 3, 4}, {0, 1}});
             for (Surface *surface : surfaces_of(lines))
                 surface_set_type(surface, SURFACE_LINE);
             fixture::add_to_world(lines);
         },
         0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        fixture::reset_scene();
        create_palette();
        c.build();
        const std::string path = export_world();
        const StlFile stl = read_stl(path);
        EXPECT_EQ(stl.facets.size(), c.facets);
        for (const Facet &facet : stl.facets)
            EXPECT_NEAR(facet.normal.z, 1, 1e-6);
        if (c.facets == 0) {
            EXPECT_EQ(read_file(path), "solid stl file generated from Vorl\nendsolid\n");
        }
    }
}

// Numbers far from 1 and halfway digits come out as "%f" writes them where
// that reads back as the same float; small ones that "%f" rounds to zero, and
// those it cuts short, with the digits that do read back.
TEST_F(StlWrite, CoordinatesHavePrintfDigitsWhereTheyReadBack)
{
    const std::vector<point3_t> corners = {
        {3.0e38f, -2.5e-7f, 0.1234565f}, {-1234567.875f, 0.0000005f, -0.0f}, {1.0f / 3, 7, 1e-3f}};
    fixture::add_to_world(fixture::mesh("odd", corners, {{0, 1, 2}}));
    const std::string text = read_file(export_world());
    EXPECT_EQ(lines_starting(text, "   vertex"),
              (std::vector<std::string>{
                  "   vertex 300000000549775575777803994281145270272.000000 -0.00000025 0.1234565",
                  "   vertex -1234567.875000 0.0000005 -0.000000",
                  "   vertex 0.33333334 7.000000 0.001000"}));
}

// ---------------------------------------------------------------------------
// Both
// ---------------------------------------------------------------------------

// The registry's rows reach the writers; a file that cannot be created is
// said in a dialog and fails.
TEST_F(StlWrite, RegistryRowsAndUnwritablePaths)
{
    const struct {
        const char *name, *suffix, *description;
        int (*writer)(char *, VorlObject *);
        bool has_settings;
        const char *message;
    } kRows[] = {
        {"KML", ".kml", "Google Earth KML", write_kml, true,
         "KML Exporter: can't open file '/nonexistent/dir/x' for writing"},
        {"STLASC", ".stl", "STL ascii", write_stl, false,
         "STL Exporter: can't open file '/nonexistent/dir/x' for writing"},
    };
    vorl_register_internal_file_exporters();
    fixture::build_scene("cube");
    for (const auto &row : kRows) {
        SCOPED_TRACE(row.name);
        file_exporter_t *exporter = exporter_row(row.name, row.suffix, row.description,
                                                 "internal, version 1.0, by Talbrook");
        ASSERT_NE(exporter, nullptr);
        EXPECT_EQ(exporter->function, row.writer);
        EXPECT_EQ(exporter->settings != nullptr, row.has_settings);
        char path[] = "/nonexistent/dir/x";
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(row.writer(path, world), 0);
        testing::internal::GetCapturedStderr();
        EXPECT_NE(testing::internal::GetCapturedStdout().find(row.message), std::string::npos);
    }
}

} // namespace

// What a load tells the user in its message box: the file's name and the
// reader's own reason when a reader refuses a file, and what it left out
// when it read a file in part.
#include "formats/format_table.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "bsp_level.h"
#include "import_fixture.h"
#include "support/files.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The geometry of a loaded model: every surface of the tree, depth first,
// with its material and its corners' positions and texture coordinates.
std::string geometry_of(VorlObject *object)
{
    // Builds one text line per surface so that two loads can be compared as plain strings. Equal
    // texts mean the same materials, corner positions and texture coordinates, in the same order.
    std::string text;
    // 160 bytes is enough for the surface label or one corner's five %g numbers. snprintf cuts a
    // longer piece short rather than writing past the buffer.
    char line[160];
    for (Surface *surface : surfaces_of(object)) {
        snprintf(line, sizeof line, "surface %d:", surface->material);
        text += line;
        for (svertex_t *corner : corners_of(surface)) {
            const point3_t &p = corner->vertex->position;
            // Each corner appends " x y z/u v". For example, a corner at (1, 0, 0) with u = 1 and
            // v = 0 gives " 1 0 0/1 0".
            snprintf(line, sizeof line, " %g %g %g/%g %g", p.x, p.y, p.z, corner->u, corner->v);
            text += line;
        }
        text += "\n";
    }
    // Children are walked only after the object's own surfaces, which makes the text depth first.
    // Each list item's data is taken to be a VorlObject.
    for (listitem *link = object->childrenlist; link; link = link->next)
        text += geometry_of((VorlObject *)link->data);
    return text;
}

// How a damaged file is taken: read whole (the geometry of the sound file,
// no box), told (read in part, the box names what was left out), or
// refused (nothing read, the box says why).
enum class Taken { whole, told, refused };

// One damaged copy of a sound file: the first occurrence of from is replaced by to. name labels
// the trace, taken is the expected outcome, and said must appear in the box (it is left empty for
// whole).
struct Mutation {
    const char *name;
    const char *from; // a text of the sound file
    const char *to;   // what it becomes
    Taken taken;
    const char *said; // a part of the box
};

// Only the first occurrence of m.from is replaced. A from that is missing records a test failure
// and returns the sound text unchanged, so that entry then loads the sound file.
std::string mutated(const std::string &sound, const Mutation &m)
{
    std::string text = sound;
    const size_t at = text.find(m.from);
    // The failure is reported here, at the table entry, instead of later as a puzzling outcome of
    // an unchanged file.
    EXPECT_NE(at, std::string::npos) << m.from;
    if (at != std::string::npos)
        text.replace(at, strlen(m.from), m.to);
    return text;
}

class LoadReasons : public ImportTest
{
  protected:
    // The .wrl importer is taken as the sign that the internal importers are already registered,
    // so they are registered only when it cannot be found.
    void SetUp() override
    {
        ImportTest::SetUp();
        if (!vorl_get_file_importer_by_suffix(".wrl"))
            vorl_register_internal_file_importers();
    }
    // Loads the file through the registry, as the File menu does. Results:
    // the message boxes it showed.
    std::vector<std::string> load(const std::string &path, bool read)
    {
        // Cleared first, so that the returned boxes are only the ones this load showed.
        ui_.clear();
        // Whatever the readers print is captured and thrown away. Each CaptureStdout must be
        // matched by GetCapturedStdout before the next capture.
        testing::internal::CaptureStdout();
        VorlObject *model = vorl_import_file(path.c_str());
        testing::internal::GetCapturedStdout();
        // read says whether a model is expected: true needs a non-null result, false needs null (a
        // refusal).
        EXPECT_EQ(model != nullptr, read) << path;
        // Every model that is read is kept, and callers look at read_.back(). A refused load does
        // not push, so read_.back() would still be the previous model.
        if (model)
            read_.push_back(model);
        // The texts of the tk_messageBox calls recorded since the clear; an empty vector means no
        // box was shown.
        return ui_.calls("tk_messageBox");
    }

    // Loads the sound file and each mutation of it through the registry and
    // checks how each is taken.
    void check_mutations(const std::string &sound, const char *suffix,
                         const std::vector<Mutation> &mutations)
    {
        // The sound text is written under the name "sound" plus the suffix, for example
        // "sound.wrl". Its geometry becomes the reference for every mutation that should be read
        // whole.
        const std::string sound_path = file(sound, std::string("sound") + suffix);
        std::string whole;
        {
            SCOPED_TRACE("sound file");
            // The sound file must load and show no box; the assertion below stops the test if
            // nothing was kept.
            EXPECT_TRUE(load(sound_path, true).empty());
            ASSERT_FALSE(read_.empty());
            whole = geometry_of(read_.back());
        }
        // Each mutation is traced by its name, so a failure says which damage caused it.
        for (const Mutation &m : mutations) {
            SCOPED_TRACE(m.name);
            const std::string path = file(mutated(sound, m), std::string("damaged") + suffix);
            // Only refused mutations expect a null model; whole and told ones must still return
            // one.
            const std::vector<std::string> boxes = load(path, m.taken != Taken::refused);
            if (m.taken == Taken::whole) {
                // A whole mutation must show no box and produce exactly the sound file's geometry
                // text, as with commas left out of a VRML point list.
                EXPECT_TRUE(boxes.empty()) << boxes[0];
                EXPECT_EQ(geometry_of(read_.back()), whole);
                continue;
            }
            // Told and refused mutations both need exactly one box. The streamed text shows the
            // last box when the count is wrong.
            ASSERT_EQ(boxes.size(), 1u) << (boxes.empty() ? "" : boxes.back());
            // Only told boxes must hold the path followed by "' was read in part:" and two line
            // ends. For refused ones, only the reason below is checked.
            const std::string head = m.taken == Taken::told ? "' was read in part:\n\n" : "";
            if (!head.empty()) {
                EXPECT_NE(boxes[0].find(path + head), std::string::npos) << boxes[0];
            }
            // The reason may stand anywhere in the box, so said can be a fragment such as
            // "textureCoordIndex outside".
            EXPECT_NE(boxes[0].find(m.said), std::string::npos) << boxes[0];
        }
    }

    // Records the UI calls the importers make; load clears it before each import.
    UiSink ui_;
};

// Three points and one face over them, appended after other nodes to give the file some geometry.
const char kTriangle[] = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n";

// Each file is refused by its reader; the box names the file and the
// importer and gives the reader's reason, which used to go to standard
// output alone.
TEST_F(LoadReasons, RefusedFilesSayWhyInTheBox)
{
    // The length 22 is given explicitly because the literal holds zero bytes, which would end a
    // plain C string early. The resulting string keeps all 22 bytes.
    const std::string lwob_cut = std::string("FORM\0\0\0\x14LWOBPNTS\0\0\0\x0c\0\0", 22);
    // Each entry is a file name whose suffix picks the reader, the file's text, and a fragment the
    // box must hold after its heading.
    const struct {
        const char *name;
        std::string text;
        const char *reason;
    } kFiles[] = {
        {"point.wrl",
         std::string("#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [ 0 0 0, 1 nan 0 ] }\n") +
             kTriangle + "}\n",
         "nan is not a finite number (line 3)"},
        {"inf.wrl", "#VRML V1.0 ascii\nSeparator { Coordinate3 { point [ inf 0 0 ] } }\n",
         "inf is not a finite number (line 2)"},
        {"far.wrl",
         std::string("#VRML V1.0 ascii\nSeparator {\nCoordinate3 { point [ 1e39 0 0 ] } }\n"),
         "1e39 is not a finite number (line 3)"},
        {"scaled.wrl",
         std::string("#VRML V1.0 ascii\nSeparator { Scale { scaleFactor 1e30 1e30 1e30 }\n"
                     "Coordinate3 { point [ 0 0 0, 1e30 0 0, 0 1e30 0 ] }\n"
                     "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] } }\n"),
         "VRML import: a position lies beyond the range of numbers"},
        {"empty.wrl", "", "Unexpected end of file when parsing '#' (line 1)"},
        {"bad.dxf", "0\nLINE\n10\nabc\n", "DXF import: no number at line 4"},
        {"cut.dxf", "0\nLINE\n10\n", "error reading value at line 3"},
        {"bad.rwx", "ClumpBegin\nVertex 1 nan 0\nClumpEnd\n",
         "RWX import: a vertex of a number that is not finite (nan, inf or too large) at line 2"},
        {"short.tri", "0 0 0 1 0 0 1 1\n",
         "text triangle file: line 1 holds no number where nine numbers are due"},
        {"blank.tri", "\n", "text triangle file: no triangle in it"},
        {"cut.lwo", lwob_cut, "error reading Lightave IFF file chunk contents (size 12 bytes)"},
        {"motion.lws",
         "LWSC\n1\n\nAddNullObject n\nObjectMotion (unnamed)\n 9\n 1\n nan 0 0 0 0 0 1 1 1\n",
         "is not a finite number"},
    };
    // Every file here is expected to be refused, so each load must return a null model and exactly
    // one box.
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = file(f.text, f.name);
        // strrchr returns the last dot onward, so "point.wrl" gives ".wrl". That suffix looks up
        // the importer whose description the heading names.
        const char *suffix = strrchr(f.name, '.');
        // The heading is "Load file:", then the sentence naming the path and the importer's
        // description in parentheses, then a blank line.
        const std::string head = "Load file:\n\nNothing could be read from the file '" + path +
                                 "' (" + vorl_get_file_importer_by_suffix(suffix)->description +
                                 ").\n\n";
        const std::vector<std::string> boxes = load(path, false);
        ASSERT_EQ(boxes.size(), 1u);
        // The box must begin exactly with the heading, not merely contain it.
        EXPECT_EQ(boxes[0].substr(0, head.size()), head);
        // The search for the reason starts after the heading, so a reason that happens to match
        // part of the path cannot pass.
        EXPECT_NE(boxes[0].find(f.reason, head.size()), std::string::npos) << boxes[0];
    }
}

// A COLLADA primitive whose count asks for more indices than it holds is
// skipped: the rest of the file is read and the box says what was left
// out.
TEST_F(LoadReasons, PartReadFilesSayWhatWasLeftOut)
{
    // The first triangles element claims count 2 but holds three indices, which is one triangle.
    // The second element is sound, so the file is read in part rather than refused.
    const std::string document = R"(<COLLADA><library_geometries><geometry id="g"><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1 0 0 0 1 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="2"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>2 1 0</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n"><instance_geometry url="#g"/>
  </node></visual_scene></library_visual_scenes></COLLADA>)";
    const std::string path = file(document, "short.dae");
    // The whole box is compared: heading, path, "was read in part", and the one note about the
    // skipped element.
    EXPECT_EQ(load(path, true),
              std::vector<std::string>{"Load file:\n\nThe file '" + path +
                                       "' was read in part:\n\nCOLLADA: triangles element "
                                       "skipped: count 2 is more than its indices hold (1)"});

    // A whole file says nothing.
    std::string whole = document;
    // The first match of count="2" (9 characters) is the first triangles element, since the
    // float_array and accessor counts are 9 and 3. Setting it to 1 makes every element sound.
    whole.replace(whole.find("count=\"2\""), 9, "count=\"1\"");
    EXPECT_TRUE(load(file(whole, "whole.dae"), true).empty());
}

// A sound VRML 1.0 file and damaged copies of it: each is read whole as
// Coin reads it, read in part with a box naming what was left out and
// where, or refused with the reason; none changes in silence.
TEST_F(LoadReasons, DamagedVrmlFilesAreReadWholeToldOrRefused)
{
    // The sound file has two faces over four points, each face with its own material through
    // PER_FACE_INDEXED, and texture indices equal to the coordIndex. It also holds a nested
    // Separator with a cube translated by 0 0 1; most mutations change one of these texts.
    const std::string sound = "#VRML V1.0 ascii\n"
                              "Separator {\n"
                              "  Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
                              "  MaterialBinding { value PER_FACE_INDEXED }\n"
                              "  Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                              "  TextureCoordinate2 { point [ 0 0, 1 0, 1 1, 0 1 ] }\n"
                              "  IndexedFaceSet { coordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]\n"
                              "    materialIndex [ 0, 1 ] textureCoordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ] }\n"
                              "  Separator { Transform { translation 0 0 1 } Cube { width 2 } }\n"
                              "}\n";
    // Most entries swap one fragment. In "heading cut short", from is the entire sound text, so
    // the file becomes the heading line alone. "file cut short" drops the final closing brace.
    // Removing textureCoordIndex is whole because the list it held equals coordIndex, which the
    // reader falls back to.
    const std::vector<Mutation> mutations = {
        {"commas left out of a point list", "0 0 0, 1 0 0, 1 1 0, 0 1 0",
         "0 0 0 1 0 0 1 1 0 0 1 0", Taken::whole, ""},
        {"commas left out of index lists", "[ 0, 1, 2, -1, 0, 2, 3, -1 ]\n    materialIndex [ 0, 1 ]",
         "[ 0 1 2 -1 0 2 3 -1 ]\n    materialIndex [ 0 1 ]", Taken::whole, ""},
        {"texture coordinates indexed by coordIndex",
         " textureCoordIndex [ 0, 1, 2, -1, 0, 2, 3, -1 ]", "", Taken::whole, ""},
        {"misspelled node", "Separator { Transform", "Separatr { Transform", Taken::told,
         "Unknown node type Separatr (line 9), left out with all it holds"},
        {"misspelled field", "materialIndex", "materialIndx", Taken::told,
         "Unknown field materialIndx in IndexedFaceSet (line 8), the rest of the node left out"},
        {"corner beyond the points", "2, 3, -1 ]\n    materialIndex", "2, 9, -1 ]\n    materialIndex",
         Taken::told,
         "coordIndex outside the points of coor3, 1 corners left out (IndexedFaceSet at line 7)"},
        {"stray quote in coordIndex", "[ 0, 1, 2, -1", "[ 0, 1, \"2, -1", Taken::told,
         "The list of coordIndex is left empty (line 7)"},
        {"letter after a number", "1 1 0, 0 1 0 ]", "1 1 0, 0 1x 0 ]", Taken::told,
         "Could not understand 1x as float, keeping default (line 5)"},
        {"index too large for a long", "materialIndex [ 0, 1 ]", "materialIndex [ 0, 99999999999 ]",
         Taken::told, "99999999999 is out of range for a long, keeping default (line 8)"},
        {"material beyond the list", "materialIndex [ 0, 1 ]", "materialIndex [ 0, 5 ]",
         Taken::told, "1 faces name materials the Material node does not hold"},
        {"colour out of range", "[ 1 0 0, 0 1 0 ]", "[ 1.5 0 0, 0 1 0 ]", Taken::told,
         "Red value 1.5 is not between 0 and 1 (line 3)"},
        {"texture coordinate beyond the list", "textureCoordIndex [ 0, 1, 2",
         "textureCoordIndex [ 0, 7, 2", Taken::told, "textureCoordIndex outside"},
        {"per-vertex materials", "PER_FACE_INDEXED", "PER_VERTEX_INDEXED", Taken::told,
         "can't handle PER_VERTEX_INDEXED material binding (IndexedFaceSet at line 7)"},
        {"face set without points", "Coordinate3 { point", "Normal { vector", Taken::told,
         "no coor3 preceeding faceset (IndexedFaceSet at line 7)"},
        {"shape that is not built", "Cube { width 2 }", "Cube { width 2 } Cone { }", Taken::told,
         "shape not built (Cone at line 9)"},
        {"cube of a negative width", "Cube { width 2 }", "Cube { width -2 }", Taken::told,
         "a width of 0 or less: shape not built (Cube at line 9)"},
        {"sphere of no radius", "Cube { width 2 }", "Sphere { radius 0 }", Taken::told,
         "a radius of 0 or less: shape not built (Sphere at line 9)"},
        {"transform about a centre", "translation 0 0 1 }", "translation 0 0 1 center 1 0 0 }",
         Taken::told, "center and scaleOrientation not applied (Transform at line 9)"},
        {"matrix of a projection", "Transform { translation 0 0 1 }",
         "MatrixTransform { matrix 1 0 0 0 0 1 0 0 0 0 1 0 0 0 1 2 }", Taken::told,
         "matrix column m14 m24 m34 m44 other than 0 0 0 1 not applied (MatrixTransform at line 9)"},
        {"scale of 0", "Transform { translation 0 0 1 }", "Scale { scaleFactor 0 0 0 }",
         Taken::told, "a scaleFactor of 0 flattens the shapes after it (Scale at line 9)"},
        {"matrix of no volume", "Transform { translation 0 0 1 }",
         "MatrixTransform { matrix 1 0 0 0 0 1 0 0 1 1 0 0 0 0 0 1 }", Taken::told,
         "a matrix of determinant 0 flattens the shapes after it (MatrixTransform at line 9)"},
        {"texture image held in the file", "Cube { width 2 }",
         "Texture2 { image 1 1 1 0xFF } Cube { width 2 }", Taken::told,
         "image held in the file not read (Texture2 at line 9)"},
        {"USE of a name never defined", "Cube { width 2 }", "USE Box", Taken::told,
         "Can not USE 'Box', it has never been DEF'ined (line 9)"},
        {"number that is not finite", "1 1 0, 0 1 0 ]", "1 1 0, 0 nan 0 ]", Taken::refused,
         "nan is not a finite number (line 5)"},
        {"file cut short", "Cube { width 2 } }\n}\n", "Cube { width 2 } }\n", Taken::refused,
         "Could not parse any top node"},
        {"binary Inventor", "#VRML V1.0 ascii", "#Inventor V2.1 binary", Taken::refused,
         "The file is binary Inventor (its heading line \"#Inventor V2.1 binary\"), which is not "
         "read: only VRML 1.0 and Inventor 2.1 text are"},
        {"heading cut short", sound.c_str(), "#VRML V1.0 ascii", Taken::refused,
         "Unexpected end of file in the heading line (line 1)"},
    };
    // Each mutation is written under the name "damaged.wrl" and judged against the sound file's
    // geometry.
    check_mutations(sound, ".wrl", mutations);
#ifdef VORL_INVENTOR_PEER
    // What is read whole here, Coin reads whole too.
    for (const Mutation &m : mutations) {
        // Only whole mutations are passed to the peer, which must read them with exit status 0.
        if (m.taken != Taken::whole)
            continue;
        SCOPED_TRACE(m.name);
        const std::string path = file(mutated(sound, m), "peer.wrl");
        // The path is single-quoted for the shell, and all output of the peer is discarded; only
        // its exit status counts.
        const std::string peer = std::string(VORL_INVENTOR_PEER) + " '" + path + "' >/dev/null 2>&1";
        EXPECT_EQ(system(peer.c_str()), 0);
    }
#endif
}

// A sound COLLADA document and damaged copies of it, taken as the VRML
// ones above. A document of which every primitive is skipped gives one
// box, saying nothing could be read and why.
TEST_F(LoadReasons, DamagedColladaFilesAreToldOrRefused)
{
    // The sound document has a polylist of two triangles (vcount 3 3 over six indices) bound
    // through symbol s to material m and effect e, and a separate triangles element. The node is
    // translated by 1 0 0. Each mutation breaks one of these links.
    const std::string sound = R"(<COLLADA>
<library_effects><effect id="e"><profile_COMMON><technique sid="t"><phong><diffuse><color>1 0 0 1</color></diffuse></phong></technique></profile_COMMON></effect></library_effects>
<library_materials><material id="m"><instance_effect url="#e"/></material></library_materials>
<library_geometries><geometry id="g"><mesh>
  <source id="p"><float_array id="pa" count="12">0 0 0 1 0 0 1 1 0 0 1 0</float_array>
    <technique_common><accessor source="#pa" count="4" stride="3"/></technique_common></source>
  <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
  <polylist count="2" material="s"><input semantic="VERTEX" source="#v" offset="0"/><vcount>3 3</vcount><p>0 1 2 0 2 3</p></polylist>
  <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 3</p></triangles>
</mesh></geometry></library_geometries>
<library_visual_scenes><visual_scene id="vs"><node id="n" name="n"><translate>1 0 0</translate>
  <instance_geometry url="#g"><bind_material><technique_common><instance_material symbol="s" target="#m"/></technique_common></bind_material></instance_geometry>
</node></visual_scene></library_visual_scenes></COLLADA>)";
    // The exact triangles element, used as the from text of the "polygons with holes" mutation.
    const std::string triangles =
        R"(<triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 3</p></triangles>)";
    // A polygons element with an extra ph entry (a polygon with a hole). It replaces the triangles
    // element so that the hole case is the only damage.
    const std::string holes =
        R"(<polygons count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 3</p><ph><p>0 1 2</p><h>0 1 2</h></ph></polygons>)";
    // Every COLLADA mutation here is told or refused. In "vcount one too low", 3 + 2 = 5 corners
    // against six indices; in "vcount one too high", 3 + 4 = 7. The "every primitive skipped"
    // reason begins with "(Collada)." and a blank line, so the reason must follow the heading
    // directly.
    check_mutations(
        sound, ".dae",
        {
            {"vcount one too low", "<vcount>3 3</vcount>", "<vcount>3 2</vcount>", Taken::told,
             "COLLADA: polylist element skipped: its vcount adds up to 5 corners, its p holds 6"},
            {"vcount one too high", "<vcount>3 3</vcount>", "<vcount>3 4</vcount>", Taken::told,
             "its vcount adds up to 7 corners, its p holds 6"},
            {"index beyond the positions", "<p>0 1 2 0 2 3</p>", "<p>0 1 2 0 2 9</p>", Taken::told,
             "COLLADA: polylist element: 1 surfaces with missing or out-of-range corners skipped"},
            {"indices beyond the count", "<p>0 1 3</p>", "<p>0 1 3 2</p>", Taken::told,
             "COLLADA: triangles element: 1 corners that make no surface of its count left out"},
            {"count past the indices", "<triangles count=\"1\">", "<triangles count=\"2\">",
             Taken::told, "count 2 is more than its indices hold (1)"},
            {"transform short of values", "<translate>1 0 0</translate>", "<translate>1 0</translate>",
             Taken::told, "node n: translate with 2 of its 3 values skipped"},
            {"scale of 0", "<translate>1 0 0</translate>", "<scale>1 0 1</scale>", Taken::told,
             "node n: a scale or matrix of determinant 0 flattens its geometry"},
            {"symbol bound to nothing", "symbol=\"s\"", "symbol=\"t\"", Taken::told,
             "material symbol s is bound to no material"},
            {"material missing", "target=\"#m\"", "target=\"#x\"", Taken::told,
             "material x not found in material library"},
            {"effect of a shading not read",
             "<phong><diffuse><color>1 0 0 1</color></diffuse></phong>", "<constant/>",
             Taken::told, "effect e has no blinn, phong or lambert shading"},
            {"node instance missing", "<instance_geometry url=\"#g\">",
             "<instance_node url=\"#k\"/><instance_geometry url=\"#g\">", Taken::told,
             "node n: instance_node k not in the node libraries, skipped"},
            {"controller instance", "<instance_geometry url=\"#g\">",
             "<instance_controller url=\"#c\"/><instance_geometry url=\"#g\">", Taken::told,
             "node n: 1 instance_controller (skinned or morphed geometry) not read"},
            {"polygons with holes", triangles.c_str(), holes.c_str(), Taken::told,
             "COLLADA: polygons element: polygons with holes (ph): 1 left out"},
            {"every primitive skipped", "source=\"#p\"/>", "source=\"#q\"/>", Taken::refused,
             "(Collada).\n\nCOLLADA: triangles element skipped: positions from an unknown "
             "source 'q'"},
            {"geometry missing", "url=\"#g\"", "url=\"#h\"", Taken::refused,
             "ERROR: can't find geometry h in library"},
            {"not an index", "<p>0 1 3</p>", "<p>0 1 x</p>", Taken::refused,
             "not an index from 0 to 4294967295 in an index list: \"x\""},
        });
}

// Files other programs wrote read whole, with no box; one whose only
// geometry is skinned, which is not read, is refused with that reason.
TEST_F(LoadReasons, RealFilesGiveNoBox)
{
    // The fixtures are files written by other programs; each must load and show no box.
    const std::string dir = std::string(VORL_FIXTURES_DIR) + "/formats/";
    for (const char *name :
         {"collada/ConcavePolygon.dae", "collada/cube_UTF8BOM.dae", "collada/cube_triangulate.dae",
          "collada/cube_xmlspecialchars.dae", "vrml1/separators.wrl", "vrml1/nested_separators.wrl",
          "dxf/PinkEggFromLW.dxf", "dxf/lineTest.dxf", "lightwave/ConcavePolygon.lwo",
          "lightwave/sphere_with_mat_gloss_10pc.lwo", "3ds/CameraRollAnimWithChildObject.3ds",
          "md2/faerie.md2"}) {
        SCOPED_TRACE(name);
        const std::vector<std::string> boxes = load(dir + name, true);
        // The streamed text shows the first box only when the box list is not empty.
        EXPECT_TRUE(boxes.empty()) << boxes[0];
    }
    // The duck's texture image is not among the fixtures: its one box says so.
    const std::vector<std::string> duck = load(dir + "collada/duck.dae", true);
    // The duck loads with exactly one box, whose note names the texture file it could not find.
    ASSERT_EQ(duck.size(), 1u);
    EXPECT_NE(duck[0].find("texture ./duckCM.tga not loaded: file not found"), std::string::npos)
        << duck[0];
    // The only geometry in this document is under an instance_controller, so nothing is read. The
    // reason must follow the heading's "(Collada)." directly.
    const std::vector<std::string> boxes = load(dir + "collada/box_nested_animation.dae", false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("(Collada).\n\nnode Cube: 1 instance_controller (skinned or morphed "
                            "geometry) not read"),
              std::string::npos)
        << boxes[0];
}

// What Coin reads of a VRML 1.0 file: the coordIndex of each face set, a
// line for each, or "refused".
std::string coin_coord_index(const std::string &path)
{
#ifdef VORL_INVENTOR_PEER
    // Runs the peer with --coord-index on the single-quoted path, discarding its error output, and
    // reads its standard output through a pipe.
    FILE *peer = popen((std::string(VORL_INVENTOR_PEER) + " --coord-index '" + path + "' 2>/dev/null")
                           .c_str(),
                       "r");
    std::string text;
    char chunk[256];
    size_t got;
    // Reads in 256-byte chunks until fread returns 0. If popen failed, peer is null and the loop
    // never runs.
    while (peer && (got = fread(chunk, 1, sizeof chunk, peer)) > 0)
        text.append(chunk, got);
    // A failed popen or a non-zero exit status gives "refused". Without a peer, every path gives
    // the empty string, so the equality checks compare two empty strings.
    return peer && pclose(peer) == 0 ? text : "refused";
#else
    (void)path;
    return "";
#endif
}

// Valid files in forms other writers use, each read with no box and as the
// same scene as its plainer form: Quake III texture records that share a
// shader name with other surface flags, a RenderWare vertex given twice and
// in no face, a DXF 3DFACE of three corners, VRML 1.0 integers in
// hexadecimal and octal (which Coin reads as the decimal ones).
TEST_F(LoadReasons, ValidFormsGiveNoBoxAndTheSceneOfTheirPlainForm)
{
    // Three texture records with the same name that differ only in surface flags. The test
    // requires that they read as the same scene as three distinctly named records with no flags.
    BspLevel shared;
    shared.textures = {"textures/base/wall", "textures/base/wall", "textures/base/wall"};
    shared.surface_flags = {0, 0x80, 0x2000};
    // Six vertices along x whose y alternates 0, 1, 0, 1, 0, 1 through i % 2; for example, i = 3
    // gives (3, 1, 0).
    for (int i = 0; i < 6; i++)
        shared.vertices.push_back({i * 1.0f, i % 2 * 1.0f, 0, 0, 0});
    shared.faces = {{0, 1, 0, 3}, {1, 1, 1, 3}, {2, 1, 3, 3}};
    // The plain level copies the shared one, then gives each record its own name and clears the
    // flags.
    BspLevel distinct = shared;
    distinct.textures = {"textures/base/wall", "textures/base/trim", "textures/base/floor"};
    distinct.surface_flags.clear();

    const std::string rwx =
        "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\nTriangle 1 2 3\nClumpEnd\n";
    // The repeated script inserts a fourth vertex, a copy of (1, 1, 0), before the Triangle. No
    // face uses it, and Triangle 1 2 3 still names the first three.
    std::string rwx_repeated = rwx;
    rwx_repeated.insert(rwx_repeated.find("Triangle"), "Vertex 1 1 0\n");

    // A 3DFACE whose corners come through group codes 10/20/30, 11/21/31 and 12/22/32: (0,0,0),
    // (1,0,0) and (1,1,0). The plain form adds 13/23/33 as a fourth corner equal to the third.
    const std::string face = "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                             "12\n1\n22\n1\n32\n0\n";
    const std::string eof = "0\nEOF\n";

    // A template whose two %s slots take the coordIndex and materialIndex texts, so that the
    // number forms are the only difference between the files.
    const std::string wrl = "#VRML V1.0 ascii\nSeparator {\n"
                            "Material { diffuseColor [ 1 0 0, 0 1 0 ] }\n"
                            "MaterialBinding { value PER_FACE_INDEXED }\n"
                            "Coordinate3 { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n"
                            "IndexedFaceSet { coordIndex [ %s ] materialIndex [ %s ] }\n}\n";
    // 512 bytes holds the template with either index text; snprintf would cut a longer result
    // short.
    auto vrml = [&](const char *indices, const char *materials) {
        char text[512];
        snprintf(text, sizeof text, wrl.c_str(), indices, materials);
        return std::string(text);
    };
    // The decimal reference. The hexadecimal "-0x1" and the octal "-01" both stand for the -1 that
    // ends a face, and the octal "002" is 2.
    const std::string decimal = vrml("0, 1, 2, -1, 0, 2, 3, -1", "0, 1");

    // The level's textures, found from the folder above its own.
    fixture::register_blank_texture_loader(".jpg");
    for (const char *folder : {"/maps", "/textures", "/textures/base"})
        ASSERT_EQ(mkdir((dir_.path() + folder).c_str(), 0755), 0);
    for (const char *texture : {"wall", "trim", "floor"})
        file("", std::string("textures/base/") + texture + ".jpg");

    const struct {
        const char *name;
        std::string valid, plain;
    } kFiles[] = {
        {"maps/shared.bsp", shared.bytes(), distinct.bytes()},
        {"repeated.rwx", rwx_repeated, rwx},
        {"face3.dxf", face + eof, face + "13\n1\n23\n1\n33\n0\n" + eof},
        {"hexadecimal.wrl", vrml("0x0, 0x1, 0x2, -1, 0x0, 0x2, 0x3, -0x1", "0x0, 0x1"), decimal},
        {"octal.wrl", vrml("00, 01, 02, -1, 0, 002, 03, -01", "0, 01"), decimal},
    };
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.name);
        std::string plain_name = f.name;
        // Inserts "plain-" after the last '/'. "maps/shared.bsp" becomes "maps/plain-shared.bsp".
        // With no '/', rfind returns npos, and npos + 1 wraps to 0, so "repeated.rwx" becomes
        // "plain-repeated.rwx".
        plain_name.insert(plain_name.rfind('/') + 1, "plain-");
        const std::string plain_path = file(f.plain, plain_name);
        // The plain form loads first, and its geometry is the reference for the valid form.
        EXPECT_TRUE(load(plain_path, true).empty());
        ASSERT_FALSE(read_.empty());
        const std::string plain = geometry_of(read_.back());
        const std::string path = file(f.valid, f.name);
        const std::vector<std::string> boxes = load(path, true);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        ASSERT_FALSE(read_.empty());
        EXPECT_EQ(geometry_of(read_.back()), plain);
        // Only the VRML files are also checked against the peer. It must read the valid form with
        // the same coordIndex as the decimal one and must not refuse it.
        if (strstr(f.name, ".wrl")) {
            EXPECT_EQ(coin_coord_index(path), coin_coord_index(plain_path));
            EXPECT_NE(coin_coord_index(path), "refused");
        }
    }
}

// Lost geometry heads the box and is never cut from it, however many
// harmless kinds the file trips before it; the kinds past the box's room
// are counted.
TEST_F(LoadReasons, LostGeometryHeadsTheBoxBehindAnyNumberOfOtherNotes)
{
    std::string text = "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\nTriangle 1 2 3\n"
                       "ClumpEnd\n";
    for (int k = 0; k < 70; k++)
        text += "Keyword" + std::to_string(k) + " 1\n";
    text += "ClumpBegin\nVertex 0 0 1\nVertex 1 0 1\nVertex 1 1 1\nTriangle 1 2 3\n"
            "Triangle 3 2 1\n";
    const std::string path = file(text, "crowded.rwx");
    const std::vector<std::string> boxes = load(path, true);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string head = "The file '" + path + "' was read in part:\n\n";
    const size_t at = boxes[0].find(head);
    ASSERT_NE(at, std::string::npos) << boxes[0];
    const std::string first = "RWX import: the clump begun at line 77 has no ClumpEnd: left out\n"
                              "RWX import: the unknown keyword 'Keyword0' left out at line 7\n";
    EXPECT_EQ(boxes[0].substr(at + head.size(), first.size()), first) << boxes[0];
    // The notes that do not fit are summed up in one trailing count rather than dropped in
    // silence.
    EXPECT_NE(boxes[0].find("(and 7 more notes of 7 other kinds)"), std::string::npos)
        << boxes[0];
}

// A small valid file of each text reader, and a text before one of its
// numbers.
struct SmallFile {
    // The name gives the reader by its suffix. before_number is a text that stands at or just
    // before a number in the file, used to find a number to rewrite.
    const char *name;
    std::string text;
    const char *before_number;
};

std::vector<SmallFile> small_text_files()
{
    // Reads a fixture file from the fixtures folder as it is on disk.
    auto fixture = [](const std::string &name) {
        return read_file(std::string(VORL_FIXTURES_DIR) + "/" + name);
    };
    return {
        {"box.vorl", fixture("vorl/box_golden.vorl"), "\n2 0 0\n"},
        {"box.dae", fixture("formats/collada/cube_triangulate.dae"), ">-50 50 50 "},
        {"separators.wrl", fixture("formats/vrml1/separators.wrl"), "point"},
        {"line.dxf", "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nEOF\n",
         "\n11\n1\n"},
        {"model.rwx",
         "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\nTriangle 1 2 3\nClumpEnd\n",
         "Vertex 1 0 0"},
        {"lines.vec", "2\n0 0 1 1\n", " 1 1"},
        {"face.tri", "0 0 0 1 0 0 1 1 0 0xff0000\n", " 1 0 0 "},
    };
}

// Editors on other systems begin a text with a UTF-8 byte order mark: every
// text reader takes the file as it takes it without the mark, with no box.
TEST_F(LoadReasons, TextFilesBegunWithAByteOrderMarkReadAsWithout)
{
    // Each file is loaded plain, then with the three bytes of the mark in front, and the two
    // geometries must be equal.
    for (const SmallFile &f : small_text_files()) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.text.empty());
        EXPECT_TRUE(load(file(f.text, std::string("plain-") + f.name), true).empty());
        ASSERT_FALSE(read_.empty());
        const std::string plain = geometry_of(read_.back());
        const std::vector<std::string> boxes =
            load(file("\xEF\xBB\xBF" + f.text, std::string("marked-") + f.name), true);
        EXPECT_TRUE(boxes.empty()) << boxes[0];
        ASSERT_FALSE(read_.empty());
        EXPECT_EQ(geometry_of(read_.back()), plain);
    }
}

// Model files hold decimal numbers: a hexadecimal form, which the C
// conversions would read as 16 or 8, is a word no reader reads. Each tells
// it or refuses the file; none takes it in silence.
TEST_F(LoadReasons, HexadecimalNumbersAreToldOrRefusedByEveryReader)
{
    // Three hexadecimal forms: a plain integer, one with a binary exponent, and a negative one.
    // Each is put into every small file in turn.
    const std::vector<SmallFile> files = small_text_files();
    for (const char *hexadecimal : {"0x10", "0x1p3", "-0x2"}) {
        for (const SmallFile &f : files) {
            SCOPED_TRACE(std::string(f.name) + " " + hexadecimal);
            std::string text = f.text;
            const size_t at = text.find(f.before_number);
            ASSERT_NE(at, std::string::npos);
            // The first digit of the place, or the word after "point [".
            size_t digit = text.find_first_of("0123456789", at);
            // After "point", a leading minus is taken as part of the number, so a negative first
            // coordinate is replaced whole.
            if (std::string(f.before_number) == "point")
                digit = text.find_first_of("-0123456789", at);
            // The number runs until the first character that is not a digit, minus or dot. With
            // 0x10 in the box.dae case, ">-50 50 50 " becomes ">-0x10 50 50 ".
            const size_t length = text.find_first_not_of("-0123456789.", digit) - digit;
            text.replace(digit, length, hexadecimal);
            const std::string path = file(text, f.name);
            // The load is done by hand because a reader may either read the file in part or refuse
            // it. Exactly one box is required either way.
            ui_.clear();
            testing::internal::CaptureStdout();
            VorlObject *model = vorl_import_file(path.c_str());
            testing::internal::GetCapturedStdout();
            if (model)
                read_.push_back(model);
            EXPECT_EQ(ui_.calls("tk_messageBox").size(), 1u) << text;
        }
    }
}

// A text in UTF-16 is refused by every text reader with the one reason,
// whichever order its bytes are in.
TEST_F(LoadReasons, TextFilesInUtf16AreRefusedWithOneReason)
{
    // A LightWave scene is added only here. Its empty before_number is never used in this test.
    std::vector<SmallFile> files = small_text_files();
    files.push_back({"scene.lws", "LWSC\n1\n\nAddNullObject n\n", ""});
    for (const SmallFile &f : files) {
        for (bool little_endian : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (little_endian ? " little-endian" : " big-endian"));
            // The two bytes of the mark give the byte order. Each character is then paired with a
            // zero byte after it (little-endian) or before it (big-endian); for example, 'A'
            // becomes 'A', 0 or 0, 'A'.
            std::string utf16 = little_endian ? "\xFF\xFE" : "\xFE\xFF";
            for (char c : f.text) {
                utf16 += little_endian ? c : '\0';
                utf16 += little_endian ? '\0' : c;
            }
            // Every reader must refuse the file with a box that holds the shared UTF-16 reason.
            const std::vector<std::string> boxes = load(file(utf16, f.name), false);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(kUtf16TextRefused), std::string::npos) << boxes[0];
        }
    }
}

// A small valid file of each text reader and its mutations: each is read
// whole without a box, told (the read-in-part box names what was left
// out), or refused (the box gives the reason); never changed in silence.
TEST_F(LoadReasons, DamagedTextFilesAreToldOrRefused)
{
    const std::string rwx = "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\n"
                            "Vertex 0 1 0\nTriangle 1 2 3\nQuad 1 2 3 4\nClumpEnd\n";
    // The golden vorl box serves as the base of the zero-byte case for that format.
    const std::string box = read_file(std::string(VORL_FIXTURES_DIR) + "/vorl/box_golden.vorl");
    // A clump without its ClumpEnd. Appended after the script it is lost alone; given alone it
    // leaves nothing to read.
    const std::string second_clump = "ClumpBegin\nVertex 5 5 5\nVertex 6 5 5\nVertex 6 6 5\n";
    // edit takes the text by value and replaces the first match. from must occur in the text;
    // otherwise std::string::replace throws std::out_of_range on npos.
    auto edit = [](std::string text, const std::string &from, const std::string &to) {
        return text.replace(text.find(from), from.size(), to);
    };
    // A DXF LINE from (0, 0, 0) to (1, 0, 0). line.substr(7) drops its first seven characters,
    // "0\nLINE\n", so a group such as 62 can be put before its coordinates.
    const std::string line = "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    const std::string eof = "0\nEOF\n";
    // Told and Refused cases need exactly one box; Whole cases need none.
    enum Outcome { Whole, Told, Refused };
    // The table gives each file's name, text, expected outcome, a note the box must hold, and the
    // surfaces the kept model should have. For example, zero.vec is 13 bytes: ten of text, a zero
    // byte at offset 10, then the 2 bytes "3\n", written as separate literals so that the 3 is not
    // part of the escape.
    const struct {
        const char *name;
        std::string text;
        Outcome outcome;
        // For a Whole outcome the note is empty; surfaces is checked for every outcome except
        // Refused.
        const char *note; // part of the box; the surfaces read, for Whole
        int surfaces;
    } kFiles[] = {
        // RenderWare scripts: keywords in any case, comments anywhere.
        {"whole.rwx", rwx, Whole, "", 2},
        {"cases.rwx",
         "clumpbegin # a comment\nvertex 0 0 0\nVERTEX 1 0 0\nVertex 1 1 0\nVeRtEx 0 1 0\n"
         "triangle 1 2 3\nQUAD 1 2 3 4\nclumpend\n",
         Whole, "", 2},
        {"options.rwx",
         "ModelBegin\nColor 1 0 0\nTranslate 0 0 0\n" +
             edit(edit(rwx, "Vertex 0 0 0", "Vertex 0 0 0 UV 0 1"), "Quad 1 2 3 4",
                  "Quad 1 2 3 4 Tag 7") +
             "ModelEnd\n",
         Whole, "", 2},
        // Writers give a vertex or a face twice: the file is whole.
        {"repeats.rwx",
         edit(edit(rwx, "Vertex 1 0 0\n", "Vertex 1 0 0\nVertex 1 0 0\n"), "Triangle 1 2 3",
              "Triangle 1 2 3\nTriangle 1 2 3\nTriangle 1 3 5"),
         Whole, "", 4},
        {"unended.rwx", rwx + second_clump, Told,
         "RWX import: the clump begun at line 9 has no ClumpEnd: left out", 2},
        {"alone.rwx", second_clump, Refused,
         "RWX import: the clump begun at line 1 has no ClumpEnd: left out", 0},
        {"stray.rwx", edit(rwx, "Quad", "ClumpEnd\nQuad"), Told,
         "RWX import: a Quad outside any clump left out at line 8", 1},
        {"index.rwx", edit(rwx, "Quad 1 2 3 4", "Quad 1 2 3 9"), Told,
         "RWX import: a Quad corner naming no vertex of its clump left out at line 7", 2},
        {"word.rwx", edit(rwx, "Triangle 1 2 3", "Triangle 1 2 x"), Told,
         "RWX import: a Triangle of 'x' where a vertex index is due at line 6", 1},
        {"misspelled.rwx", edit(rwx, "Triangle", "Triangel"), Told,
         "RWX import: the unknown keyword 'Triangel' left out at line 6", 1},
        {"vertex.rwx", edit(rwx, "Vertex 0 0 0", "Vertx 0 0 0"), Told,
         "RWX import: the unknown keyword 'Vertx' left out at line 2", 2},
        {"moved.rwx", edit(rwx, "Triangle", "Translate 0 0 1\nTriangle"), Told,
         "RWX import: a Translate not applied at line 6", 2},
        {"polygon.rwx", edit(rwx, "Quad", "Polygon 3 1 2 3\nQuad"), Told,
         "RWX import: a Polygon left out at line 7", 2},
        {"tail.rwx", edit(rwx, "Vertex 1 1 0", "Vertex 1 1 0 7"), Told,
         "RWX import: '7' at the end of a Vertex left out at line 4", 2},
        {"joined.rwx", edit(rwx, "Vertex 1 1 0", "Vertex 1 1.5.5 0"), Refused,
         "RWX import: a vertex of no number: '1.5.5' at line 4", 0},
        // Text triangles: nine decimal numbers, then a colour.
        {"whole.tri", "0 0 0 1 0 0 1 1 0 0xff0000\n0 0 1 1 0 1 1 1 1\n", Whole, "", 2},
        {"colour.tri", "0 0 0 1 0 0 1 1 0xff0000\n", Refused,
         "text triangle file: line 1 holds the colour '0xff0000' after 8 numbers where nine "
         "numbers are due",
         0},
        {"joined.tri", "0 0 0 1 0 0 1 1.5.0 0xff\n", Refused,
         "text triangle file: line 1 holds '1.5.0' where nine numbers are due", 0},
        {"red.tri", "0 0 0 1 0 0 1 1 0 red\n", Told,
         "text triangle file: a colour that is no hexadecimal number left out at line 1", 1},
        // A zero byte where a line end was lost hides the triangle after it.
        {"zero.tri", std::string("0 0 0 1 0 0 1 1 0") + '\0' + "0 0 1 1 0 1 1 1 1\n", Told,
         "text triangle file: a zero byte ends its line: the text after it left out at line 1",
         1},
        {"zero.rwx", edit(rwx, "Triangle 1 2 3\n", std::string("Triangle 1 2 3") + '\0'), Told,
         "RWX import: a zero byte ends its line: the text after it left out at line 6", 1},
        {"zero.dxf", edit(line, "\n11\n1\n", std::string("\n11\n1") + '\0' + "5\n") + eof, Told,
         "DXF import: a zero byte ends its line: the text after it left out at line 10", 1},
        {"zero.vorl", edit(box, "SURF 0x30\n", std::string("SURF 0x30") + '\0' + " 0\n"), Told,
         "Left out: the text after a zero byte on 1 line, at line 18", 6},
        {"wide.tri", "0 0 0 1 0 0 1 1 0 0x1000000\n", Told,
         "text triangle file: a colour beyond 0xFFFFFF left out at line 1", 1},
        {"tail.tri", "0 0 0 1 0 0 1 1 0 0xff 7\n0 0 0 1 0 0 1 1 0 0xff 7\n", Told,
         "text triangle file: text after the colour left out at line 1 (and 1 more like it)", 2},
        // Vector files.
        {"whole.vec", "2\n0 0 1 1\n", Whole, "", 1},
        {"joined.vec", "2\n0 0 1.5.3 1\n", Refused, "vector file: line 2: '1.5.3'", 0},
        {"count.vec", "2.5\n0 0 1 1\n", Refused, "vector file: line 1: '2.5'", 0},
        {"zero.vec", std::string("2\n0 0 1 1\n\0" "3\n", 13), Told,
         "vector file: a zero byte at offset 10 ends its text: the 2 bytes after it left out", 1},
        // DXF drawings.
        {"whole.dxf", line + eof, Whole, "", 1},
        {"sections.dxf",
         "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nUCS\n0\nUCS\n2\nu\n10\n0\n20\n0\n30\n0\n"
         "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + line + "0\nENDSEC\n" + eof,
         Whole, "", 1},
        {"spline.dxf", line + "0\nSPLINE\n10\n0\n20\n0\n30\n0\n" + eof, Told,
         "DXF import: a SPLINE entity left out at line 16", 1},
        {"point.dxf", line + "0\nLWPOLYLINE\n10\n0\n20\n0\n" + eof, Told,
         "DXF import: a LWPOLYLINE of fewer than two points left out at line 16", 1},
        {"flat.dxf",
         "0\nBLOCK\n2\nb\n" + line + "0\nENDBLK\n0\nINSERT\n2\nb\n41\n0\n" + eof, Told,
         "DXF import: an INSERT of a scale of 0 left out", 1},
        {"radius.dxf", line + "0\nCIRCLE\n40\n-2\n" + eof, Told,
         "DXF import: a CIRCLE of a negative radius left out at line 16", 1},
        {"colours.dxf", line + "0\nLINE\n62\n300\n" + line.substr(7) + eof, Told,
         "DXF import: a colour number outside 0 to 256 drawn white at line 18", 2},
        {"off.dxf", "0\nLINE\n62\n-3\n" + line.substr(7) + eof, Told,
         "DXF import: a negative colour number (a layer that is off) drawn in the colour of its "
         "magnitude at line 4",
         1},
        {"thick.dxf", "0\nLINE\n39\n5\n" + line.substr(7) + eof, Told,
         "DXF import: an entity's thickness (its height along its extrusion) not built at line 2",
         1},
        {"insert.dxf", line + "0\nINSERT\n2\nnone\n10\n0\n20\n0\n" + eof, Told,
         "DXF import: an INSERT of the block 'none', not defined before it, left out", 1},
        {"array.dxf",
         "0\nBLOCK\n2\nb\n" + line + "0\nENDBLK\n0\nINSERT\n2\nb\n70\n3\n71\n2\n" + eof,
         Told, "DXF import: an INSERT's array of copies made as its first copy alone", 2},
        {"bulge.dxf", "0\nLWPOLYLINE\n10\n0\n20\n0\n42\n1\n10\n1\n20\n0\n" + eof, Told,
         "DXF import: a polyline arc (a bulge) drawn as a straight line at line 8", 1},
        {"mesh.dxf",
         line + "0\nPOLYLINE\n70\n16\n0\nVERTEX\n70\n64\n10\n0\n20\n0\n30\n0\n0\nSEQEND\n" + eof,
         Told, "DXF import: a polygon mesh POLYLINE left out", 1},
        {"vertex.dxf", line + "0\nVERTEX\n70\n32\n10\n0\n20\n0\n30\n0\n" + eof, Told,
         "DXF import: a VERTEX outside any POLYLINE left out", 1},
        {"code.dxf", "0\nLINE\n10x\n0\n" + eof, Refused, "error reading code at line 2", 0},
        {"binary.dxf", std::string("AutoCAD Binary DXF\r\n\x1a\0\0\x07SECTION", 29), Refused,
         "DXF import: the file is a binary DXF, which is not read: only DXF text is", 0},
        {"colour.dxf", "0\nLINE\n62\n1.5\n" + eof, Refused, "DXF import: no number at line 4", 0},
        {"real.dxf", "0\nLINE\n10\n1.5.5\n" + eof, Refused, "DXF import: no number at line 4", 0},
    };
    // Every case is written under its own name in turn and loaded through the registry.
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = file(f.text, f.name);
        // Only Refused cases expect a null model.
        const std::vector<std::string> boxes = load(path, f.outcome != Refused);
        if (f.outcome == Whole) {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            // A Told box starts with the read-in-part sentence. A Refused box is checked only up
            // to the path, since the importer's description follows it.
            const std::string head =
                f.outcome == Told ? "Load file:\n\nThe file '" + path + "' was read in part:\n\n"
                                  : "Load file:\n\nNothing could be read from the file '" + path;
            EXPECT_EQ(boxes[0].substr(0, head.size()), head);
            EXPECT_NE(boxes[0].find(f.note), std::string::npos) << boxes[0];
        }
        // The surfaces of the kept model's whole tree are summed. stray.rwx keeps 1, the Triangle
        // before the moved ClumpEnd; repeats.rwx keeps 4, its three Triangles and the Quad.
        if (f.outcome != Refused && !read_.empty()) {
            int surfaces = 0;
            for (VorlObject *each : object_tree_preorder(read_.back()))
                surfaces += each->numsurface;
            EXPECT_EQ(surfaces, f.surfaces);
        }
    }
}

} // namespace

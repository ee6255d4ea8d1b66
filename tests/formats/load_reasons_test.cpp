// What a load tells the user in its message box: the file's name and the
// reader's own reason when a reader refuses a file, and what it left out
// when it read a file in part.
#include "formats/format_table.h"
#include "model/hierarchy.h"
#include "import_fixture.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class LoadReasons : public ImportTest
{
  protected:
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
        ui_.clear();
        testing::internal::CaptureStdout();
        VorlObject *model = vorl_import_file(path.c_str());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(model != nullptr, read) << path;
        if (model)
            read_.push_back(model);
        return ui_.calls("tk_messageBox");
    }

    UiSink ui_;
};

const char kTriangle[] = "Coordinate3 { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                         "IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }\n";

// Each file is refused by its reader; the box names the file and the
// importer and gives the reader's reason, which used to go to standard
// output alone.
TEST_F(LoadReasons, RefusedFilesSayWhyInTheBox)
{
    const std::string lwob_cut = std::string("FORM\0\0\0\x14LWOBPNTS\0\0\0\x0c\0\0", 22);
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
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = file(f.text, f.name);
        const char *suffix = strrchr(f.name, '.');
        const std::string head = "Load file:\n\nNothing could be read from the file '" + path +
                                 "' (" + vorl_get_file_importer_by_suffix(suffix)->description +
                                 ").\n\n";
        const std::vector<std::string> boxes = load(path, false);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].substr(0, head.size()), head);
        EXPECT_NE(boxes[0].find(f.reason, head.size()), std::string::npos) << boxes[0];
    }
}

// A COLLADA primitive whose count asks for more indices than it holds is
// skipped: the rest of the file is read and the box says what was left
// out.
TEST_F(LoadReasons, PartReadFilesSayWhatWasLeftOut)
{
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
    EXPECT_EQ(load(path, true),
              std::vector<std::string>{"Load file:\n\nThe file '" + path +
                                       "' was read in part:\n\nCOLLADA: triangles element "
                                       "skipped: count 2 is more than its indices hold (1)"});

    // A whole file says nothing.
    std::string whole = document;
    whole.replace(whole.find("count=\"2\""), 9, "count=\"1\"");
    EXPECT_TRUE(load(file(whole, "whole.dae"), true).empty());
}

// A small valid file of each text reader and its mutations: each is read
// whole without a box, told (the read-in-part box names what was left
// out), or refused (the box gives the reason); never changed in silence.
TEST_F(LoadReasons, DamagedTextFilesAreToldOrRefused)
{
    const std::string rwx = "ClumpBegin\nVertex 0 0 0\nVertex 1 0 0\nVertex 1 1 0\n"
                            "Vertex 0 1 0\nTriangle 1 2 3\nQuad 1 2 3 4\nClumpEnd\n";
    const std::string second_clump = "ClumpBegin\nVertex 5 5 5\nVertex 6 5 5\nVertex 6 6 5\n";
    auto edit = [](std::string text, const std::string &from, const std::string &to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const std::string line = "0\nLINE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n";
    const std::string face3 = "0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                              "12\n1\n22\n1\n32\n0\n";
    const std::string eof = "0\nEOF\n";
    enum Outcome { Whole, Told, Refused };
    const struct {
        const char *name;
        std::string text;
        Outcome outcome;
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
        {"face3.dxf", line + face3 + eof, Told,
         "DXF import: a 3DFACE of three points left out at line 16", 1},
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
        {"colour.dxf", "0\nLINE\n62\n1.5\n" + eof, Refused, "DXF import: no number at line 4", 0},
        {"real.dxf", "0\nLINE\n10\n1.5.5\n" + eof, Refused, "DXF import: no number at line 4", 0},
    };
    for (const auto &f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string path = file(f.text, f.name);
        const std::vector<std::string> boxes = load(path, f.outcome != Refused);
        if (f.outcome == Whole) {
            EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0]);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            const std::string head =
                f.outcome == Told ? "Load file:\n\nThe file '" + path + "' was read in part:\n\n"
                                  : "Load file:\n\nNothing could be read from the file '" + path;
            EXPECT_EQ(boxes[0].substr(0, head.size()), head);
            EXPECT_NE(boxes[0].find(f.note), std::string::npos) << boxes[0];
        }
        if (f.outcome != Refused && !read_.empty()) {
            int surfaces = 0;
            for (VorlObject *each : object_tree_preorder(read_.back()))
                surfaces += each->numsurface;
            EXPECT_EQ(surfaces, f.surfaces);
        }
    }
}

} // namespace

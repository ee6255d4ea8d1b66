// What a load tells the user in its message box: the file's name and the
// reader's own reason when a reader refuses a file, and what it left out
// when it read a file in part.
#include "formats/format_table.h"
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

} // namespace

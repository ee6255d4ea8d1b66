// Models whose numbers are each finite but multiply up beyond a float's
// range through their transforms: the COLLADA and VRML 1 importers refuse
// them rather than put infinite positions in the scene, where the native
// file saved from it would not read back.
#include "formats/collada_document.h"
#include "formats/vrml1_build.h"
#include "import_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A triangle with corners at 1e30 on two axes, scaled by SCALE.
const char kColladaDocument[] = R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_geometries><geometry id="g"><mesh>
    <source id="p"><float_array id="pa" count="9">0 0 0 1e30 0 0 0 1e30 0</float_array>
      <technique_common><accessor source="#pa" count="3" stride="3">
        <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
      </accessor></technique_common></source>
    <vertices id="v"><input semantic="POSITION" source="#p"/></vertices>
    <triangles count="1"><input semantic="VERTEX" source="#v" offset="0"/><p>0 1 2</p></triangles>
  </mesh></geometry></library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n">
    <scale>SCALE</scale><instance_geometry url="#g"/>
  </node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";

const char kVrmlFile[] = R"(#VRML V1.0 ascii
Separator {
  Scale { scaleFactor SCALE }
  Coordinate3 { point [ 0 0 0, 1e30 0 0, 0 1e30 0 ] }
  IndexedFaceSet { coordIndex [ 0, 1, 2, -1 ] }
}
)";

std::string scaled(const char *text, const std::string &scale)
{
    std::string out = text;
    out.replace(out.find("SCALE"), 5, scale);
    return out;
}

class NumbersBeyondRange : public ImportTest {};

TEST_F(NumbersBeyondRange, ScaledPastAFloatsRangeIsRefused)
{
    const std::string far = "1e30 1e30 1e30";
    EXPECT_EQ(import_with(vorl_import_collada, file(scaled(kColladaDocument, far), "far.dae")),
              nullptr);
    EXPECT_NE(out_.find("a position lies beyond the range of numbers"), std::string::npos)
        << out_;
    EXPECT_EQ(import_with(vorl_import_vrml, file(scaled(kVrmlFile, far), "far.wrl")), nullptr);
    EXPECT_NE(out_.find("VRML import: a position lies beyond the range of numbers"),
              std::string::npos)
        << out_;
    // Scaled a little less, both read.
    const std::string near = "1e3 1e3 1e3";
    EXPECT_NE(import_with(vorl_import_collada, file(scaled(kColladaDocument, near), "near.dae")),
              nullptr)
        << out_;
    EXPECT_NE(import_with(vorl_import_vrml, file(scaled(kVrmlFile, near), "near.wrl")), nullptr)
        << out_;
}

} // namespace

// The COLLADA document model: number lists, the element readers on small
// documents and real files, the importer's order and state, hostile files.
#include "formats/collada_document.h"
#include "formats/import_fixture.h"
#include "formats/format_table.h"
#include "model/file_text.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/file_registry.h"
#include "support/ui_sink.h"

#include <tinyxml.h>
#include <unistd.h>

#include <limits>
#include <memory>

namespace {

// Fixture names are appended straight onto this, so it ends in a slash.
const std::string kFixtures = std::string(VORL_FIXTURES_DIR) + "/formats/collada/";

using collada::Index;

// One number list and the floats it should add after the seed value 7 that each check starts from.
struct FloatCase {
    const char *text;
    std::vector<float> values;
};

// The vector starts as {7} so the check shows that GetValueArray appends and does not replace:
// "1\n2\n3" read into {7} gives {7, 1, 2, 3}. 1E-50 underflows to 0 and is still read. Blank text
// and a null pointer both succeed and add nothing.
TEST(ColladaNumbers, FloatListsSplitOnAnyWhiteSpace)
{
    const FloatCase cases[] = {
        {"1.5 -2 3e2", {1.5f, -2.0f, 300.0f}},
        {"1\n2\n3", {1, 2, 3}},
        {"1\t2\r\n3", {1, 2, 3}},
        {"  4  5  ", {4, 5}},
        {"+.25 -0 1E-50", {0.25f, -0.0f, 0.0f}},
        // Written under a comma-decimal locale: a lone comma between digits.
        {"1,5 0 0", {1.5f, 0, 0}},
        {"0,5 1,25 -2,5e1", {0.5f, 1.25f, -25.0f}},
        {"", {}},
        {" \n\t ", {}},
        {nullptr, {}},
    };
    for (const FloatCase &each : cases) {
        // The refusal is shared document state, so it is cleared before each case; otherwise the
        // check below would see a refusal left by an earlier test.
        collada::clear_document_state();
        std::vector<float> values{7};
        EXPECT_TRUE(collada::GetValueArray(each.text, values)) << each.text;
        std::vector<float> expected{7};
        expected.insert(expected.end(), each.values.begin(), each.values.end());
        // A null text is streamed as "NULL" here, because a null char pointer may not be streamed.
        EXPECT_EQ(values, expected) << (each.text ? each.text : "NULL");
        EXPECT_EQ(collada::refusal(), "");
    }
}

// One index list and the indices it should give, starting from an empty vector.
struct IndexCase {
    const char *text;
    std::vector<Index> values;
};

// A leading plus is read, and the whole unsigned 32-bit range is accepted up to 4294967295.
TEST(ColladaNumbers, IndexListsAreUnsigned32Bit)
{
    const IndexCase cases[] = {
        {"0 1 2", {0, 1, 2}},
        {"0  1 2 ", {0, 1, 2}},
        {"0\n1\t2", {0, 1, 2}},
        {"70000 +3", {70000, 3}},
        {"4294967295", {4294967295u}},
        {"", {}},
    };
    for (const IndexCase &each : cases) {
        collada::clear_document_state();
        std::vector<Index> values;
        EXPECT_TRUE(collada::GetValueArray(each.text, values)) << each.text;
        EXPECT_EQ(values, each.values) << each.text;
    }
}

// Each refusal quotes the first piece that is not a number. A piece longer than 32 characters is
// shown as its first 32 followed by "...", as in the last case. The float range ends between
// 3.4e38, which is read, and 4e38, which is refused. A comma is read only as a lone comma between
// digits, so "1,5,3", "1.5,3", ",5", "1," and "1,5x" are all refused.
TEST(ColladaNumbers, PiecesThatAreNoNumberAreRefused)
{
    struct Bad {
        const char *text;
        bool index;
        const char *refusal;
    };
    const Bad cases[] = {
        {"1 -1 2", true, "not an index from 0 to 4294967295 in an index list: \"-1\""},
        {"4294967296", true, "not an index from 0 to 4294967295 in an index list: \"4294967296\""},
        {"2.9", true, "not an index from 0 to 4294967295 in an index list: \"2.9\""},
        {"1 x", true, "not an index from 0 to 4294967295 in an index list: \"x\""},
        {"1 1e999", false, "not a number in a number list: \"1e999\""},
        {"3.4e38 4e38", false, "not a number in a number list: \"4e38\""},
        {"nan", false, "not a number in a number list: \"nan\""},
        {"1.5abc", false, "not a number in a number list: \"1.5abc\""},
        {"1,5,3", false, "not a number in a number list: \"1,5,3\""},
        {"1.5,3", false, "not a number in a number list: \"1.5,3\""},
        {",5", false, "not a number in a number list: \",5\""},
        {"1,", false, "not a number in a number list: \"1,\""},
        {"1,5x", false, "not a number in a number list: \"1,5x\""},
        {"123456789012345678901234567890123456789x", false,
         "not a number in a number list: \"12345678901234567890123456789012...\""},
    };
    for (const Bad &each : cases) {
        collada::clear_document_state();
        // Both branches set this, so no default is needed.
        bool read;
        if (each.index) {
            std::vector<Index> values;
            read = collada::GetValueArray(each.text, values);
        } else {
            std::vector<float> values;
            read = collada::GetValueArray(each.text, values);
        }
        EXPECT_FALSE(read) << each.text;
        // The reason for a failed read is left in the document state, where refusal() finds it.
        EXPECT_EQ(collada::refusal(), each.refusal);
    }
    // This clears the refusal from the last case so that it does not stay in the shared state for
    // the tests that follow.
    collada::clear_document_state();
}

// Parses a document given as text and reads its records.
class ColladaRecords : public testing::Test {
protected:
    // The document readers write into shared globals such as global_axis, so each test starts from
    // a cleared state. The temporary directory must exist for parse to write its file.
    void SetUp() override
    {
        collada::clear_document_state();
        ASSERT_FALSE(dir_.path().empty());
    }
    // Clearing again on the way out keeps what this test loaded out of later suites that check for
    // an empty state.
    void TearDown() override { collada::clear_document_state(); }

    // The root element of the document text; NULL when it does not parse.
    const TiXmlElement *parse(const std::string &text)
    {
        // parse_document takes a path, so the text is written to a file first. document_ owns the
        // tree, so the root pointer returned stays valid until the next parse or teardown.
        const std::string path = dir_.path() + "/doc.dae";
        write_file(path, text);
        document_ = std::make_unique<TiXmlDocument>();
        std::string error, reason;
        // On a parse failure the reason becomes a test failure, and null is returned for the
        // caller's ASSERT_NE to stop on.
        if (!collada::parse_document(path, document_.get(), &error, &reason)) {
            ADD_FAILURE() << reason;
            return nullptr;
        }
        return document_->RootElement();
    }

    // A fresh temporary directory with this prefix holds each test's doc.dae.
    TempDir dir_{"vorl_collada_"};
    std::unique_ptr<TiXmlDocument> document_;
};

TEST_F(ColladaRecords, MeshReadsSourcesInputsAndPrimitivesWithDefaults)
{
    // The document sets out the defaults. It has sources with no accessor and with an accessor
    // lacking a stride, primitives with and without a count, an empty p, a ph, and a capitalised
    // Triangles element.
    const TiXmlElement *root = parse(R"(<COLLADA>
<library_geometries>
 <geometry id="g1" name="first">
  <mesh>
   <source id="pos" name="position">
    <float_array id="pos-a" count="6">0 0 0
1 2 3</float_array>
    <technique_common><accessor count="2" stride="3"/></technique_common>
   </source>
   <source id="uv"><float_array count="2">0.5 1</float_array></source>
   <source id="uv2"><float_array></float_array>
    <technique_common><accessor/></technique_common></source>
   <vertices id="v"><input semantic="POSITION" source="#pos"/></vertices>
   <triangles material="m1"><input semantic="VERTEX" source="#v"/>
    <input offset="1" semantic="TEXCOORD" source="#uv"/><p>0 0 1 0 1 0 1 0 0 0 1 0 5 5</p></triangles>
   <triangles count="1"><input semantic="VERTEX" source="#v"/><p></p><p>0 1 1</p></triangles>
   <polylist count="2"><input semantic="VERTEX" offset="0" source="#v"/>
    <vcount>3
4</vcount><p>0 1 1 0 1 1 0</p></polylist>
   <polygons><p>0 1 1</p><p>1 1 0</p><ph>9</ph></polygons>
   <lines><input semantic="VERTEX" source="#v"/><p>0 1 1 0 0</p></lines>
   <linestrips count="1"><p>0 1 0</p></linestrips>
   <tristrips><p>0 1 1 0</p></tristrips>
   <trifans><p>0 1 1</p><p>1 0 1</p><p>0 0 0</p></trifans>
   <Triangles count="1"><p>0 1 1</p></Triangles>
  </mesh>
  <mesh><source id="second"/></mesh>
 </geometry>
</library_geometries></COLLADA>)");
    ASSERT_NE(root, nullptr);
    // LoadItem collects each child of root with this exact name into the element vector.
    collada::element<collada::Library_Geometries> libraries;
    collada::LoadItem(root, "library_geometries", libraries);
    ASSERT_EQ(libraries.size(), 1u);
    ASSERT_EQ(libraries[0].geometries.size(), 1u);
    const collada::Geometry &geometry = libraries[0].geometries[0];
    EXPECT_EQ(geometry.id, "g1");
    EXPECT_EQ(geometry.name, "first");
    // Both meshes, in document order.
    ASSERT_EQ(geometry.meshes.size(), 2u);
    // The second mesh holds only a bare source, and its id is still read.
    EXPECT_EQ(geometry.meshes[1].sources.at(0).id, "second");

    const collada::Mesh &mesh = geometry.meshes[0];
    ASSERT_EQ(mesh.sources.size(), 3u);
    EXPECT_EQ(mesh.sources[0].values, (std::vector<float>{0, 0, 0, 1, 2, 3}));
    // The stride comes from the accessor's stride attribute.
    EXPECT_EQ(mesh.sources[0].stride, 3);
    // No accessor, and an accessor without a stride: one value per entry.
    EXPECT_EQ(mesh.sources[1].name, "");
    EXPECT_EQ(mesh.sources[1].stride, 1);
    EXPECT_EQ(mesh.sources[2].stride, 1);
    EXPECT_TRUE(mesh.sources[2].values.empty());
    ASSERT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.vertices[0].inputs.at(0).source, "#pos");

    // Without a count: 14 indices of 2 per corner make 2 whole triangles.
    ASSERT_EQ(mesh.triangles.size(), 2u);
    const collada::Triangles &first = mesh.triangles[0];
    EXPECT_EQ(first.material, "m1");
    ASSERT_EQ(first.inputs.size(), 2u);
    EXPECT_EQ(first.inputs[0].offset, 0);
    EXPECT_EQ(first.inputs[1].offset, 1);
    // With inputs at offsets 0 and 1, each corner takes 2 indices.
    EXPECT_EQ(first.step(), 2u);
    EXPECT_EQ(first.count, 2);
    // All 14 indices are kept, including the last lone corner; only the count leaves it out.
    EXPECT_EQ(first.index_lists.at(0).indices.size(), 14u);
    // An empty p gives no indices; the count is kept.
    EXPECT_EQ(mesh.triangles[1].count, 1);
    EXPECT_TRUE(mesh.triangles[1].index_lists.at(0).indices.empty());
    // Each p becomes its own index list, so this triangles element has two lists and only the
    // second holds indices.
    EXPECT_EQ(mesh.triangles[1].index_lists.at(1).indices, (std::vector<Index>{0, 1, 1}));

    ASSERT_EQ(mesh.polylists.size(), 1u);
    // vcount is split on its newline like any other white space, and the count attribute is taken
    // as written.
    EXPECT_EQ(mesh.polylists[0].vcount, (std::vector<Index>{3, 4}));
    EXPECT_EQ(mesh.polylists[0].count, 2);
    // Derived counts: polygons, strips and fans count their p elements,
    // lines their pairs of corners.
    EXPECT_EQ(mesh.polygons.at(0).count, 2);
    // With one input at offset 0 each index is a corner, so 5 indices make 2 whole pairs and the
    // fifth is left over. The polygons count above is 2 because its ph is not counted as a p.
    EXPECT_EQ(mesh.lines.at(0).count, 2);
    EXPECT_EQ(mesh.linestrips.at(0).count, 1);
    EXPECT_EQ(mesh.tristrips.at(0).count, 1);
    EXPECT_EQ(mesh.trifans.at(0).count, 3);
    // Nothing is refused, even though the mesh holds a capitalised Triangles element; it is simply
    // not among the two triangles read above.
    EXPECT_EQ(collada::refusal(), "");
}

TEST_F(ColladaRecords, EffectsMaterialsImagesAndScenesReadTheirFields)
{
    // There are two asset elements, and the first holds two up_axis values. There is one image
    // with no init_from. The phong has one diffuse with a colour and one with a texture. A lambert
    // has no children, and there are nodes named Node and NODE.
    const TiXmlElement *root = parse(R"(<COLLADA>
<asset><up_axis>Y_UP</up_axis><up_axis>Z_UP</up_axis><unit meter="1"/></asset>
<asset><contributor/></asset>
<library_images><image id="img" name="skin"><init_from>tex/a b.png</init_from></image>
 <image id="none"/></library_images>
<library_effects><effect id="fx">
 <profile_COMMON>
  <newparam sid="surf"><surface type="2D"><init_from>img</init_from></surface></newparam>
  <newparam sid="samp"><sampler2D><source>surf</source></sampler2D></newparam>
  <technique sid="common"><phong>
   <diffuse><color>0.1 0.2
0.3 1</color></diffuse><diffuse><texture texture="samp"/></diffuse>
   <specular><color>1 1 1 1</color></specular></phong><lambert/></technique>
 </profile_COMMON></effect></library_effects>
<library_materials><material id="mat"><instance_effect url="#fx"/></material></library_materials>
<library_visual_scenes><visual_scene id="vs">
 <node id="a" name="[exec rm -rf /] $x"><translate>1 2 3</translate>
  <instance_geometry url="#g"><bind_material><technique_common>
   <instance_material symbol="s" target="#mat"/></technique_common></bind_material></instance_geometry>
  <node id="b"><instance_node url="#lib"/></node><Node id="c"/><NODE id="d"/>
 </node></visual_scene></library_visual_scenes>
<scene><instance_visual_scene url="#vs"/></scene>
</COLLADA>)");
    ASSERT_NE(root, nullptr);

    collada::element<collada::Asset> assets;
    collada::LoadItem(root, "asset", assets);
    ASSERT_EQ(assets.size(), 2u);
    ASSERT_EQ(assets[0].up_axes.size(), 2u);
    // Reading the assets also sets global_axis, and the last up_axis read wins: Z_UP, which comes
    // after Y_UP.
    EXPECT_EQ(collada::global_axis, "Z_UP");

    collada::element<collada::Library_Images> images;
    collada::LoadItem(root, "library_images", images);
    const collada::Image &image = images.at(0).images.at(0);
    EXPECT_EQ(image.id, "img");
    EXPECT_EQ(image.name, "skin");
    // The init_from text is kept as written, space included.
    EXPECT_EQ(image.sources.at(0).text, "tex/a b.png");
    EXPECT_TRUE(images[0].images.at(1).sources.empty());

    collada::element<collada::Library_Effects> effects;
    collada::LoadItem(root, "library_effects", effects);
    const collada::Effect &effect = effects.at(0).effects.at(0);
    EXPECT_EQ(effect.id, "fx");
    const collada::Profile_common &profile = effect.profiles.at(0);
    ASSERT_EQ(profile.parameters.size(), 2u);
    EXPECT_EQ(profile.parameters[0].sid, "surf");
    EXPECT_EQ(profile.parameters[0].surfaces.at(0).sources.at(0).text, "img");
    EXPECT_EQ(profile.parameters[1].samplers.at(0).sources.at(0).text, "surf");
    const collada::Technique &technique = profile.techniques.at(0);
    EXPECT_EQ(technique.sid, "common");
    EXPECT_TRUE(technique.blinn.empty());
    // An empty lambert element still counts as one.
    ASSERT_EQ(technique.lambert.size(), 1u);
    const collada::MatDetails &phong = technique.phong.at(0);
    ASSERT_EQ(phong.diffuse.size(), 2u);
    // The colour's four values are split across a newline and read like any number list.
    EXPECT_EQ(phong.diffuse[0].colour, (std::vector<float>{0.1f, 0.2f, 0.3f, 1.0f}));
    // A diffuse that holds a texture has no colour values.
    EXPECT_TRUE(phong.diffuse[1].colour.empty());
    EXPECT_EQ(phong.specular.at(0).colour.size(), 4u);
    EXPECT_TRUE(phong.ambient.empty());
    // The first diffuse below the effects, and the texture below them,
    // however deep they lie.
    const TiXmlElement *effects_xml = root->FirstChildElement("library_effects");
    const TiXmlElement *diffuse = collada::find_xml_node_recurse(effects_xml, "diffuse");
    ASSERT_NE(diffuse, nullptr);
    // The first match in the effects is the diffuse with the colour, not the later one with the
    // texture.
    EXPECT_NE(diffuse->FirstChildElement("color"), nullptr);
    const TiXmlElement *texture = collada::find_xml_node_recurse(effects_xml, "texture");
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->Attribute("texture"), "samp");
    // No element in the document has this name, so the search gives null.
    EXPECT_EQ(collada::find_xml_node_recurse(root, "shininess"), nullptr);

    collada::element<collada::Library_Materials> materials;
    collada::LoadItem(root, "library_materials", materials);
    EXPECT_EQ(materials.at(0).materials.at(0).id, "mat");
    EXPECT_EQ(materials[0].materials[0].instance_effects.at(0).url, "#fx");

    collada::element<collada::Library_Visual_Scenes> scenes;
    collada::LoadItem(root, "library_visual_scenes", scenes);
    const collada::Node &node = scenes.at(0).visual_scenes.at(0).nodes.at(0);
    EXPECT_EQ(node.id, "a");
    // The name is kept as plain text, brackets and dollar sign included.
    EXPECT_EQ(node.name, "[exec rm -rf /] $x");
    const collada::InstanceGeometry &instance = node.instance_geometries.at(0);
    EXPECT_EQ(instance.url, "#g");
    const collada::InstanceMaterial &binding =
        instance.bind_materials.at(0).techniques.at(0).instance_materials.at(0);
    EXPECT_EQ(binding.symbol, "s");
    EXPECT_EQ(binding.target, "#mat");
    // Node and NODE are other elements.
    ASSERT_EQ(node.nodes.size(), 1u);
    EXPECT_EQ(node.nodes[0].id, "b");
    EXPECT_EQ(node.nodes[0].instance_nodes.at(0).url, "#lib");

    collada::element<collada::Scene> scene;
    collada::LoadItem(root, "scene", scene);
    // The scene keeps the url with its leading '#'.
    EXPECT_EQ(scene.at(0).instance_visual_scenes.at(0).url, "#vs");
    EXPECT_EQ(collada::refusal(), "");
}

TEST_F(ColladaRecords, RealFilesReadAsTheyAreWritten)
{
    // The cube with a byte order mark, and the cube whose ids and names
    // hold the XML special characters.
    struct Cube {
        const char *file;
        const char *geometry_id;
        const char *box_name;
    };
    const Cube cubes[] = {
        {"cube_UTF8BOM.dae", "box-lib", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"cube_xmlspecialchars.dae", "\"&<box-lib>&\"", "\"&<Box>&\""},
    };
    for (const Cube &cube : cubes) {
        SCOPED_TRACE(cube.file);
        const TiXmlElement *root = parse(read_file(kFixtures + cube.file));
        ASSERT_NE(root, nullptr);
        collada::element<collada::Library_Geometries> geometries;
        collada::LoadItem(root, "library_geometries", geometries);
        const collada::Geometry &geometry = geometries.at(0).geometries.at(0);
        EXPECT_EQ(geometry.id, cube.geometry_id);
        const collada::Mesh &mesh = geometry.meshes.at(0);
        // Eight corners of the 100-unit cube, and 24 normals.
        ASSERT_EQ(mesh.sources.size(), 2u);
        // Eight corners of three coordinates give 24 values, and the first is -50, half of the
        // 100-unit edge.
        EXPECT_EQ(mesh.sources[0].values.size(), 24u);
        EXPECT_EQ(mesh.sources[0].values[0], -50.0f);
        EXPECT_EQ(mesh.sources[0].stride, 3);
        // 24 normals of three values give 72.
        EXPECT_EQ(mesh.sources[1].values.size(), 72u);
        const collada::Polylist &faces = mesh.polylists.at(0);
        EXPECT_EQ(faces.count, 6);
        EXPECT_EQ(faces.vcount, (std::vector<Index>(6, 4)));
        EXPECT_EQ(faces.step(), 2u);
        // Six faces of four corners, at 2 indices per corner, give 6 × 4 × 2 = 48 indices.
        EXPECT_EQ(faces.index_lists.at(0).indices.size(), 48u);

        collada::element<collada::Library_Visual_Scenes> scenes;
        collada::LoadItem(root, "library_visual_scenes", scenes);
        const collada::Visual_Scene &scene = scenes.at(0).visual_scenes.at(0);
        ASSERT_EQ(scene.nodes.size(), 5u);
        // The third of the five top-level nodes is the box. Its instance url is '#' followed by
        // the geometry id, so the special characters must decode the same way in both places.
        EXPECT_EQ(scene.nodes[2].name, cube.box_name);
        EXPECT_EQ(scene.nodes[2].instance_geometries.at(0).url,
                  std::string("#") + cube.geometry_id);
    }

    const TiXmlElement *duck = parse(read_file(kFixtures + "duck.dae"));
    ASSERT_NE(duck, nullptr);
    collada::element<collada::Library_Geometries> geometries;
    collada::LoadItem(duck, "library_geometries", geometries);
    const collada::Mesh &mesh = geometries.at(0).geometries.at(0).meshes.at(0);
    ASSERT_EQ(mesh.sources.size(), 3u);
    // With a stride of 3, 6324 position values are 2108 points. The texture coordinates below have
    // stride 2, so 4554 values are 2277 pairs.
    EXPECT_EQ(mesh.sources[0].values.size(), 6324u);
    EXPECT_EQ(mesh.sources[1].values.size(), 6870u);
    EXPECT_EQ(mesh.sources[2].values.size(), 4554u);
    EXPECT_EQ(mesh.sources[2].stride, 2);
    const collada::Polylist &faces = mesh.polylists.at(0);
    EXPECT_EQ(faces.count, 2144);
    EXPECT_EQ(faces.vcount.size(), 2144u);
    // 8500 corners of three indices each.
    const std::vector<Index> &indices = faces.index_lists.at(0).indices;
    ASSERT_EQ(indices.size(), 25500u);
    // The first corner's three indices are read in the order they are written.
    EXPECT_EQ(std::vector<Index>(indices.begin(), indices.begin() + 3),
              (std::vector<Index>{89, 0, 23}));
    EXPECT_EQ(indices.back(), 375u);
    EXPECT_EQ(collada::refusal(), "");
}

// The importer through its registry entry point.
class ColladaImport : public ImportTest {
protected:
    // The importer is run through import_with, the fixture's helper that keeps its notes and
    // results.
    VorlObject *import(const std::string &path)
    {
        return import_with(vorl_import_collada, path);
    }
    // The per-document state is empty between imports.
    void expect_state_empty()
    {
        EXPECT_EQ(collada::global_axis, "");
        EXPECT_TRUE(collada::library_geometries.empty());
        EXPECT_TRUE(collada::library_nodes.empty());
        EXPECT_TRUE(collada::effect_table.empty());
        EXPECT_TRUE(collada::material_table.empty());
        EXPECT_TRUE(collada::imagetexturemap.empty());
        EXPECT_EQ(collada::refusal(), "");
    }
};

// Only the second visual scene is instanced. The geometry and library node are empty, so the world
// ends with no children.
TEST_F(ColladaImport, EveryVisualSceneIsPlacedInOrderWithItsProgress)
{
    UiSink ui;
    const std::string path = file(R"(<?xml version="1.0"?>
<COLLADA><asset><up_axis>Z_UP</up_axis></asset>
<library_geometries><geometry id="g"/></library_geometries>
<library_nodes><node id="n"/></library_nodes>
<library_visual_scenes><visual_scene id="one"/><visual_scene id="two"/></library_visual_scenes>
<scene><instance_visual_scene url="#two"/></scene></COLLADA>)",
                                  "two.dae");
    VorlObject *world = import(path);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->type, OBJECT_WORLD);
    EXPECT_EQ(world->childrenlist, nullptr);
    // 50 + 40 / (j + n + 1) for the scenes j = 0 and 1 of n = 2.
    EXPECT_EQ(ui.calls("set_progress_bar"),
              (std::vector<std::string>{"5", "8", "10", "15", "15", "20", "30", "40", "50", "63",
                                        "60", "90", "0"}));
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"parsing scene"});
    // The file name stays set after the import; expect_state_empty does not look at it.
    EXPECT_EQ(collada::geometry_filename, path);
    expect_state_empty();
}

// The registry takes ".dae" files to this importer.
TEST_F(ColladaImport, RegisteredForDaeFiles)
{
    UiSink ui;
    // This registers the built-in importers so the suffix lookup can find the COLLADA row.
    vorl_register_internal_file_importers();
    const file_importer_t *row = vorl_get_file_importer_by_suffix(".dae");
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->name, "COLLADA");
    EXPECT_STREQ(row->description, "Collada");
    EXPECT_STREQ(row->info, "internal 1.0, by Talbrook");
    VorlObject *world = vorl_import_file((kFixtures + "duck.dae").c_str());
    ASSERT_NE(world, nullptr);
    // The world is added to read_, where the fixture keeps the objects import_with reads, so it is
    // handled like them.
    read_.push_back(world);
    EXPECT_EQ(world->type, OBJECT_WORLD);
}

TEST_F(ColladaImport, RealFilesLoad)
{
    UiSink ui;
    // Each real file loads with the single "parsing scene" message, and the shared state is empty
    // again before the next file.
    for (const char *name : {"cube_UTF8BOM.dae", "cube_xmlspecialchars.dae", "duck.dae"}) {
        EXPECT_NE(import(kFixtures + name), nullptr) << name;
        EXPECT_EQ(ui.messages(), std::vector<std::string>{"parsing scene"}) << name;
        ui.clear();
        expect_state_empty();
    }
}

// nested(2) gives "<COLLADA><node><node></node></node></COLLADA>". Counting the COLLADA root,
// nested(d) is d + 1 elements deep.
std::string nested(int depth)
{
    std::string text = "<COLLADA>";
    for (int i = 0; i < depth; i++)
        text += "<node>";
    for (int i = 0; i < depth; i++)
        text += "</node>";
    return text + "</COLLADA>";
}

TEST_F(ColladaImport, HostileFilesAreRefusedWithOneMessage)
{
    // Each entity expands into eight or nine copies of the one before. The message shows that any
    // document type declaration is refused, before any expansion.
    const std::string bomb = R"(<?xml version="1.0"?>
<!DOCTYPE lolz [<!ENTITY lol "lol"><!ENTITY lol2 "&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;">
<!ENTITY lol3 "&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;">]>
<COLLADA><asset><up_axis>&lol3;</up_axis></asset></COLLADA>)";
    const std::string mesh_start =
        "<COLLADA><library_geometries><geometry id=\"g\"><mesh>";
    const std::string mesh_end = "</mesh></geometry></library_geometries></COLLADA>";
    struct Hostile {
        const char *what;
        std::string text;
        std::string message;
    };
    // Each case must end with a null world and exactly one message. Counts, strides and offsets
    // are refused with their attribute text quoted and the allowed range given. A stride of
    // 4294967299 would be 3 if cut to 32 bits, and it is refused instead.
    const Hostile cases[] = {
        {"unbalanced", "<COLLADA><asset></COLLADA>", "failed to load file"},
        {"empty", "", "failed to load file"},
        {"no COLLADA root", "<?xml version=\"1.0\"?><collada/>", "failed to load file"},
        {"entity bomb", bomb, "document type declarations are not read"},
        {"deep nesting", nested(100000), "elements nested deeper than 256"},
        {"negative count", mesh_start + "<lines count=\"-3\"/>" + mesh_end,
         "lines count \"-3\" is not a whole number from 0 to 2147483647"},
        {"negative index", mesh_start + "<triangles><p>0 -1 2</p></triangles>" + mesh_end,
         "not an index from 0 to 4294967295 in an index list: \"-1\""},
        {"vcount past 32 bits",
         mesh_start + "<polylist><vcount>99999999999</vcount></polylist>" + mesh_end,
         "not an index from 0 to 4294967295 in an index list: \"99999999999\""},
        {"number out of range",
         mesh_start + "<source><float_array>1 2e300</float_array></source>" + mesh_end,
         "not a number in a number list: \"2e300\""},
        {"zero stride",
         mesh_start +
             "<source><technique_common><accessor stride=\"0\"/></technique_common></source>" +
             mesh_end,
         "accessor stride \"0\" is not a whole number from 1 to 2147483647"},
        {"stride past 32 bits",
         mesh_start +
             "<source><technique_common><accessor stride=\"4294967299\"/></technique_common>"
             "</source>" +
             mesh_end,
         "accessor stride \"4294967299\" is not a whole number from 1 to 2147483647"},
        {"count that is no number", mesh_start + "<polygons count=\"2x\"/>" + mesh_end,
         "polygons count \"2x\" is not a whole number from 0 to 2147483647"},
        {"negative offset",
         mesh_start + "<triangles><input offset=\"-2\"/></triangles>" + mesh_end,
         "input offset \"-2\" is not a whole number from 0 to 2147483647"},
    };
    UiSink ui;
    for (const Hostile &each : cases) {
        SCOPED_TRACE(each.what);
        ui.clear();
        EXPECT_EQ(import(file(each.text, "hostile.dae")), nullptr);
        EXPECT_EQ(ui.messages(), std::vector<std::string>{each.message});
        // No refusal may leave geometry, tables or a reason behind for the next import.
        expect_state_empty();
    }

    // Nesting up to the bound is read.
    ui.clear();
    // With the root, kMaxElementDepth - 1 nodes are exactly kMaxElementDepth elements deep.
    EXPECT_NE(import(file(nested(collada::kMaxElementDepth - 1), "deep.dae")), nullptr);
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"parsing scene"});

    // A missing file, and a size claimed by the file system that is never
    // read.
    ui.clear();
    EXPECT_EQ(import(dir_.path() + "/missing.dae"), nullptr);
    const std::string huge = file("", "huge.dae");
    // truncate extends the empty file to one byte past the limit without writing anything. The
    // importer must refuse it from its size alone.
    ASSERT_EQ(truncate(huge.c_str(), (off_t)collada::kMaxDocumentBytes + 1), 0);
    EXPECT_EQ(import(huge), nullptr);
    // The missing file gives the general message, and the oversized one gives the size message;
    // one each.
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"failed to load file", "file larger than 1 GiB not read"}));
    expect_state_empty();
}

// A refused document says why in one dialog, so that the load does not end
// in the registry's bare "Nothing could be read".
TEST_F(ColladaImport, RefusalsSayWhyInOneDialog)
{
    // A semicolon is not read as a decimal mark, so "1;5" is refused.
    const std::string mesh = "<COLLADA><library_geometries><geometry id=\"g\"><mesh><source>"
                             "<float_array>1;5 0 0</float_array></source></mesh></geometry>"
                             "</library_geometries></COLLADA>";
    // The UTF-16 text is built from the mark bytes FF FE and each ASCII character followed by a
    // zero byte. The copy without the mark drops those first two bytes.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<COLLADA/>"))
        utf16 += std::string(1, c) + '\0';
    std::string utf16_without_mark = utf16.substr(2);
    struct Refused {
        const char *what;
        std::string text;
        const char *reason;
    };
    const Refused cases[] = {
        {"unbalanced", "<COLLADA>\n<asset></COLLADA>",
         "it is not well-formed XML (line 2: Error reading end tag.)"},
        {"empty", "", "the file is empty"},
        {"UTF-16 with its mark", utf16, kUtf16TextRefused},
        {"UTF-16 without a mark", utf16_without_mark, kUtf16TextRefused},
        {"no COLLADA root", "<collada/>", "it holds no COLLADA element"},
        {"a number refused", mesh, "not a number in a number list: \"1;5\""},
    };
    UiSink ui;
    // Registering happens only when no .dae importer is found yet.
    if (!vorl_get_file_importer_by_suffix(".dae"))
        vorl_register_internal_file_importers();
    for (const Refused &each : cases) {
        SCOPED_TRACE(each.what);
        const std::string path = file(each.text, "refused.dae");
        ui.clear();
        // The importer's console output is captured and thrown away; only the dialog is checked.
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_import_file(path.c_str()), nullptr);
        testing::internal::GetCapturedStdout();
        // There is exactly one dialog, the file path and reason joined as "Can't read COLLADA file
        // <path>: <reason>." For the empty file it ends ": the file is empty.".
        EXPECT_EQ(ui.calls("tk_messageBox"),
                  std::vector<std::string>{"Can't read COLLADA file " + path + ": " + each.reason +
                                           "."});
        expect_state_empty();
    }
}

TEST_F(ColladaImport, EveryCutOfARealFileIsReadOrRefused)
{
    UiSink ui;
    const std::string whole = read_file(kFixtures + "cube_xmlspecialchars.dae");
    ASSERT_FALSE(whole.empty());
    // Cuts are taken every 31 bytes: 0, 31, 62 and so on. Odd cuts also skip the byte at the cut
    // and append the next 40 bytes. Cut 31, for example, keeps bytes 0 to 30 and then bytes 32 to
    // 71, so the damage lies inside the file, not only at its end.
    for (size_t cut = 0; cut < whole.size(); cut += 31) {
        std::string damaged = whole.substr(0, cut);
        if (cut % 2)
            damaged += whole.substr(cut + 1, 40);
        ui.clear();
        const bool read = import(file(damaged, "cut.dae")) != nullptr;
        const std::vector<std::string> messages = ui.messages();
        // Read or refused, each cut gives exactly one message. It is "parsing scene" exactly when
        // a world was built.
        ASSERT_EQ(messages.size(), 1u) << cut;
        EXPECT_EQ(read, messages[0] == "parsing scene") << cut << ": " << messages[0];
        expect_state_empty();
    }
}

} // namespace

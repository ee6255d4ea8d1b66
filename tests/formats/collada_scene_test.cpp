// COLLADA scene nodes, mesh conversion, effects and materials: small
// documents written in the test, imported, and checked against positions,
// surfaces and colours worked out by hand.
#include "formats/collada_scene.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/texture.h"
#include "model/world.h"
#include "formats/import_fixture.h"
#include "formats/mutate_text.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Six positions, p0 ... p5, the index of each being its x + 10 y so that a
// corner's position tells where it came from.
const char *const kPositions = "0 0 0  1 0 0  1 1 0  0 1 0  2 0 0  2 1 0";
// The same six positions as values, so an expectation can name a corner by its index into
// kPositions.
const point3_t kPoint[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};

// An empty up_axis writes no asset element at all, leaving the importer's own default axis in
// force.
std::string dae(const std::string &body, const std::string &up_axis = "")
{
    std::string asset = up_axis.empty() ? "" : "<asset><up_axis>" + up_axis + "</up_axis></asset>";
    return "<?xml version=\"1.0\"?>\n<COLLADA version=\"1.4.1\">" + asset + body + "</COLLADA>\n";
}

// A geometry "g" whose positions are "g-pos" (stride 3) and whose
// vertices element is "g-v".
std::string geometry(const std::string &primitives, const std::string &positions = kPositions,
                     const std::string &more_sources = "")
{
    // more_sources is written between the positions source and the vertices element, so extra
    // sources, such as texture coordinates, can be named by a primitive's inputs.
    return "<library_geometries><geometry id=\"g\"><mesh>"
           "<source id=\"g-pos\"><float_array id=\"g-pos-a\">" + positions + "</float_array>"
           "<technique_common><accessor source=\"#g-pos-a\" stride=\"3\"/></technique_common></source>" +
           more_sources +
           "<vertices id=\"g-v\"><input semantic=\"POSITION\" source=\"#g-pos\"/></vertices>" +
           primitives + "</mesh></geometry></library_geometries>";
}

std::string visual_scene(const std::string &nodes)
{
    return "<library_visual_scenes><visual_scene id=\"s\">" + nodes +
           "</visual_scene></library_visual_scenes>";
}

// One node "n" instancing "g" after the given transforms, with bindings.
std::string instancing_node(const std::string &transforms = "", const std::string &bindings = "")
{
    // With no bindings there is no bind_material at all, so every material symbol in the
    // primitives stays unbound.
    std::string bind = bindings.empty() ? ""
                                        : "<bind_material><technique_common>" + bindings +
                                              "</technique_common></bind_material>";
    return visual_scene("<node id=\"n\" name=\"n\">" + transforms + "<instance_geometry url=\"#g\">" +
                        bind + "</instance_geometry></node>");
}

// With this as a primitive's only input, each index in its p list is one corner's position number.
const char *const kVertexInput = "<input semantic=\"VERTEX\" source=\"#g-v\" offset=\"0\"/>";

// Follows the world's child list from its head in the importer's own list order, which the tests
// below index into.
std::vector<VorlObject *> children_of(VorlObject *world)
{
    std::vector<VorlObject *> children;
    for (listitem *link = vorl_object_get_childrenlist(world); link; link = link->next)
        children.push_back((VorlObject *)link->data);
    return children;
}

void expect_point(const point3_t &actual, const point3_t &expected, const std::string &what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5) << what;
}

// Fixture for the scene tests. out_ holds what the import printed, and the tests search it for the
// messages a document must produce.
class ColladaSceneTest : public ImportTest {
protected:
    // Writes the document to a file of the given name and runs the COLLADA importer on it. A
    // refused document gives null.
    VorlObject *import(const std::string &document, const std::string &name = "scene.dae")
    {
        return import_with(vorl_import_collada, file(document, name));
    }
    // The single object the document must make.
    VorlObject *only_object(const std::string &document)
    {
        VorlObject *world = import(document);
        // EXPECT rather than ASSERT: the failure is recorded, and the caller's own ASSERT on the
        // null result stops its test.
        EXPECT_NE(world, nullptr) << out_;
        if (!world)
            return nullptr;
        std::vector<VorlObject *> objects = children_of(world);
        EXPECT_EQ(objects.size(), 1u) << out_;
        // When more than one object was made, the count check has already failed, and the first
        // object is returned anyway.
        return objects.empty() ? nullptr : objects[0];
    }
    bool printed(const std::string &fragment) const { return out_.find(fragment) != std::string::npos; }
};

// ---- transforms ----

struct TransformCase {
    // Label added to every failure of the case.
    const char *what;
    std::string up_axis;
    std::string nodes;  // the visual scene's nodes; the geometry is one triangle p1 p3 p0'
    point3_t p1, p3, p6;  // where (1,0,0), (0,1,0) and (0,0,1) end up
    // Text that must appear in the import's output, or null to check nothing.
    const char *message;
};

TEST_F(ColladaSceneTest, NodeTransformsPlaceVerticesAsTheModelviewStackWould)
{
    // No bind_material, so the triangle's material is left unbound.
    const std::string g = "<instance_geometry url=\"#g\"/>";
    // Row-major 90-degree turn about z, sending x to y.
    const std::string rotate_z_rows = "<matrix>0 -1 0 0 1 0 0 0 0 0 1 0 0 0 0 1</matrix>";
    // Translate then rotate sends (1,0,0) through the turn to (0,1,0), then to (1,1,0). A matrix
    // replaces what came before it, so the translate 5 is lost. Z_UP sends y to -z and z to y
    // after the node's own transforms, so (1,0,0) moved by (0,0,5) becomes (1,0,5), then (1,5,0).
    // Decimal commas read as translate 1.5 and scale 0.5, so (1,0,0) becomes (0.5,0,0), then
    // (2,0,0).
    const TransformCase cases[] = {
        {"translate then rotate", "",
         "<node name=\"n\"><translate>1 0 0</translate><rotate>0 0 1 90</rotate>" + g + "</node>",
         {1, 1, 0}, {0, 0, 0}, {1, 0, 1}, nullptr},
        {"a matrix is a load", "",
         "<node name=\"n\"><translate>5 0 0</translate><matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</matrix>" + g +
             "</node>",
         {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr},
        {"translate after a matrix moves along its axes", "",
         "<node name=\"n\">" + rotate_z_rows + "<translate>5 0 0</translate>" + g + "</node>",
         {0, 6, 0}, {-1, 5, 0}, {0, 5, 1}, nullptr},
        {"scale", "", "<node name=\"n\"><scale>2 3 4</scale>" + g + "</node>", {2, 0, 0}, {0, 3, 0}, {0, 0, 4},
         nullptr},
        {"look at", "",
         "<node name=\"n\"><lookat>0 0 5  0 0 0  0 1 0</lookat>" + g + "</node>",
         {1, 0, -5}, {0, 1, -5}, {0, 0, -4}, nullptr},
        {"Z_UP", "Z_UP", "<node name=\"n\">" + g + "</node>", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}, nullptr},
        {"Z_UP after the node's own translation", "Z_UP",
         "<node name=\"n\"><translate>0 0 5</translate>" + g + "</node>", {1, 5, 0}, {0, 5, -1}, {0, 6, 0},
         nullptr},
        {"X_UP", "X_UP", "<node name=\"n\">" + g + "</node>", {0, -1, 0}, {1, 0, 0}, {0, 0, 1}, nullptr},
        {"Y_UP", "Y_UP", "<node name=\"n\">" + g + "</node>", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr},
        {"z_up in small letters", "z_up", "<node name=\"n\">" + g + "</node>", {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
         nullptr},
        {"child under its parent", "",
         "<node name=\"p\"><translate>10 0 0</translate><node name=\"n\"><rotate>0 0 1 90</rotate>" + g +
             "</node></node>",
         {10, 1, 0}, {9, 0, 0}, {10, 0, 1}, nullptr},
        {"short elements are skipped", "",
         "<node id=\"short\" name=\"n\"><translate>1 2</translate><rotate>0 0 1</rotate>" + g + "</node>",
         {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, "node short: translate with 2 of its 3 values skipped"},
        {"decimal commas", "",
         "<node name=\"n\"><translate>1,5 0 0</translate><scale>0,5 1 1</scale>" + g + "</node>",
         {2, 0, 0}, {1.5f, 1, 0}, {1.5f, 0, 1}, nullptr},
        {"a zero rotation axis is no rotation", "",
         "<node name=\"n\"><rotate>0 0 0 90</rotate>" + g + "</node>", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, nullptr},
    };
    // One triangle (1,0,0) (0,1,0) (0,0,1).
    const std::string triangle = geometry(
        std::string("<triangles count=\"1\">") + kVertexInput + "<p>0 1 2</p></triangles>", "1 0 0 0 1 0 0 0 1");
    for (const TransformCase &c : cases) {
        // A fresh document for each case: the shared triangle geometry under the case's nodes,
        // with its up axis.
        VorlObject *object = only_object(dae(triangle + visual_scene(c.nodes), c.up_axis));
        ASSERT_NE(object, nullptr) << c.what;
        // In the child case the object takes the inner node's name n, not its parent's name p.
        EXPECT_STREQ(object->name, "n") << c.what;
        // The vertex list is in the reverse order of first use.
        std::vector<point3_t> positions = positions_of(object);
        ASSERT_EQ(positions.size(), 3u) << c.what;
        // positions[2] is the corner used first, (1,0,0), and positions[0] the one used last,
        // (0,0,1).
        expect_point(positions[2], c.p1, c.what);
        expect_point(positions[1], c.p3, c.what);
        expect_point(positions[0], c.p6, c.what);
        if (c.message) {
            EXPECT_TRUE(printed(c.message)) << c.what << "\n" << out_;
        }
    }
}

TEST_F(ColladaSceneTest, LibraryNodesArePlacedWhereverTheyAreInstanced)
{
    // lib instances back and back instances lib, forming a loop. Each placement of lib must still
    // make exactly one object.
    const std::string library =
        "<library_nodes>"
        "<node id=\"lib\" name=\"shared\"><translate>0 0 1</translate><instance_geometry url=\"#g\"/>"
        "<instance_node url=\"#back\"/></node>"
        "<node id=\"back\" name=\"back\"><instance_node url=\"#lib\"/></node>"
        "</library_nodes>";
    // b names an unknown node before lib. That instance yields nothing, and lib is still placed
    // under b.
    const std::string nodes = "<node id=\"a\" name=\"a\"><translate>10 0 0</translate>"
                              "<instance_node url=\"#lib\"/></node>"
                              "<node id=\"b\" name=\"b\"><translate>0 20 0</translate>"
                              "<instance_node url=\"#nowhere\"/><instance_node url=\"#lib\"/></node>";
    const std::string triangle =
        geometry(std::string("<triangles count=\"1\">") + kVertexInput + "<p>0 1 2</p></triangles>");
    VorlObject *world = import(dae(triangle + library + visual_scene(nodes)));
    ASSERT_NE(world, nullptr);
    std::vector<VorlObject *> objects = children_of(world);
    // Two objects, one per placement of lib: the loop through back adds none.
    ASSERT_EQ(objects.size(), 2u) << out_;
    // p2 = (1,1,0) at each placement, lifted by the library node's (0,0,1).
    const point3_t expected[2] = {{11, 1, 1}, {1, 21, 1}};
    for (int i = 0; i < 2; i++) {
        // The object takes the name of the library node holding the geometry, not the name of the
        // node that instances it.
        EXPECT_STREQ(objects[i]->name, "shared");
        expect_point(positions_of(objects[i])[0], expected[i], "placement " + std::to_string(i));
    }
    // The loop back to "lib" is cut at each placement; the unknown url stops nothing.
    EXPECT_TRUE(printed("node back: instance of its own ancestor lib skipped")) << out_;
}

// A placement that mirrors (a negative scale or a matrix of negative
// determinant, however it is reached) keeps a closed solid facing outward:
// its corner order is reversed with it, and two mirrors cancel.
TEST_F(ColladaSceneTest, MirroredPlacementsKeepSolidsFacingOut)
{
    // The outward tetrahedron over the corners of the unit axes, as
    // triangles and as a polylist: volume 1/6.
    const std::string v = kVertexInput;
    // Over positions O, X, Y and Z, the faces are triangles (0,2,1) and (0,1,3) and polygons
    // (0,3,2) and (1,2,3). Both a triangles element and a polylist element must have their corner
    // order reversed under a mirror.
    const std::string tetrahedron =
        geometry("<triangles count=\"2\">" + v + "<p>0 2 1 0 1 3</p></triangles>"
                 "<polylist count=\"2\">" + v + "<vcount>3 3</vcount><p>0 3 2 1 2 3</p></polylist>",
                 "0 0 0  1 0 0  0 1 0  0 0 1");
    const std::string g = "<instance_geometry url=\"#g\"/>";
    // Each volume is 1/6 times the absolute determinant of the placement. Scale 2 gives 8/6.
    // Z_UP's turn has determinant 1, so only the -3 mirrors, giving 3/6. The matrix swaps x and y,
    // with determinant -1, and its 4 only moves the solid. Two mirrors multiply to determinant 1,
    // so no corners are reversed.
    const struct {
        const char *what;
        std::string up_axis;
        std::string nodes;
        double volume;
    } cases[] = {
        {"no mirror", "", "<node><scale>2 2 2</scale>" + g + "</node>", 8.0 / 6},
        {"negative scale", "", "<node><scale>-1 1 1</scale>" + g + "</node>", 1.0 / 6},
        {"negative scale under Z_UP", "Z_UP", "<node><scale>1 1 -3</scale>" + g + "</node>",
         3.0 / 6},
        {"mirroring matrix", "",
         "<node><matrix>0 1 0 4  1 0 0 0  0 0 1 0  0 0 0 1</matrix>" + g + "</node>", 1.0 / 6},
        {"mirrored parent", "",
         "<node><scale>1 -1 1</scale><node><translate>1 0 0</translate>" + g + "</node></node>",
         1.0 / 6},
        {"two mirrors cancel", "",
         "<node><scale>1 -1 1</scale><node><scale>-1 1 1</scale>" + g + "</node></node>", 1.0 / 6},
    };
    for (const auto &c : cases) {
        // Tags every failure in this iteration with the case, including failures raised inside
        // only_object.
        SCOPED_TRACE(c.what);
        VorlObject *object = only_object(dae(tetrahedron + visual_scene(c.nodes), c.up_axis));
        ASSERT_NE(object, nullptr);
        // An empty fault string means the object's surfaces still close the solid.
        EXPECT_EQ(solid::closedness_fault(object), "");
        EXPECT_NEAR(solid::volume(object), c.volume, 1e-5);
    }
}

// Lowers the placement bounds for one test.
class LimitsGuard {
public:
    // Copies the global placement_limits before replacing them. The destructor writes the copy
    // back, so later tests see the saved bounds even when an ASSERT leaves this one early.
    explicit LimitsGuard(const collada::PlacementLimits &limits) : saved_(collada::placement_limits)
    {
        collada::placement_limits = limits;
    }
    ~LimitsGuard() { collada::placement_limits = saved_; }

private:
    collada::PlacementLimits saved_;
};

TEST_F(ColladaSceneTest, NodeInstancesCannotMultiplyADocumentWithoutBound)
{
    const std::string triangle =
        geometry(std::string("<triangles count=\"1\">") + kVertexInput + "<p>0 1 2</p></triangles>");
    // Node k instances node k + 1 twice: 2^40 placements as written.
    auto doubling = [](bool with_geometry) {
        std::string nodes = "<library_nodes>";
        for (int k = 0; k < 40; k++)
            nodes += "<node id=\"d" + std::to_string(k) + "\">" +
                     (with_geometry ? "<instance_geometry url=\"#g\"/>" : "") + "<instance_node url=\"#d" +
                     std::to_string(k + 1) + "\"/><instance_node url=\"#d" + std::to_string(k + 1) +
                     "\"/></node>";
        return nodes + "</library_nodes>";
    };
    // Node k instances node k + 1, 300 deep.
    std::string chain = "<library_nodes>";
    for (int k = 0; k < 300; k++)
        chain += "<node id=\"c" + std::to_string(k) + "\"><instance_geometry url=\"#g\"/><instance_node url=\"#c" +
                 std::to_string(k + 1) + "\"/></node>";
    chain += "</library_nodes>";
    // With a corner bound of 10000, 149 objects take 149 × 67 = 9983 corners, and a 150th would
    // take 10050. Without geometry no object is made, so only the 5000-node bound stops the
    // doubling, and nothing is left.
    const struct {
        const char *what;
        std::string library, first;
        // Going by the messages each case expects, the three values are a depth of 256 levels, a
        // node count and a corner count.
        collada::PlacementLimits limits;
        // The objects expected. Zero means the import must be refused.
        size_t objects;
        const char *message;
    } cases[] = {
        // Each object counts its 3 corners and 64 more: 10,000 / 67 of them fit.
        {"objects", doubling(true), "d0", {256, size_t(1) << 20, 10000}, 149,
         "COLLADA: node instances make more than 1048576 nodes or 10000 corners; the rest is skipped"},
        {"empty placements", doubling(false), "d0", {256, 5000, size_t(1) << 25}, 0,
         "COLLADA: node instances make more than 5000 nodes"},
        // The root and c0 ... c254 make the 256 levels.
        {"depth", chain, "c0", collada::PlacementLimits(), 255, "node c255: placed more than 256 levels deep; skipped"},
    };
    for (const auto &c : cases) {
        // Built anew each iteration, so each case runs under its own limits and the earlier bounds
        // return before the next case.
        LimitsGuard limits(c.limits);
        VorlObject *world = import(dae(triangle + c.library +
                                       visual_scene("<node id=\"root\"><instance_node url=\"#" + c.first +
                                                    "\"/></node>")));
        // A document of which nothing is left is refused, saying why.
        if (c.objects) {
            // An ASSERT here ends the whole test, not just this case, and the guard's destructor
            // still restores the limits.
            ASSERT_NE(world, nullptr) << c.what;
            EXPECT_EQ(children_of(world).size(), c.objects) << c.what;
        } else {
            EXPECT_EQ(world, nullptr) << c.what;
        }
        EXPECT_TRUE(printed(c.message)) << c.what << "\n" << out_.substr(0, 2000);
    }
}

// ---- mesh conversion ----

struct MeshCase {
    const char *what;
    std::string primitives;
    // Surfaces in the object's list order, each as position numbers.
    std::vector<std::vector<int>> surfaces;
    // Only positions some kept corner uses become vertices. With count 1 and nine indices,
    // positions 3, 4 and 5 are never used, leaving 3.
    size_t vertices;
    // A value of -1 skips the check, for a mesh that mixes kinds. The polygon cases expect 0 and
    // the line cases expect 2.
    int type;  // of every surface
    const char *message;
};

TEST_F(ColladaSceneTest, PrimitivesBecomeSurfacesWithTheirWinding)
{
    const std::string v = kVertexInput;
    // Surfaces are listed last-made first. A strip's second triangle (1,2,3) is stored reversed as
    // (3,2,1), and its third as (4,2,3), which winds the same way as (2,3,4). A fan's (0,2,3) is
    // stored as (3,0,2). Only count primitives are read, and an empty polygon in a polylist makes
    // no surface.
    const MeshCase cases[] = {
        {"two triangles sharing an edge", "<triangles count=\"2\">" + v + "<p>0 1 2 0 2 3</p></triangles>",
         {{0, 2, 3}, {0, 1, 2}}, 4, 0, nullptr},
        {"count 1 with nine indices", "<triangles count=\"1\">" + v + "<p>0 1 2 3 4 5 0 1 2</p></triangles>",
         {{0, 1, 2}}, 3, 0, nullptr},
        {"a list over several lines", "<triangles count=\"2\">" + v + "<p>0 1 2\n0\t2\n 3\n</p></triangles>",
         {{0, 2, 3}, {0, 1, 2}}, 4, 0, nullptr},
        {"polylist with an empty polygon",
         "<polylist count=\"3\">" + v + "<vcount>3 0 4</vcount><p>0 1 2 1 4 5 2</p></polylist>",
         {{1, 4, 5, 2}, {0, 1, 2}}, 5, 0, nullptr},
        {"polylist with a corner past the positions",
         "<polylist count=\"2\">" + v + "<vcount>3 4</vcount><p>0 1 2 1 4 5 9</p></polylist>",
         {{0, 1, 2}}, 3, 0, "polylist element: 1 surfaces with missing or out-of-range corners skipped"},
        {"strip of five", "<tristrips count=\"1\">" + v + "<p>0 1 2 3 4</p></tristrips>",
         {{4, 2, 3}, {3, 2, 1}, {0, 1, 2}}, 5, 0, nullptr},
        {"fan of four", "<trifans count=\"1\">" + v + "<p>0 1 2 3</p></trifans>", {{3, 0, 2}, {2, 0, 1}}, 4, 0,
         nullptr},
        {"polygon", "<polygons count=\"1\">" + v + "<p>0 1 4 5 2 3</p></polygons>", {{0, 1, 4, 5, 2, 3}}, 6,
         0, nullptr},
        {"lines", "<lines count=\"2\">" + v + "<p>0 1 2 3</p></lines>", {{2, 3}, {0, 1}}, 4, 2, nullptr},
        {"lines with an odd corner", "<lines count=\"1\">" + v + "<p>0 1 2</p></lines>", {{0, 1}}, 2, 2,
         "lines element: 1 surfaces"},
        {"line strip", "<linestrips count=\"1\">" + v + "<p>0 1 2</p></linestrips>", {{0, 1, 2}}, 3, 2,
         nullptr},
        {"an index past the positions",
         "<triangles count=\"2\">" + v + "<p>0 1 2 0 2 6</p></triangles>", {{0, 1, 2}}, 3, 0,
         "triangles element: 1 surfaces with missing or out-of-range corners skipped"},
        {"kinds in their fixed order",
         "<lines count=\"1\">" + v + "<p>4 5</p></lines><triangles count=\"1\">" + v +
             "<p>0 1 2</p></triangles>",
         {{4, 5}, {0, 1, 2}}, 5, -1, nullptr},
    };
    // The last case writes lines before triangles, yet the lines come first in the list and were
    // therefore made last. Kinds are read in a fixed order, not in document order.
    for (const MeshCase &c : cases) {
        VorlObject *object = only_object(dae(geometry(c.primitives) + instancing_node()));
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(positions_of(object).size(), c.vertices) << c.what;
        std::vector<Surface *> surfaces = surfaces_of(object);
        ASSERT_EQ(surfaces.size(), c.surfaces.size()) << c.what;
        // Corners are compared in order, so a winding turned the wrong way fails even when every
        // position matches.
        for (size_t s = 0; s < surfaces.size(); s++) {
            std::vector<svertex_t *> corners = corners_of(surfaces[s]);
            ASSERT_EQ(corners.size(), c.surfaces[s].size()) << c.what << " surface " << s;
            for (size_t k = 0; k < corners.size(); k++)
                expect_point(corners[k]->vertex->position, kPoint[c.surfaces[s][k]],
                             std::string(c.what) + " surface " + std::to_string(s));
            if (c.type >= 0) {
                EXPECT_EQ(surfaces[s]->type, c.type) << c.what;
            }
        }
        if (c.message) {
            EXPECT_TRUE(printed(c.message)) << c.what << "\n" << out_;
        }
    }
}

TEST_F(ColladaSceneTest, UnreadableElementsAreSkippedWithOneMessage)
{
    const struct {
        const char *what;
        std::string primitives;
        const char *message;
    } cases[] = {
        {"no VERTEX input",
         "<triangles count=\"1\"><input semantic=\"NORMAL\" source=\"#g-pos\" offset=\"0\"/><p>0 1 2</p></triangles>",
         "COLLADA: triangles element skipped: no VERTEX input"},
        {"unknown texture coordinates",
         std::string("<triangles count=\"1\">") + kVertexInput +
             "<input semantic=\"TEXCOORD\" source=\"#nothing\" offset=\"0\"/><p>0 1 2</p></triangles>",
         "COLLADA: triangles element skipped: texture coordinates from an unknown source 'nothing'"},
    };
    // Nothing is left of these documents: they are refused, saying why.
    for (const auto &c : cases) {
        // With its only element skipped the document has nothing left, and the import returns
        // null.
        EXPECT_EQ(import(dae(geometry(c.primitives) + instancing_node())), nullptr) << c.what;
        EXPECT_TRUE(printed(c.message)) << c.what << "\n" << out_;
    }
    // An empty geometry and two instances that lead nowhere: one with an empty url, one naming a
    // geometry that does not exist.
    EXPECT_EQ(import(dae(geometry("") + visual_scene("<node id=\"e\"><instance_geometry url=\"\"/>"
                                                     "<instance_geometry url=\"#missing\"/></node>"))),
              nullptr);
    EXPECT_TRUE(printed("node e: instance_geometry without url skipped")) << out_;
    EXPECT_TRUE(said("ERROR: can't find geometry missing in library")) << out_;
}

// An element whose count claims more than its indices hold is skipped with
// its message, and the document's other elements are read.
TEST_F(ColladaSceneTest, ElementsCountingPastTheirIndicesAreSkippedAlone)
{
    const std::string v = kVertexInput;
    // Each element's indices hold one primitive: two indices make one line, three make one
    // triangle, one vcount entry makes one polygon, and one p list makes one strip. Each message
    // sets that 1 against the count claimed.
    const struct {
        const char *what;
        std::string primitive;
        const char *message;
    } cases[] = {
        {"lines", "<lines count=\"2\">" + v + "<p>4 5</p></lines>",
         "COLLADA: lines element skipped: count 2 is more than its indices hold (1)"},
        {"a huge triangles count",
         "<triangles count=\"1000000000\">" + v + "<p>3 4 5</p></triangles>",
         "COLLADA: triangles element skipped: count 1000000000 is more than its indices hold (1)"},
        {"polylist past its vcount",
         "<polylist count=\"3\">" + v + "<vcount>3</vcount><p>3 4 5</p></polylist>",
         "COLLADA: polylist element skipped: count 3 is more than its indices hold (1)"},
        {"tristrips past its lists", "<tristrips count=\"2\">" + v + "<p>3 4 5</p></tristrips>",
         "COLLADA: tristrips element skipped: count 2 is more than its indices hold (1)"},
    };
    // A readable triangle follows each damaged element. Finding it as the only surface shows the
    // skip stopped at the damaged element.
    const std::string good = "<triangles count=\"1\">" + v + "<p>0 1 2</p></triangles>";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VorlObject *object = only_object(dae(geometry(c.primitive + good) + instancing_node()));
        ASSERT_NE(object, nullptr);
        // Only the good triangle is left: the damaged element made no partial surface.
        ASSERT_EQ(surfaces_of(object).size(), 1u);
        EXPECT_EQ(corners_of(surfaces_of(object)[0]).size(), 3u);
        EXPECT_TRUE(said(c.message)) << out_;
    }
}

TEST_F(ColladaSceneTest, OffsetsAndStridesPickTheTextureCoordinates)
{
    // VERTEX at 0, NORMAL at 1, TEXCOORD at 2 with a stride of 3.
    const std::string uv = "<source id=\"g-uv\"><float_array>0.1 0.2 9  0.3 0.4 9  0.5 0.6 9</float_array>"
                           "<technique_common><accessor stride=\"3\"/></technique_common></source>";
    // Each corner takes three indices, one per offset. The first corner is position 3, NORMAL 7
    // and TEXCOORD 2. The NORMAL 7 lies past the six positions, and the triangle is still
    // expected.
    const std::string triangles = std::string("<triangles count=\"1\">") + kVertexInput +
                                  "<input semantic=\"NORMAL\" source=\"#g-pos\" offset=\"1\"/>"
                                  "<input semantic=\"TEXCOORD\" source=\"#g-uv\" offset=\"2\"/>"
                                  "<p>3 7 2  1 7 0  2 7 1</p></triangles>";
    VorlObject *object = only_object(dae(geometry(triangles, kPositions, uv) + instancing_node()));
    ASSERT_NE(object, nullptr);
    std::vector<svertex_t *> corners = corners_of(surfaces_of(object)[0]);
    ASSERT_EQ(corners.size(), 3u);
    // Corners keep their document order inside a surface: positions 3, 1 and 2.
    const int position[3] = {3, 1, 2};
    // TEXCOORD indices 2, 0 and 1 at stride 3 start at floats 6, 0 and 3, giving (0.5, 0.6), (0.1,
    // 0.2) and (0.3, 0.4). Each third float, 9, is passed over.
    const float u[3] = {0.5f, 0.1f, 0.3f}, v[3] = {0.6f, 0.2f, 0.4f};
    for (int k = 0; k < 3; k++) {
        expect_point(corners[k]->vertex->position, kPoint[position[k]], "corner " + std::to_string(k));
        EXPECT_FLOAT_EQ(corners[k]->u, u[k]);
        EXPECT_FLOAT_EQ(corners[k]->v, v[k]);
    }
}

// 70,002 positions need indices up to 70,001, beyond 65,535, the largest 16-bit index.
TEST_F(ColladaSceneTest, IndicesBeyondSixteenBitsReachTheirPositions)
{
    // 70,002 positions (i, 0, i % 7) and one triangle per three of them.
    const size_t count = 70002;
    std::string positions, indices;
    // About 12 characters per position, a rough size so the string need not grow many times.
    positions.reserve(count * 12);
    for (size_t i = 0; i < count; i++) {
        positions += std::to_string(i) + " 0 " + std::to_string(i % 7) + " ";
        indices += std::to_string(i) + " ";
    }
    VorlObject *object = only_object(dae(geometry("<triangles count=\"" + std::to_string(count / 3) + "\">" +
                                                      kVertexInput + "<p>" + indices + "</p></triangles>",
                                                  positions) +
                                         instancing_node()));
    ASSERT_NE(object, nullptr);
    // Every position is used by some triangle, so each one becomes a vertex.
    EXPECT_EQ(positions_of(object).size(), count);
    std::vector<Surface *> surfaces = surfaces_of(object);
    // 70,002 / 3 gives 23,334 triangles, one for each run of three consecutive positions.
    ASSERT_EQ(surfaces.size(), count / 3);
    // The last triangle comes first: positions 69999, 70000, 70001.
    std::vector<svertex_t *> corners = corners_of(surfaces[0]);
    // Position i is (i, 0, i % 7), so a corner's x names its index exactly.
    expect_point(corners[0]->vertex->position, {69999, 0, 69999 % 7}, "first corner");
    expect_point(corners[2]->vertex->position, {70001, 0, 70001 % 7}, "last corner");
}

// ---- effects, materials and textures ----

std::string effect(const std::string &id, const std::string &shading)
{
    // The shading element (lambert, phong or blinn) sits inside a profile_COMMON technique and
    // holds the colours.
    return "<effect id=\"" + id + "\"><profile_COMMON><technique sid=\"t\">" + shading +
           "</technique></profile_COMMON></effect>";
}

std::string material(const std::string &id, const std::string &effect_id)
{
    return "<material id=\"" + id + "\"><instance_effect url=\"#" + effect_id + "\"/></material>";
}

VorlMaterial *material_of(Surface *surface)
{
    // A surface's material field is a palette index, and this looks that palette material up.
    return vorl_palette_get_material(surface->material);
}

TEST_F(ColladaSceneTest, SymbolsBindThroughMaterialsToEffectColours)
{
    // blue-fx holds both phong and blinn, the blinn diffuse having three values and no alpha.
    // twin-fx has the same colours as red-fx under another id.
    const std::string effects =
        "<library_effects>" +
        effect("red-fx", "<lambert><diffuse><color>0.8 0.1 0.1 1</color></diffuse></lambert>") +
        effect("blue-fx", "<phong><diffuse><color>0 0 1 1</color></diffuse><ambient><color>0.2 0.3 0.4 "
                          "1</color></ambient></phong>"
                          "<blinn><diffuse><color>0 0.5 1</color></diffuse></blinn>") +
        effect("twin-fx", "<lambert><diffuse><color>0.8 0.1 0.1 1</color></diffuse></lambert>") +
        "</library_effects>";
    const std::string materials = "<library_materials>" + material("red", "red-fx") +
                                  material("blue", "blue-fx") + material("twin", "twin-fx") +
                                  "</library_materials>";
    const std::string v = kVertexInput;
    // Four elements by symbol: m is bound twice, twin to a bare '#', free not at all, and gone to
    // a material that does not exist.
    const std::string primitives = "<triangles count=\"1\" material=\"m\">" + v + "<p>0 1 2</p></triangles>"
                                   "<triangles count=\"1\" material=\"twin\">" + v + "<p>0 1 2</p></triangles>"
                                   "<triangles count=\"1\" material=\"free\">" + v + "<p>0 1 2</p></triangles>"
                                   "<triangles count=\"1\" material=\"gone\">" + v + "<p>0 1 2</p></triangles>";
    const std::string bindings = "<instance_material symbol=\"m\" target=\"#red\"/>"
                                 "<instance_material symbol=\"m\" target=\"#blue\"/>"
                                 "<instance_material symbol=\"twin\" target=\"#\"/>"
                                 "<instance_material symbol=\"gone\" target=\"#unknown\"/>";
    VorlObject *object =
        only_object(dae(effects + materials + geometry(primitives) + instancing_node("", bindings)));
    ASSERT_NE(object, nullptr);
    std::vector<Surface *> surfaces = surfaces_of(object);
    // One surface per element, the unbound and unknown ones included.
    ASSERT_EQ(surfaces.size(), 4u);
    // The list runs backwards: gone, free, twin, m.
    VorlMaterial *blue = material_of(surfaces[3]);
    ASSERT_NE(blue, nullptr);
    EXPECT_STREQ(blue->name, "blue-fx");
    const float blue_diffuse[3] = {0, 0.5f, 1};
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(blue->diffuse[i], blue_diffuse[i]) << "blinn is preferred to phong";
    // A one-character target looks the symbol itself up as the material.
    VorlMaterial *twin = material_of(surfaces[2]);
    ASSERT_NE(twin, nullptr);
    EXPECT_STREQ(twin->name, "twin-fx");
    const float red_diffuse[3] = {0.8f, 0.1f, 0.1f};
    for (int i = 0; i < 3; i++)
        EXPECT_FLOAT_EQ(twin->diffuse[i], red_diffuse[i]);
    // Equal colours, other effect: a palette material of its own.
    int red_index = vorl_palette_find_material_by_name("red-fx");
    ASSERT_GE(red_index, 0);
    EXPECT_NE(red_index, surfaces[2]->material);
    // Unbound and unknown materials get palette index 1.
    EXPECT_EQ(surfaces[1]->material, 1);
    EXPECT_EQ(surfaces[0]->material, 1);
    EXPECT_TRUE(said("material unknown not found in material library")) << out_;
}

TEST_F(ColladaSceneTest, TexturedMaterialsGetObjectsOfTheirOwn)
{
    // A bare name is found beside the document.
    fixture::register_blank_texture_loader(".png");
    // Writes an empty wood.png beside the document. The returned path is the name the texture is
    // registered under.
    const std::string texture_file = file("", "wood.png");
    const std::string images = "<library_images><image id=\"img\"><init_from>wood.png"
                               "</init_from></image></library_images>";
    // The texture reaches the image through two params: the sampler samp names the surface surf,
    // which names image img, whose file is wood.png.
    const std::string textured =
        "<effect id=\"tex-fx\"><profile_COMMON>"
        "<newparam sid=\"surf\"><surface type=\"2D\"><init_from>img</init_from></surface></newparam>"
        "<newparam sid=\"samp\"><sampler2D><source>surf</source></sampler2D></newparam>"
        "<technique sid=\"t\"><lambert><diffuse><texture texture=\"samp\" texcoord=\"uv\"/></diffuse>"
        "</lambert></technique></profile_COMMON></effect>";
    const std::string effects = "<library_effects>" + textured +
                                effect("plain-fx", "<lambert><diffuse><color>0 1 0 1</color></diffuse></lambert>") +
                                "</library_effects>";
    const std::string materials =
        "<library_materials>" + material("tex", "tex-fx") + material("plain", "plain-fx") + "</library_materials>";
    const std::string v = kVertexInput;
    // Symbol t covers a triangle, an empty element (count 0) and a line. Symbol p covers a quad.
    const std::string primitives =
        "<triangles count=\"1\" material=\"t\">" + v + "<p>0 1 2</p></triangles>"
        "<triangles count=\"0\" material=\"t\">" + v + "<p></p></triangles>"
        "<polylist count=\"1\" material=\"p\">" + v + "<vcount>4</vcount><p>1 4 5 2</p></polylist>"
        "<lines count=\"1\" material=\"t\">" + v + "<p>0 3</p></lines>";
    const std::string bindings = "<instance_material symbol=\"t\" target=\"#tex\"/>"
                                 "<instance_material symbol=\"p\" target=\"#plain\"/>";
    VorlObject *world = import(dae(images + effects + materials + geometry(primitives) +
                                   instancing_node("", bindings)));
    ASSERT_NE(world, nullptr);
    std::vector<VorlObject *> objects = children_of(world);
    // Three objects: one per textured element, even the empty one, and one holding the untextured
    // surfaces.
    ASSERT_EQ(objects.size(), 3u) << out_;
    int texture = texture_find_by_name(texture_file.c_str());
    // Found under the full path file() returned, so the bare name in the document was resolved
    // beside the document.
    ASSERT_GE(texture, 0) << out_;
    // The textured triangle, the empty textured element, then the shared
    // object with the polygon and the line (lines are never textured).
    EXPECT_TRUE(objects[0]->has_texture);
    EXPECT_EQ(objects[0]->texture_index, texture);
    EXPECT_EQ(surfaces_of(objects[0]).size(), 1u);
    EXPECT_TRUE(objects[1]->has_texture);
    EXPECT_EQ(surfaces_of(objects[1]).size(), 0u);
    EXPECT_FALSE(objects[2]->has_texture);
    std::vector<Surface *> shared = surfaces_of(objects[2]);
    ASSERT_EQ(shared.size(), 2u);
    // Type 2 is the line. It was made after the quad, so it comes first in the list.
    EXPECT_EQ(shared[0]->type, 2);
    // The quad has plain-fx's green: diffuse green 1.
    EXPECT_EQ(material_of(shared[1])->diffuse[1], 1.0f);
    // The palette material made from tex-fx carries the same texture index.
    EXPECT_EQ(vorl_palette_get_material(vorl_palette_find_material_by_name("tex-fx"))->texture_id, texture);
}

TEST_F(ColladaSceneTest, ImagesLoadFromFileUrlsAndReportMissingFiles)
{
    fixture::register_blank_texture_loader(".png");
    const std::string spaced = file("", "my wood.png");
    // %20 in the url stands for the space in the file's name.
    const std::string url = "file://" + dir_.path() + "/my%20wood.png";
    const std::string images = "<library_images><image id=\"a\"><init_from>" + url + "</init_from></image>"
                               "<image id=\"b\"><init_from>absent.png</init_from></image></library_images>";
    const std::string path = file(dae(images), "images.dae");
    ASSERT_NE(import_with(vorl_import_collada, path), nullptr);
    EXPECT_GE(texture_find_by_name(spaced.c_str()), 0) << out_;
    // A bare name not found beside the document is reported together with the document's path.
    EXPECT_TRUE(said("unable to find texture file 'absent.png' for model '" + path + "'")) << out_;
}

TEST(ColladaImageNames, FileUrlsKeepTheirRootAndDecodeEscapes)
{
    const struct {
        const char *init_from, *name;
        bool is_url, ok;
    } cases[] = {
        {"textures/a.bmp", "textures/a.bmp", false, true},
        {"a%20b.bmp", "a%20b.bmp", false, true},
        {"file:///home/u/a.bmp", "/home/u/a.bmp", true, true},
        {"file:///C:/tex/a.bmp", "C:/tex/a.bmp", true, true},
        {"file:///tmp/my%20tex%2Ebmp", "/tmp/my tex.bmp", true, true},
        {"file:///tmp/bad%2", "", true, false},
        {"file:///tmp/nul%00", "", true, false},
        {"file://", "file://", false, true},
    };
    for (const auto &c : cases) {
        std::string name;
        // Starts opposite to the expected answer, so a pass shows the function wrote it.
        bool is_url = !c.is_url;
        EXPECT_EQ(collada::image_file_name(c.init_from, &name, &is_url), c.ok) << c.init_from;
        EXPECT_EQ(is_url, c.is_url) << c.init_from;
        // A failed name is not compared.
        if (c.ok) {
            EXPECT_EQ(name, c.name) << c.init_from;
        }
    }
}

}  // namespace

namespace {

// ---- real files ----
//
// Worked out from the files: each names one geometry node, unrotated
// (rotations of 0 degrees) in a Y_UP scene, so its vertices stand where the
// positions source puts them; cameras and lights make nothing. The first
// surface of an object is the last polygon of its list.
struct RealFile {
    const char *file;
    const char *name;  // of the one object
    size_t vertices, surfaces;
    std::vector<point3_t> first_surface;  // its corners' positions; the first and last when long
    // The corner count of that surface. When first_surface lists fewer corners, only its first and
    // last are compared.
    size_t first_surface_corners;
    const char *effect;
    float diffuse[3], ambient[3], specular[3];
    const char *message;
};

TEST_F(ColladaSceneTest, RealFilesGiveTheirObjectsColoursAndPositions)
{
    // A colour of -1 is not given by the file (the default stays).
    const RealFile files[] = {
        // One polylist polygon of 66 corners over 64 positions (two used twice).
        {"ConcavePolygon.dae", "Mesh_Object", 64, 1, {{-1.146f, 2.25515f, 3.07623f}, {-1.146f, 2.4f, 3.0905f}}, 66,
         "test_Smoothing-fx", {0.141176f, 0.184314f, 0.411765f}, {-1, -1, -1}, {-1, -1, -1}, nullptr},
        // 12 triangles over the 8 corners of a 100-unit cube; phong colours.
        {"cube_triangulate.dae", "Box", 8, 12, {{50, 50, -50}, {-50, -50, -50}, {-50, 50, -50}}, 3, "Blue-fx",
         {0.137255f, 0.403922f, 0.870588f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, nullptr},
        {"cube_UTF8BOM.dae", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 8, 6,
         {{50, 50, -50}, {50, -50, -50}, {-50, -50, -50}, {-50, 50, -50}}, 4, "Blue-fx",
         {0.137255f, 0.403922f, 0.870588f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, nullptr},
        {"cube_xmlspecialchars.dae", "\"&<Box>&\"", 8, 6,
         {{50, 50, -50}, {50, -50, -50}, {-50, -50, -50}, {-50, 50, -50}}, 4, "Blue-fx",
         {0.137255f, 0.403922f, 0.870588f}, {0, 0, 0}, {0.5f, 0.5f, 0.5f}, nullptr},
        // 2144 polygons over 2108 positions; the diffuse is a texture whose
        // file is not shipped, so the default white and no textured object.
        {"duck.dae", "LOD3sp", 2108, 2144,
         {{74.9633f, 116.553f, -9.73895f}, {76.1644f, 116.572f, -8.83145f}, {75.0849f, 116.366f, -9.04127f}}, 3,
         "blinn3-fx", {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, "unable to find texture file './duckCM.tga' for model"},
    };
    for (const RealFile &f : files) {
        // Read in place from VORL_FIXTURES_DIR rather than written by the test.
        const std::string path = std::string(VORL_FIXTURES_DIR) + "/formats/collada/" + f.file;
        VorlObject *world = import_with(vorl_import_collada, path);
        ASSERT_NE(world, nullptr) << f.file << "\n" << out_;
        std::vector<VorlObject *> objects = children_of(world);
        ASSERT_EQ(objects.size(), 1u) << f.file;
        VorlObject *object = objects[0];
        EXPECT_STREQ(object->name, f.name) << f.file;
        EXPECT_EQ(positions_of(object).size(), f.vertices) << f.file;
        std::vector<Surface *> surfaces = surfaces_of(object);
        ASSERT_EQ(surfaces.size(), f.surfaces) << f.file;
        std::vector<svertex_t *> corners = corners_of(surfaces[0]);
        ASSERT_EQ(corners.size(), f.first_surface_corners) << f.file;
        // The concave polygon lists only 2 of its 66 corners, so just its ends are compared.
        if (f.first_surface.size() == corners.size()) {
            for (size_t k = 0; k < corners.size(); k++)
                expect_point(corners[k]->vertex->position, f.first_surface[k], f.file);
        } else {
            expect_point(corners.front()->vertex->position, f.first_surface.front(), f.file);
            expect_point(corners.back()->vertex->position, f.first_surface.back(), f.file);
        }
        VorlMaterial *material = material_of(surfaces[0]);
        ASSERT_NE(material, nullptr) << f.file;
        EXPECT_STREQ(material->name, f.effect) << f.file;
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(material->diffuse[i], f.diffuse[i]) << f.file;
            // A negative expected value marks a colour the file does not give, and it is not
            // compared.
            if (f.ambient[i] >= 0) {
                EXPECT_FLOAT_EQ(material->ambient[i], f.ambient[i]) << f.file;
            }
            if (f.specular[i] >= 0) {
                EXPECT_FLOAT_EQ(material->specular[i], f.specular[i]) << f.file;
            }
        }
        if (f.message) {
            EXPECT_TRUE(printed(f.message)) << f.file << "\n" << out_;
        }
    }
}

TEST_F(ColladaSceneTest, AControllerOnlyFileMakesItsMaterialsButNoObjects)
{
    // The cube is instanced through instance_controller, which is not read:
    // nothing is left, and the file is refused saying so; its lambert
    // effect still becomes a palette material.
    const std::string path = std::string(VORL_FIXTURES_DIR) + "/formats/collada/box_nested_animation.dae";
    // Refused: the only geometry is reached through instance_controller.
    EXPECT_EQ(import_with(vorl_import_collada, path), nullptr);
    EXPECT_TRUE(printed("node Cube: 1 instance_controller (skinned or morphed geometry) not read"))
        << out_;
    // The effect became a palette material even though no object is left.
    int index = vorl_palette_find_material_by_name("Material-effect");
    ASSERT_GE(index, 0);
    VorlMaterial *material = vorl_palette_get_material(index);
    const float diffuse[3] = {0.8f, 0.8f, 0.8f}, specular[3] = {0, 0.5f, 0};
    for (int i = 0; i < 3; i++) {
        EXPECT_FLOAT_EQ(material->diffuse[i], diffuse[i]);
        EXPECT_FLOAT_EQ(material->specular[i], specular[i]);
    }
}

// A number whose comma may be a decimal point or a thousands separator,
// and a primitive element this reader does not know, are told.
TEST_F(ColladaSceneTest, CommasAndUnknownPrimitivesAreTold)
{
    // The readable triangle each case needs, so exactly one surface is expected.
    const std::string triangle = std::string("<triangles count=\"1\">") + kVertexInput +
                                 "<p>0 1 2</p></triangles>";
    // '1,000' is read as 1, so position 1 stays (1,0,0) and the triangle is unchanged.
    // '<Triangles>' is left out, and the lowercase triangles after it is the one surface.
    const struct {
        const char *what;
        std::string document;
        const char *note;
    } cases[] = {
        {"a comma in a number",
         dae(geometry(triangle, "0 0 0  1,000 0 0  1 1 0  0 1 0  2 0 0  2 1 0") + instancing_node()),
         "COLLADA: a number with a comma read with the comma as its decimal point: \"1,000\" taken "
         "as 1 (line 2)"},
        {"a primitive named in capitals",
         dae(geometry(std::string("<Triangles count=\"1\">") + kVertexInput +
                      "<p>0 1 2</p></Triangles>" + triangle) +
             instancing_node()),
         "COLLADA: an element <Triangles> of a mesh, not one this reader knows, left out (line 2)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        VorlObject *object = only_object(c.document);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->numsurface, 1);
        // These notes are searched in notes_, not in out_.
        EXPECT_NE(notes_.find(c.note), std::string::npos) << notes_;
    }
}

// A document damaged in every element, one way at a time: each copy is
// refused with a reason, read with a note, or read to the whole document.
TEST_F(ColladaSceneTest, EveryDamagedCopyIsRefusedToldOrReadWhole)
{
    const std::string v = kVertexInput;
    // The whole document: a red triangle bound by symbol s, a line, and a node translated and then
    // turned.
    const std::string whole =
        dae("<library_effects>" +
            effect("red", "<lambert><diffuse><color>1 0 0 1</color></diffuse></lambert>") +
            "</library_effects><library_materials>" + material("m", "red") +
            "</library_materials>" +
            geometry("<triangles count=\"1\" material=\"s\">" + v +
                     "<p>0 1 2</p></triangles><lines count=\"1\">" + v +
                     "<p>4 5</p></lines>") +
            instancing_node("<translate>1 2 3</translate><rotate>0 0 1 90</rotate>",
                            "<instance_material symbol=\"s\" target=\"#m\"/>"));
    // A document may hold any number of these, or none.
    const std::vector<std::string> optional = {"triangles", "lines",   "translate",
                                               "rotate",    "diffuse", "instance_geometry"};
    // Each damaged copy goes through the lambda, which hands back the notes it gathered and a
    // digest of what was read.
    expect_refused_told_or_whole(whole, xml_mutations(whole, optional),
                                 [this](const std::string &text, std::string *notes) {
                                     VorlObject *top = import(text);
                                     // A refusal's reason may be in a box of its own.
                                     *notes = notes_ + (top ? "" : out_);
                                     // A copy read without error but with no objects and no note
                                     // is given one, so an empty result cannot pass as read whole.
                                     if (top && !top->childrenlist && notes->empty())
                                         *notes = "the load's box: the file holds no objects";
                                     return mutation_digest(top);
                                 });
}

}  // namespace

// RenderWare scripts and vector files: what they build, and the files they
// refuse.
#include "formats/formats.h"
#include "import_fixture.h"
#include "model/object_class.h"
#include "text_mutants.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// Walks the object's childrenlist links in list order and casts each data pointer to a VorlObject,
// so the test sees the clumps in the order the importer linked them.
std::vector<VorlObject *> children_of(VorlObject *object)
{
    std::vector<VorlObject *> children;
    for (listitem *link = object->childrenlist; link; link = link->next)
        children.push_back((VorlObject *)link->data);
    return children;
}

// The positions of a surface's corners, in order.
std::vector<std::vector<float>> corner_points(Surface *surface)
{
    std::vector<std::vector<float>> points;
    for (svertex_t *corner : corners_of(surface))
        points.push_back({corner->vertex->position.x, corner->vertex->position.y,
                          corner->vertex->position.z});
    return points;
}

using Points = std::vector<std::vector<float>>;

// Adds nothing to ImportTest; the tests use its file, import_with, said, dir_, out_ and notes_.
class VectorFormats : public ImportTest {};

TEST_F(VectorFormats, RenderWareClumps)
{
    // Nested clumps are clumps of their own; the script ends in a comment
    // and a blank line; a Quad index past the clump's vertices is left out.
    const std::string path = file("#rwx test\n"
                                  "ModelBegin\n"
                                  "ClumpBegin\n"
                                  "  Vertex 0 0 0\n"
                                  "  Vertex 1 0 0\n"
                                  "  Vertex 1 1 0 UV 0 1\n"
                                  "  Vertex 0 1 0\n"
                                  "  ClumpBegin\n"
                                  "    Vertex 5 5 5\n"
                                  "    Vertex 6 5 5\n"
                                  "    Vertex 6 6 5\n"
                                  "    Triangle 1 2 3\n"
                                  "  ClumpEnd\n"
                                  "  Quad 1 2 3 9\n"
                                  "  Quad 1 2 3 4\n"
                                  "ClumpEnd\n"
                                  "ClumpBegin\n"
                                  "  Vertex 0 0 0\n"
                                  "ModelEnd\n"
                                  "# the end\n"
                                  "\n",
                                  "model.rwx");
    VorlObject *group = import_with(vorl_import_rwx, path);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type, OBJECT_GROUP);
    // The inner clump closes first; the last one never closes.
    const std::vector<VorlObject *> clumps = children_of(group);
    ASSERT_EQ(clumps.size(), 2u);
    // Triangle 1 2 3 picks the inner clump's own vertices (5 5 5), (6 5 5), (6 6 5), so indices
    // count from 1 within each clump, not across the file.
    ASSERT_EQ(clumps[0]->numsurface, 1);
    EXPECT_EQ(corner_points(surfaces_of(clumps[0])[0]),
              (Points{{5, 5, 5}, {6, 5, 5}, {6, 6, 5}}));
    // The outer clump keeps its four Vertex lines; the inner clump's three vertices are not
    // counted in it.
    VorlObject *outer = clumps[1];
    EXPECT_EQ(outer->numvert, 4);
    const std::vector<Surface *> faces = surfaces_of(outer);
    ASSERT_EQ(faces.size(), 2u);
    // The first Quad loses corner 9, which is past the outer clump's four vertices, and keeps
    // three corners; the second Quad keeps all four.
    EXPECT_EQ(corner_points(faces[0]), (Points{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    EXPECT_EQ(faces[1]->corner_count, 4);
    // The script names no material or shading, yet the test expects material 1, two-sided and
    // smooth on the faces.
    EXPECT_EQ(faces[0]->material, 1);
    EXPECT_TRUE(faces[0]->twosided);
    EXPECT_TRUE(faces[0]->smooth);
}

TEST_F(VectorFormats, RenderWareRefusals)
{
    // A path that does not exist fails on opening, before any parsing.
    EXPECT_EQ(import_with(vorl_import_rwx, dir_.path() + "/missing.rwx"), nullptr);
    EXPECT_TRUE(said("can't open file for reading"));
    // Files that are no script build no clump with a vertex: refused, so
    // that nothing empty is loaded.
    for (const char *text : {"", "Dear reader,\nthis is a letter, not a model.\n",
                             "ClumpBegin\nTriangle 1 2 3\nClumpEnd\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(import_with(vorl_import_rwx, file(text, "prose.rwx")), nullptr);
    }
    // A directory named like a script must exist for the next check; the ASSERT stops the test if
    // mkdir fails rather than testing a missing path.
    ASSERT_EQ(mkdir((dir_.path() + "/folder.rwx").c_str(), 0755), 0);
    EXPECT_EQ(import_with(vorl_import_rwx, dir_.path() + "/folder.rwx"), nullptr);
    // One vertex holds a non-finite coordinate and one has only two; both must refuse the whole
    // file, not skip the vertex.
    for (const char *vertex : {"Vertex 1 nan 0", "Vertex 1 2"}) {
        SCOPED_TRACE(vertex);
        const std::string path =
            file(std::string("ClumpBegin\nVertex 0 0 0\n") + vertex + "\nClumpEnd\n", "bad.rwx");
        EXPECT_EQ(import_with(vorl_import_rwx, path), nullptr);
        EXPECT_NE(out_.find("RWX import: a vertex of"), std::string::npos) << out_;
        // The bad vertex is the third line: ClumpBegin, then Vertex 0 0 0, then the damaged one.
        EXPECT_NE(out_.find("at line 3"), std::string::npos) << out_;
    }
}

// Each list is a count followed by that many x z pairs, which are placed at height zero: "2\n0 0 1
// 1" gives (0, 0, 0) and (1, 0, 1).
TEST_F(VectorFormats, VectorFilesAreLinesInTheXzPlane)
{
    struct Case {
        const char *what;
        const char *text;
        std::vector<Points> lines;
    };
    // In the second case the count 3 is followed by pairs spread over three lines, then a list of
    // count 0, and the file ends in a comment with no line end.
    const Case cases[] = {
        {"one line", "2\n0 0 1 1\n", {{{0, 0, 0}, {1, 0, 1}}}},
        // An empty list holds nothing: it makes no surface.
        {"comments, an empty list, pairs across lines",
         "# two lists\n\n3 0 0\n1 1\n2 0\n0\n# the end",
         {{{0, 0, 0}, {1, 0, 1}, {2, 0, 0}}}},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        VorlObject *object = import_with(vorl_import_vector, file(each.text, "lines.vec"));
        ASSERT_NE(object, nullptr) << out_;
        const std::vector<Surface *> lines = surfaces_of(object);
        ASSERT_EQ(lines.size(), each.lines.size());
        for (size_t i = 0; i < lines.size(); i++) {
            EXPECT_EQ(lines[i]->type, SURFACE_LINE);
            EXPECT_EQ(corner_points(lines[i]), each.lines[i]);
        }
    }
    // Points met again share a vertex.
    VorlObject *object = import_with(vorl_import_vector, file("2 0 0 1 1\n2 1 1 0 0\n", "v.vec"));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->numvert, 2);
}

// Each case pairs a damaged file with the message it must produce.
TEST_F(VectorFormats, VectorFileRefusals)
{
    struct Case {
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {"two\n0 0 1 1\n", "file error num vect"},
        {"-1\n", "file error num vect"},
        {"99999999999\n0 0\n", "file error num vect"},
        {"2\n0 0 1\n", "file error reading float pair"},
        {"2\n0 0 1 nan\n", "file error reading float pair"},
        {"1\n0 0\n3\n", "file error reading float pair"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.text);
        EXPECT_EQ(import_with(vorl_import_vector, file(each.text, "bad.vec")), nullptr);
        EXPECT_TRUE(said(each.message)) << out_;
    }
    EXPECT_EQ(import_with(vorl_import_vector, dir_.path() + "/missing.vec"), nullptr);
    EXPECT_TRUE(said("can't open file for reading"));
    // No point in the file: nothing to load.
    for (const char *text : {"", "# only a comment\n", "0\n0\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(import_with(vorl_import_vector, file(text, "empty.vec")), nullptr);
    }
}

// Every line of a valid script or vector file cut, twice, in another case
// or with a word garbled: refused, told, or read whole.
TEST_F(VectorFormats, DamagedCopiesAreRefusedToldOrReadWhole)
{
    // One valid text per reader; the RWX text mixes lower and upper case keywords, tab indents and
    // a comment after a vertex, so all of these count as valid input.
    const struct {
        const char *name;
        VorlObject *(*importer)(char *);
        const char *text;
        bool records_per_line;
    } kReaders[] = {
        {"model.rwx", vorl_import_rwx,
         "# a table\n"
         "modelbegin\n"
         "clumpbegin\n"
         "Vertex -1 0 -1\n"
         "Vertex 1 0 -1 UV 1 0\n"
         "Vertex 1 0 1\n"
         "Vertex -1 0 1  # the last corner\n"
         "Quad 1 2 3 4\n"
         "\tClumpBegin\n"
         "\tVertex 0 0 0\n"
         "\tVertex 0 2 0\n"
         "\tVertex 0.5 2 0\n"
         "\tTriangle 1 3 2\n"
         "\tClumpEnd\n"
         "clumpend\n"
         "modelend\n",
         false},
        {"lines.vec", vorl_import_vector,
         "# three lists\n2 0 0 1 1\n3 0.5 -2 1e3 4 2.25 0\n1 7 7\n", true},
    };
    for (const auto &reader : kReaders) {
        SCOPED_TRACE(reader.name);
        expect_mutants_refused_told_or_whole(
            reader.text,
            [&](const std::string &text) {
                // Each damaged copy is written under the reader's own file name and imported; the
                // helper judges the model together with the notes the import left.
                VorlObject *model = import_with(reader.importer, file(text, reader.name));
                return TextRead{model, notes_};
            },
            reader.records_per_line, {"Triangle", "Quad"}, {"Vertex"});
    }
}

} // namespace

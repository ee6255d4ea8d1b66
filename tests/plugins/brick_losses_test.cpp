// brick_losses_test.cpp: what the brickport plug-in's reader leaves out
// and how it tells it: malformed and damaged lines, damaged files, and
// sub-files that are missing, circular, too deep or too many.
#include "brick_import_fixture.h"

#include "brick_count.h"
#include "brick_import.h"

#include "formats/mutate_bytes.h"
#include "formats/mutate_lines.h"
#include "support/lowered_made_bounds.h"
#include "support/memory_room_for_test.h"
#include "support/time_scale.h"

#include <sys/resource.h>

#include <chrono>
#include <random>
#include <unordered_map>

namespace {

// Each kind of loss is told with its first line, however many lines of
// another kind come before it; lines may end in CR LF or in a lone CR, as
// files from other systems do.
TEST_F(BrickImport, EveryKindOfLossIsToldAndEveryLineEndRead)
{
    const std::string triangle = "3 16 0 0 0 1 0 0 0 1 0";
    std::string text;
    for (int i = 0; i < 10; i++)
        text += triangle + " junk\n";
    text += "0 BUFEXCHG A STORE\n";
    for (int i = 0; i < 20; i++)
        text += triangle + "\n";
    load_notes_take();
    Summary made = import_text(text);
    const std::string notes = load_notes_take();
    EXPECT_EQ(made.triangles, 10);
    EXPECT_NE(notes.find("model.brk line 1: text after the triangle's 9 numbers: the triangle is "
                         "read, the text left out (and 9 more like it)"),
              std::string::npos)
        << notes;
    EXPECT_NE(notes.find("model.brk line 11: a stored block that no RETRIEVE line ends: the rest "
                         "of the file is left out"),
              std::string::npos)
        << notes;

    for (const char *end : {"\r", "\r\n", "\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        load_notes_take();
        made = import_text("0 a comment" + std::string(end) + triangle + end + triangle + " " +
                           end + "2 24 0 0 0 1 1 0" + end);
        EXPECT_EQ(made.triangles, 2);
        EXPECT_EQ(made.lines, 1);
        EXPECT_EQ(load_notes_take(), "");
        // A multi-part file of lone CRs: its sections are found.
        const std::string mpd = file("lone.mpd", "0 FILE main.ldr" + std::string(end) +
                                                     "1 16 0 0 0 1 0 0 0 1 0 0 0 1 part.ldr" + end +
                                                     "0 FILE part.ldr" + end + triangle + end);
        EXPECT_EQ(summary_of(import(mpd)).triangles, 1);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// Every line of a small model cut, doubled, garbled word by word and put in
// another case: each mutant is read with a note or a message, or read
// whole: the same distinct surfaces as the model (a line written twice
// draws its surface twice over the same vertices).
TEST_F(BrickImport, MutantsAreToldOrReadWhole)
{
    file("part.dat", "0 a part\n3 16 0 0 0 2 0 0 0 2 0\n2 24 0 0 0 0 2 0\n");
    const std::string model = "0 a model\n"
                              "1 4 5 0 0 1 0 0 0 1 0 0 0 1 part.dat\n"
                              "3 2 0 0 0 1 0 0 0 1 0\n"
                              "4 14 0 0 1 1 0 1 1 1 1 0 1 1\n"
                              "2 24 0 0 0 0 0 1\n"
                              "5 24 0 0 0 1 1 0 0 1 0 1 0 0\n";
    auto surfaces = [this](const std::string &text) { return distinct_surfaces(text); };
    load_notes_take();
    const std::set<std::string> expected = surfaces(model);
    ASSERT_EQ(expected.size(), 5u);
    ASSERT_EQ(load_notes_take(), "");
    for (const LineMutant &mutant : line_mutants(model)) {
        sink_.clear();
        const std::set<std::string> got = surfaces(mutant.text);
        const std::string notes = load_notes_take();
        if (notes.empty() && messages().empty()) {
            EXPECT_EQ(got, expected) << mutant.what << "\n" << mutant.text;
        }
    }
}

// The bytes of a small model and of its sub-file flipped, inserted and
// deleted, each file cut at every offset, in other line ends and
// encodings, its numbers in hexadecimal and beyond any range: no crash, no
// hang; each is told or read whole. Every number is one digit, so that no
// lost digit makes another valid number; a cut file may only lose
// surfaces. The comment comes last: a comment line that loses its line end
// takes the next line in with it, which no reader can tell.
TEST_F(BrickImport, ByteMutantsAreToldOrReadWhole)
{
    const std::string part = "3 6 0 0 0 2 0 0 0 2 0\n0 a part\n";
    const std::string model = "1 4 5 0 0 1 0 0 0 1 0 0 0 1 p.dat\n"
                              "3 2 0 0 0 1 0 0 0 1 0\n"
                              "4 1 0 0 1 1 0 1 1 1 1 0 1 1\n"
                              "2 8 0 0 0 0 0 1\n";
    file("p.dat", part);
    load_notes_take();
    const std::set<std::string> expected = distinct_surfaces(model);
    ASSERT_EQ(expected.size(), 4u);
    ASSERT_EQ(load_notes_take(), "");
    for (const bool in_part : {false, true})
        for (const ByteMutant &mutant : byte_mutants(in_part ? part : model)) {
            SCOPED_TRACE(std::string(in_part ? "p.dat: " : "model.brk: ") + mutant.what);
            sink_.clear();
            if (in_part)
                file("p.dat", mutant.text);
            const std::set<std::string> got = distinct_surfaces(in_part ? model : mutant.text);
            if (!load_notes_take().empty() || !messages().empty())
                continue;
            if (mutant.cut)
                EXPECT_TRUE(std::includes(expected.begin(), expected.end(), got.begin(),
                                          got.end()));
            else
                EXPECT_EQ(got, expected);
        }
}

// ---- malformed lines, and sub-files that are missing, circular or too deep ----

// Malformed lines make nothing, and the load's notes name the line and
// what was left out; numbers that cannot give a finite point (NaN,
// infinities, beyond single precision) leave their line out, and so do
// hexadecimal ones; a singular placement is read, the part flattened, and
// told. Text after a line's numbers is told, the line read.
TEST_F(BrickImport, MalformedAndNonFiniteLinesAreToldAndSkipped)
{
    file("sub.dat", "3 16 0 0 0 10 0 0 0 10 0\n");
    const char *const kSubFile =
        "model.brk line 1: a sub-file line without its colour, 12 numbers and file name";
    const char *const kNoType = "model.brk line 1: a line that does not begin with a line type";
    const char *const kPlacement = "a placement that is not finite";
    const char *const kTriangle = "a triangle whose corners are not finite";
    const char *const kSubTriangle = "sub.dat line 1: a triangle whose corners are not finite";
    struct Case {
        const char *line;
        int triangles;
        const char *note; // "": none
    } cases[] = {
        {"1 16 0 0 0 1 0 0 0 1 0 0 0 1", 0, kSubFile}, // no file name
        {"1 16 0 0 0 1 0 0 0 1 0 0 sub.dat", 0, kSubFile},
        {"2 24 0 0 0 1 1", 0, "a line without its colour and 6 numbers"},
        {"3 16 0 0 0 1 0 0 0 1", 0, "a triangle without its colour and 9 numbers"},
        {"4 16 0 0 0 1 0 0 1 1 0 0 1", 0, "a quadrilateral without its colour and 12 numbers"},
        {"3", 0, "a triangle without"},
        {"3 16 0 0 0 1x 0 0 0 1 0", 0, "a triangle without"},
        {"33 16 0 0 0 1 0 0 0 1 0", 0, kNoType}, // not one digit
        {"x 16 0 0 0 1 0 0 0 1 0", 0, kNoType},
        {"7 16 0 0 0 1 0 0 0 1 0", 0, "a line of a type other than 0 to 5"},
        {"3 16 nan 0 0 1 0 0 0 1 0", 0, kTriangle},
        {"3 16 0 0 0 inf 0 0 0 1 0", 0, kTriangle},
        {"3 16 0 0 0 1e300 0 0 0 1 0", 0, kTriangle}, // no single-precision number
        {"4 16 0 0 0 1 0 0 1 1 0 0 -inf 0", 0, "a quadrilateral whose corners are not finite"},
        {"2 24 0 0 0 nan 1 0", 0, "a line whose points are not finite"},
        {"1 16 0 0 0 nan 0 0 0 1 0 0 0 1 sub.dat", 0, kPlacement},
        {"1 16 inf 0 0 1 0 0 0 1 0 0 0 1 sub.dat", 0, kPlacement},
        // Placements beyond any number and beyond a float: the points they
        // place are not finite.
        {"1 16 0 0 0 1e200 0 0 0 1e200 0 0 0 1e200 sub.dat", 0, kSubTriangle},
        {"1 16 0 0 0 1e40 0 0 0 1e40 0 0 0 1e40 sub.dat", 0, kSubTriangle},
        {"0 BUFEXCHG A STORE", 0, "a stored block that no RETRIEVE line ends"},
        {"3 16 0 0 0 1 0 0 0 1 0 0 1 0", 1, "text after the triangle's 9 numbers"},
        // Numbers are decimal, as every reader of the host reads them: a
        // hexadecimal word is no number.
        {"3 16 0 0 0 1 0 0 0 1 0x", 0, "a triangle without its colour and 9 numbers"},
        {"3 16 0 0 0 0x10 0 0 0 1 0", 0, "a triangle without its colour and 9 numbers"},
        {"2 24 0 0 0 0x1p3 1 0", 0, "a line without its colour and 6 numbers"},
        {"1 16 0 0 0 1 0 0 0 0x1 0 0 0 1 sub.dat", 0, kSubFile},
        {"1 0x2FF0000 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat", 1, "the direct colour"},
        {"2 24 0 0 0 1 1 0 junk", 0, "text after the line's 6 numbers"},
        {"1 16 0 0 0 0 0 0 0 0 0 0 0 0 sub.dat", 1, "an all-zero matrix: it is read, folded "
                                                    "to a point"},
        {"1 16 0 0 0 1 0 0 0 0 0 0 0 1 sub.dat", 1, "a sub-file placed by a singular matrix: "
                                                    "it is read, flattened"},
        {"1 16 0 0 0 1 2 3 2 4 6 0 0 1 sub.dat", 1, "a singular matrix"}, // rows dependent
        {"1 16 0 0 0 1 0 0 0 1e-6 0 0 0 1 sub.dat", 1, ""},             // thin, not flat
        {"  \t 3 16 0 0 0 1 0 0 0 1 0", 1, ""},
        {"3\t16 0 0 0 1 0 0 0 1 0", 1, ""},
        {"5 24 0 0 0 1 1 0 0 1 0 1 0 0", 0, ""}, // an optional line, never drawn
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        load_notes_take();
        Summary made = import_text(std::string(c.line) + "\n");
        const std::string notes = load_notes_take();
        EXPECT_EQ(made.triangles, c.triangles);
        EXPECT_EQ(made.quads, 0);
        EXPECT_EQ(messages(), std::vector<std::string>());
        if (*c.note)
            EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
        else
            EXPECT_EQ(notes, "");
    }
}

// Lines are read whole, however long, in time that grows with their length
// (a meta command of many words included).
TEST_F(BrickImport, LongLinesAreReadWhole)
{
    const std::string blanks(100000, ' ');
    const std::string letters(100000, 'x');
    std::string words;
    for (int i = 0; i < 100000; i++)
        words += "CLIP ";
    Summary made = import_text("0 " + letters + "\n0 BFC " + words + "\n3 16 0 0 0" + blanks +
                               "1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 " + letters + ".dat\n");
    EXPECT_EQ(made.triangles, 1);
    EXPECT_NE(load_notes_take().find("1 part was not found and is left out (1 placement): '" +
                                     letters.substr(0, 200) + "'."),
              std::string::npos);
    EXPECT_EQ(messages(), std::vector<std::string>());
}

// Parts not found are named in one note, however many and however often
// placed (here 25, one of them also inside a sub-file placed twice), with
// their count and where they were looked for; the import goes on.
TEST_F(BrickImport, MissingPartsAreNamedInOneNote)
{
    std::string model = "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n";
    for (int i = 0; i < 25; i++)
        model += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p" + std::to_string(i) + ".dat\n";
    model += "1 16 0 0 0 1 0 0 0 1 0 0 0 1 sub.dat\n";
    file("sub.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 p0.dat\n");
    std::string named = "'p0.dat'";
    for (int i = 1; i < 20; i++)
        named += ", 'p" + std::to_string(i) + ".dat'";
    const struct {
        std::string library;
        std::string where;
    } cases[] = {
        {fixture_library(), "They were looked for in the part library '" + fixture_library() +
                                "' (the preference brickport_base_path) and beside the model."},
        {"", "The part library (the preference brickport_base_path) is not set: they were "
             "looked for beside the model only."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.library);
        set_base_path(c.library);
        sink_.clear();
        load_notes_take();
        EXPECT_EQ(import_text(model).triangles, 1);
        EXPECT_EQ(load_notes_take(), "25 parts were not found and are left out (27 placements): " +
                                         named + " and 5 more.\n" + c.where);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// A file that places itself, at once or through another, and a chain of
// 10,000 files each placing the next: each is told in one note, and what
// lies above the loop or the depth limit is read.
TEST_F(BrickImport, LoopsAndDeepChainsAreToldOnceAndTheRestRead)
{
    file("a.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
    file("b.dat", "3 16 0 0 0 2 0 0 0 2 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("self.dat", "3 16 0 0 0 3 0 0 0 3 0\n1 16 5 0 0 1 0 0 0 1 0 0 0 1 self.dat\n");
    const int depth = 10000;
    for (int i = 0; i < depth; i++)
        file("c" + std::to_string(i) + ".dat",
             "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 1 1 0 0 0 1 0 0 0 1 c" + std::to_string(i + 1) +
                 ".dat\n");
    struct Case {
        const char *main;
        int triangles;
        std::string note;
    } cases[] = {
        {"a.dat", 2, "The file 'a.dat' refers to itself; that reference is left out"},
        {"self.dat", 1, "The file 'self.dat' refers to itself; that reference is left out"},
        {"c0.dat", 64, "Sub-files are nested more than 64 deep; 'c64.dat' and the files below it "
                       "are left out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.main);
        sink_.clear();
        load_notes_take();
        VorlObject *top = import(dir_.path() + "/" + c.main);
        ASSERT_TRUE(top);
        EXPECT_EQ(summary_of(top).triangles, c.triangles);
        EXPECT_EQ(load_notes_take(), c.note);
        EXPECT_EQ(messages(), std::vector<std::string>());
    }
}

// Files that each place the one before twice, 30 deep, would make 2^30
// triangles from 31 small files: the import counts before it makes, and
// refuses the model at once, having made nothing, with a note in the
// load's box (no dialog of its own).
TEST_F(BrickImport, SubFilesThatFanOutAreRefusedBeforeAnythingIsMade)
{
    MemoryRoomForTest room(512.0 * 1024 * 1024);
    long most_surfaces = 0, most_vertices = 0;
    vorl_get_made_bounds(&most_surfaces, &most_vertices);
    fan_out("3 16 0 0 0 1 0 0 0 1 0\n", 30);
    load_notes_take();
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(import(dir_.path() + "/f30.dat"), nullptr);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, scaled_seconds(5));
    struct rusage usage;
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 1L << 20) << "KiB at the peak";
    EXPECT_EQ(load_notes_take(),
              "The model '" + dir_.path() + "/f30.dat' would follow more than " +
                  std::to_string(most_surfaces) +
                  " sub-file placements (its sub-files place one another over and over); it "
                  "is not read.");
    EXPECT_EQ(messages(), std::vector<std::string>());
    EXPECT_TRUE(sink_.calls("brk_abort_start").empty());
    EXPECT_EQ(sections_left(), std::vector<std::string>());
}

// A model that fits is read whole, whatever the old count of a million
// surfaces said: 1,100 placements of a part of 1,000 quads make 1,100,000,
// about half a gigabyte, read with a gigabyte and a half free.
TEST_F(BrickImport, PlacementsOfAPartThatFitAreReadWhole)
{
    MemoryRoomForTest room(1.5 * 1024 * 1024 * 1024);
    std::string part;
    for (int i = 0; i < 1000; i++) {
        const std::string x = std::to_string(i);
        part += "4 16 " + x + " 0 0 " + x + " 1 0 " + x + " 1 1 " + x + " 0 1\n";
    }
    file("part.dat", part);
    std::string model;
    for (int i = 0; i < 1100; i++)
        model += "1 16 0 " + std::to_string(2 * i) + " 0 1 0 0 0 1 0 0 0 1 part.dat\n";
    load_notes_take();
    VorlObject *top = import(file("many.brk", model));
    ASSERT_TRUE(top);
    EXPECT_EQ(summary_of(top).quads, 1100 * 1000);
    EXPECT_EQ(load_notes_take(), "");
}

// Random models of files that each place the one before a few times, over
// leaves of a few triangles and lines, under a lowered bound of what one
// step makes: a model past it by its surfaces, or by placements of empty
// files, is refused quickly with the note, having made nothing; one within
// it is read whole with no note, unless its vertices would pass the bound:
// then what would pass it is left out, with the note.
TEST_F(BrickImport, RandomFanOutsAreReadWithinTheHostsBoundOrRefused)
{
    const uint64_t bound = 3000;
    const long most_vertices = 2000;
    LoweredMadeBounds lowered({long(bound), most_vertices});
    std::mt19937 random(20261217);
    int read = 0, cut = 0, refused = 0;
    for (int round = 0; round < 60; round++) {
        const int triangles = int(random() % 4), lines = int(random() % 3);
        const int copies = 1 + int(random() % 4), depth = 1 + int(random() % 12);
        std::string leaf;
        for (int i = 0; i < triangles; i++)
            leaf += "3 16 0 0 " + std::to_string(i) + " 1 0 0 0 1 0\n";
        for (int i = 0; i < lines; i++)
            leaf += "2 24 0 0 " + std::to_string(i) + " 1 1 1\n";
        file("r0.dat", leaf);
        // each copy at a place of its own: the leaves share no vertices
        double step = 1;
        for (int i = 1; i <= depth; i++, step *= copies) {
            std::string text;
            for (int k = 0; k < copies; k++)
                text += "1 16 " + std::to_string(k * step) + " 0 0 1 0 0 0 1 0 0 0 1 r" +
                        std::to_string(i - 1) + ".dat\n";
            file("r" + std::to_string(i) + ".dat", text);
        }
        double leaves = 1, placements = 0;
        for (int i = 0; i < depth; i++) {
            leaves *= copies;
            placements += leaves;
        }
        const double surfaces = leaves * (triangles + lines);
        SCOPED_TRACE(testing::Message() << triangles << " triangles, " << lines << " lines, "
                                        << copies << " copies, " << depth << " deep");
        load_notes_take();
        const auto started = std::chrono::steady_clock::now();
        VorlObject *top = import(dir_.path() + "/r" + std::to_string(depth) + ".dat");
        const std::string notes = load_notes_take();
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(),
                  scaled_seconds(5));
        if (surfaces <= double(bound) && placements <= double(bound)) {
            ASSERT_NE(top, nullptr);
            const Summary made = summary_of(top);
            EXPECT_LE(made.vertices, most_vertices);
            if (notes.find("vertices") != std::string::npos) {
                cut++;
                EXPECT_LT(made.triangles + made.lines, int(surfaces));
            } else {
                read++;
                EXPECT_EQ(made.triangles, int(leaves) * triangles);
                EXPECT_EQ(made.lines, int(leaves) * lines);
                EXPECT_EQ(notes, "");
            }
        } else {
            refused++;
            EXPECT_EQ(top, nullptr);
            EXPECT_NE(notes.find("it is not read."), std::string::npos) << notes;
        }
        EXPECT_EQ(messages(), std::vector<std::string>());
        file_list.free_list();
    }
    // the seed gives both kinds
    EXPECT_GT(read, 5);
    EXPECT_GT(cut, 0);
    EXPECT_GT(refused, 5);
}

// The count before an import: every surface and line the files' lines
// make and every placement followed, as the import reads them.
TEST_F(BrickImport, CountOfWhatAnImportWouldMake)
{
    fan_out("3 16 0 0 0 1 0 0 0 1 0\n2 24 0 0 0 1 1 1\n5 24 0 0 0 1 1 1 0 0 1 0 0 2\n", 5);
    file("self.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 self.dat\n");
    file("a.dat", "3 16 0 0 0 1 0 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n");
    file("b.dat", "4 16 0 0 0 1 0 0 1 1 0 0 1 0\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("x.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 a.dat\n");
    file("y.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 b.dat\n1 16 0 0 0 1 0 0 0 1 0 0 0 1 x.dat\n");
    file("studs.dat", "1 16 0 0 0 1 0 0 0 1 0 0 0 1 stud.dat\n3 16 0 0 0 1 0 0 0 1 0\n");
    file("stud.dat", "3 16 0 0 0 1 0 0 0 1 0\n");
    struct Case {
        const char *file, *options;
        uint64_t surfaces, placements;
    } cases[] = {
        {"f5.dat", "", 32 * 2, 62}, // a triangle and a line at each of 32 leaves
        {"f5.dat", "000001", 32, 62},                 // no lines
        {"f5.dat", "000000000000000100", 32, 62},     // no polygons
        {"f5.dat", "000000000000000010", 32 * 3, 62}, // polygons twice
        {"self.dat", "", 1, 1},  // its triangle and the placement of itself, left out
        {"a.dat", "", 2, 2},
        {"x.dat", "", 2 * 2, 2 * (1 + 2)},
        // b is counted whole, as where it began its loop, also where a places
        // it: the count may run over, never short
        {"y.dat", "", 2 + 2 * (1 + 2), (1 + 2) + 1 + 2 * (1 + 1 + 2)},
        {"studs.dat", "", 2, 1},
        {"studs.dat", "0000000000100", 1, 0},
        {"missing.dat", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.options);
        set_options(c.options);
        std::unordered_map<std::string, std::string> identities;
        MadeCounter counter(1000, identities);
        main_file.set(dir_.path() + "/" + c.file);
        const Made made = counter.count(dir_.path() + "/" + c.file);
        EXPECT_EQ(made.surfaces, c.surfaces);
        EXPECT_EQ(made.placements, c.placements);
        file_list.free_list();
    }
    // past the limit the count stops
    std::unordered_map<std::string, std::string> identities;
    EXPECT_GT(MadeCounter(50, identities).count(dir_.path() + "/f5.dat").surfaces, 50u);
    file_list.free_list();
    EXPECT_GT(MadeCounter(50, identities).count(dir_.path() + "/f5.dat").placements, 50u);
    file_list.free_list();
}

} // namespace

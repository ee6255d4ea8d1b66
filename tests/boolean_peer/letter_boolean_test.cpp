// letter_boolean_test.cpp: vorl boolean on seeded random pairs of 3D
// letters (the core DejaVu faces, extruded and bevelled, set a little
// apart), union, intersect and subtract: every result it gives is a closed
// solid whose drawn triangles cross nowhere, by CGAL's exact predicates; a
// pair it refuses leaves both letters as they were.
#include "drawn_triangles.h"
#include "sound_or_refused.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "modelling/ft_glyph.h"
#include "modelling/surface_edit_cases.h"
#include "shell/undo.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

// The pairs the test runs (fewer in the sanitizer build).
#ifndef LETTER_BOOLEAN_PAIRS
#define LETTER_BOOLEAN_PAIRS 150
#endif

namespace {

const char *const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSerif.ttf",
                              "DejaVuSansMono.ttf"};
// Curves, counters, sharp joins and serifs.
const char kLetters[] = "ABOSRQgeamnk8&@%";
const char *const kWords[] = {"union", "intersect", "subtract"};

// The text dialog's size and curve detail: 12 points at 4608 dpi make an
// em 12 units; depth 1.
constexpr int kPointSize = 12;
constexpr float kDepth = 1;
constexpr float kStep = 1 / 4.0f;

class Faces {
public:
    explicit Faces(const std::vector<std::string> &paths = dejavu())
    {
        if (FT_Init_FreeType(&library_) != 0)
            return;
        for (const std::string &path : paths) {
            FT_Face face = nullptr;
            if (FT_New_Face(library_, path.c_str(), 0, &face) == 0 &&
                FT_Set_Char_Size(face, 0, kPointSize * 64, 4608, 4608) == 0)
                faces_.push_back(face);
        }
    }
    ~Faces()
    {
        for (FT_Face face : faces_)
            FT_Done_Face(face);
        if (library_)
            FT_Done_FreeType(library_);
    }
    size_t size() const { return faces_.size(); }
    FT_Face operator[](size_t i) const { return faces_[i]; }
    static std::vector<std::string> dejavu()
    {
        std::vector<std::string> paths;
        for (const char *name : kFaces)
            paths.push_back(std::string("/usr/share/fonts/truetype/dejavu/") + name);
        return paths;
    }

private:
    FT_Library library_ = nullptr;
    std::vector<FT_Face> faces_;
};

// One letter as a solid at the pen (in pixels; the move is exact), out of
// the scene; bevel_percent 0 extrudes it.
VorlObject *letter(FT_Face face, char c, float bevel_percent, const FTPoint &pen,
                   float depth = kDepth)
{
    EXPECT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_NO_HINTING), 0);
    FT_Glyph glyph = nullptr;
    EXPECT_EQ(FT_Get_Glyph(face->glyph, &glyph), 0);
    if (bevel_percent == 0) {
        FTExtrdGlyph solid(glyph, kStep, depth);
        return solid.Render(pen);
    }
    FTBevelGlyph solid(glyph, kStep, depth, depth * bevel_percent / 100,
                       float(45 * M_PI / 180));
    return solid.Render(pen);
}

int run_boolean(const char *word)
{
    char command[] = "boolean";
    std::string operation = word;
    char *argv[] = {command, &operation[0]};
    return command_do_boolean(2, argv);
}

// What the modeller makes of a and b, before the command judges it, is
// open or crosses itself.
bool modeller_results_unsound(const char *word, VorlObject *a, VorlObject *b)
{
    BooleanOperation operation;
    EXPECT_TRUE(boolean_operation_of(word, &operation));
    VorlObject *primary = nullptr, *secondary = nullptr;
    EXPECT_EQ(boolean_make_results(operation, a, b, &primary, &secondary), 1);
    bool unsound = false;
    for (VorlObject *result : {primary, secondary})
        if (result) {
            const cgal_peer::SolidFaults faults = cgal_peer::solid_faults_of(result, true);
            unsound = unsound || faults.open || faults.self_intersecting;
            object_free(result);
        }
    return unsound;
}

struct Tally {
    int done = 0, refused = 0, open = 0, crossing = 0, zero_area = 0, unsound_inputs = 0;
};

TEST(LetterBoolean, ResultsAreClosedSolidsThatCrossThemselvesNowhere)
{
    const Faces faces;
    ASSERT_GT(faces.size(), 0u);
    fixture::reset_scene();
    const int saved_levels = prefs.undo_levels2;
    prefs.undo_levels2 = 2;
    std::mt19937 random(20261217);
    auto below = [&random](size_t n) { return size_t(random() % n); };
    // A place in [lo, hi) on a grid of 1/64 pixel.
    auto place = [&random](double lo, double hi) {
        return lo + (hi - lo) * double(random() % 4096) / 4096;
    };
    Tally tally;
    for (int pair = 0; pair < LETTER_BOOLEAN_PAIRS; pair++) {
        const FT_Face face = faces[below(faces.size())];
        const char first = kLetters[below(sizeof kLetters - 1)];
        const char second = kLetters[below(sizeof kLetters - 1)];
        const float bevel = below(2) ? 0.0f : float(place(5, 50));
        const char *word = kWords[below(3)];
        // A few tenths of an em aside, and behind by part of the depth or
        // not at all (the faces then share their planes).
        const FTPoint pen(place(-300, 300), place(-200, 200),
                          below(2) ? 0.0 : -place(0, 64 * kDepth));
        char trace[160];
        std::snprintf(trace, sizeof trace, "pair %d: %s %c %c bevel %g%% %s, pen %g %g %g", pair,
                      face->family_name, first, second, bevel, word, pen.x, pen.y, pen.z);
        SCOPED_TRACE(trace);
        fixture::reset_scene();
        VorlObject *a = fixture::add_to_world(letter(face, first, bevel, FTPoint()));
        VorlObject *b = fixture::add_to_world(letter(face, second, bevel, pen));
        if (cgal_peer::solid_faults_of(a, true).self_intersecting ||
            cgal_peer::solid_faults_of(b, true).self_intersecting) {
            tally.unsound_inputs++;
            continue;
        }
        edit_case::pick_objects({a, b});
        testing::internal::CaptureStdout();
        const int done = run_boolean(word);
        testing::internal::GetCapturedStdout();
        if (!done) {
            tally.refused++;
            EXPECT_EQ(a->parent, world);
            EXPECT_EQ(b->parent, world);
            EXPECT_TRUE(modeller_results_unsound(word, a, b)) << "refused a sound result";
            continue;
        }
        tally.done++;
        for (listitem *c = world->childrenlist; c; c = c->next) {
            auto *result = static_cast<VorlObject *>(c->data);
            const cgal_peer::SolidFaults faults = cgal_peer::solid_faults_of(result, true);
            tally.open += faults.open;
            tally.crossing += faults.self_intersecting;
            tally.zero_area += faults.zero_area;
            EXPECT_FALSE(faults.open) << "not closed";
            EXPECT_FALSE(faults.self_intersecting) << "crossing itself";
            EXPECT_FALSE(faults.zero_area) << "zero-area surfaces";
        }
    }
    std::printf("%d pairs: %d done, %d refused, %d open, %d crossing, %d with zero-area "
                "surfaces, %d with unsound letters\n",
                LETTER_BOOLEAN_PAIRS, tally.done, tally.refused, tally.open, tally.crossing,
                tally.zero_area, tally.unsound_inputs);
    EXPECT_EQ(tally.unsound_inputs, 0);
    fixture::reset_scene();
    clear_all_undos();
    clear_all_redos();
    prefs.undo_levels2 = saved_levels;
}

// Letters of each face pierced by a turned box, and two letters of each
// face overlapping; and P052's "g" 5 deep with its "8" moved into it.
TEST(LetterBoolean, ExactResultsOrRefusedOnlyAsEmptyOrNotManifold)
{
    const Faces faces;
    ASSERT_GT(faces.size(), 0u);
    std::vector<sound_or_refused::Pair> pairs;
    for (size_t f = 0; f < faces.size(); f++) {
        const FT_Face face = faces[f];
        const std::string family = face->family_name;
        auto letter_of = [face](char c) { return [face, c] { return letter(face, c, 0, FTPoint()); }; };
        for (char c : {'g', '&'}) {
            auto pierced = [face, c] {
                VorlObject *glyph = letter(face, c, 0, FTPoint());
                double centre[3], size[3];
                sound_or_refused::box_of({glyph}, centre, size);
                object_free(glyph);
                const float side = float(size[0] * 0.4);
                VorlObject *box = fixture::cube("box", {-side / 2, -side / 2, -side / 2}, side);
                const double degrees[3] = {0, 0, 30}, origin[3] = {0, 0, 0};
                sound_or_refused::turn_and_move(box, degrees, origin, centre);
                return box;
            };
            pairs.push_back({family + " " + c + " and a box", letter_of(c), pierced});
        }
        auto moved_eight = [face] {
            VorlObject *glyph = letter(face, '8', 0, FTPoint());
            double centre[3], size[3];
            sound_or_refused::box_of({glyph}, centre, size);
            const double none[3] = {0, 0, 0}, origin[3] = {0, 0, 0};
            const double move[3] = {size[0] * 0.35, size[1] * 0.1, -size[2] * 0.3};
            sound_or_refused::turn_and_move(glyph, none, origin, move);
            return glyph;
        };
        pairs.push_back({family + " B and 8", letter_of('B'), moved_eight});
    }
    const Faces roman({"/usr/share/fonts/opentype/urw-base35/P052-Roman.otf"});
    ASSERT_EQ(roman.size(), 1u);
    const FT_Face p052 = roman[0];
    pairs.push_back({"P052 g 5 deep and its 8 moved (4.15, 0.072, -0.414)",
                     [p052] { return letter(p052, 'g', 0, FTPoint(), 5); },
                     [p052] {
                         VorlObject *eight = letter(p052, '8', 0, FTPoint(), 5);
                         const double none[3] = {0, 0, 0}, move[3] = {4.15, 0.072, -0.414};
                         sound_or_refused::turn_and_move(eight, none, none, move);
                         return eight;
                     }});
    sound_or_refused::check_pairs(pairs);
}

} // namespace

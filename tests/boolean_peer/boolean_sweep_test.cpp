// boolean_sweep_test.cpp: vorl boolean on seeded random pairs of ordinary
// solids (boxes, cylinders, tori, L extrusions, turned and placed at
// random), every word; a refusal passes only where CGAL's exact
// corefinement cannot give a closed result either.
#include "cgal_peer.h"
#include "fanned_triangles.h"
#include "torus.h"

#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The pairs the sweep runs (fewer in the sanitizer build).
#ifndef BOOLEAN_SWEEP_PAIRS
#define BOOLEAN_SWEEP_PAIRS 300
#endif

namespace {

// A small generator of its own (xorshift64*), so that the pairs are the
// same on every standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state(seed ? seed : 1) {}
    double uniform(double lo, double hi)
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        const uint64_t bits = state * 0x2545F4914F6CDD1Dull;
        return lo + (hi - lo) * double(bits >> 11) / double(1ull << 53);
    }
    int below(int n) { return int(uniform(0, n)); }

private:
    uint64_t state;
};

using torus::Polyhedron;

Polyhedron box(Random &random)
{
    const float x = float(random.uniform(0.5, 2)), y = float(random.uniform(0.5, 2)),
                z = float(random.uniform(0.5, 2));
    Polyhedron p;
    for (int i = 0; i < 8; i++)
        p.points.push_back({(i & 1 ? 0.5f : -0.5f) * x, (i & 2 ? 0.5f : -0.5f) * y,
                            (i & 4 ? 0.5f : -0.5f) * z});
    p.polygons = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    return p;
}

// A prism over the outline (counter-clockwise, its first corner one that
// sees all the others, so that a fan of it is a triangulation).
Polyhedron prism(const std::vector<std::pair<double, double>> &outline, double length)
{
    Polyhedron p;
    const int n = int(outline.size());
    for (double z : {-length / 2, length / 2})
        for (const auto &[x, y] : outline)
            p.points.push_back({float(x), float(y), float(z)});
    std::vector<int> low = {0}, high;
    for (int j = 0; j < n; j++) {
        if (j > 0)
            low.push_back(n - j);
        high.push_back(n + j);
        const int k = (j + 1) % n;
        p.polygons.push_back({j, k, n + k, n + j});
    }
    p.polygons.push_back(low);
    p.polygons.push_back(high);
    return p;
}

Polyhedron cylinder(Random &random)
{
    const double radius = random.uniform(0.3, 1);
    const int segments = 8 + random.below(17);
    std::vector<std::pair<double, double>> outline;
    for (int j = 0; j < segments; j++)
        outline.push_back({radius * std::cos(2 * M_PI * j / segments),
                           radius * std::sin(2 * M_PI * j / segments)});
    return prism(outline, random.uniform(0.5, 2.5));
}

Polyhedron l_extrusion(Random &random)
{
    // The inner corner first: it sees the whole L.
    const double w = random.uniform(0.8, 2), h = random.uniform(0.8, 2);
    const double t = random.uniform(0.2, 0.45) * std::min(w, h);
    return prism({{t - w / 2, t - h / 2}, {-w / 2 + t, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2},
                  {w / 2, -h / 2}, {w / 2, t - h / 2}},
                 random.uniform(0.5, 2));
}

Polyhedron random_torus(Random &random)
{
    const double major = random.uniform(0.7, 1.3), minor = random.uniform(0.15, 0.45);
    const int around = 10 + random.below(15), across = 6 + random.below(7);
    return torus::quads(major, minor, around, across);
}

// Turned at random or not at all, moved so that it meets a solid about the
// origin; a third of the moves on a grid of eighths, so that faces of the
// two often share a plane.
void place_at_random(Polyhedron &p, Random &random)
{
    double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (random.below(2)) {
        double q[4], length = 0;
        for (double &c : q) {
            c = random.uniform(-1, 1);
            length += c * c;
        }
        length = std::sqrt(length);
        for (double &c : q)
            c /= length;
        const double w = q[0], x = q[1], y = q[2], z = q[3];
        const double r[9] = {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y),
                             2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
                             2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)};
        std::copy(r, r + 9, m);
    }
    const bool on_grid = random.below(3) == 0;
    double t[3];
    for (double &c : t) {
        c = random.uniform(-0.7, 0.7);
        if (on_grid)
            c = std::round(c * 8) / 8;
    }
    for (point3_t &point : p.points) {
        const double v[3] = {point.x, point.y, point.z};
        point = {float(m[0] * v[0] + m[1] * v[1] + m[2] * v[2] + t[0]),
                 float(m[3] * v[0] + m[4] * v[1] + m[5] * v[2] + t[1]),
                 float(m[6] * v[0] + m[7] * v[1] + m[8] * v[2] + t[2])};
    }
}

Polyhedron random_solid(Random &random)
{
    Polyhedron (*const kShapes[])(Random &) = {box, cylinder, l_extrusion, random_torus};
    Polyhedron p = kShapes[random.below(4)](random);
    place_at_random(p, random);
    return p;
}

int run_boolean(const char *word)
{
    char command[] = "boolean";
    std::string operation = word;
    char *argv[] = {command, &operation[0]};
    return command_do_boolean(2, argv);
}

struct Word {
    const char *word;
    // The peer's operations whose results the word's results are made of.
    std::vector<cgal_peer::Operation> peer;
};

const Word kWords[] = {
    {"union", {cgal_peer::Operation::kUnion}},
    {"intersect", {cgal_peer::Operation::kIntersection}},
    {"subtract", {cgal_peer::Operation::kDifference}},
    {"cut", {cgal_peer::Operation::kIntersection, cgal_peer::Operation::kDifference}},
    {"knife", {cgal_peer::Operation::kIntersection, cgal_peer::Operation::kDifference}},
    {"knifecut", {cgal_peer::Operation::kIntersection, cgal_peer::Operation::kDifference}},
};

TEST(BooleanSweep, RandomPairsRefusedOnlyWhereThePeerFailsToo)
{
    const int kPairs = BOOLEAN_SWEEP_PAIRS;
    fixture::reset_scene();
    const int saved_levels = prefs.undo_levels2;
    prefs.undo_levels2 = 2;
    Random random(54);
    int refused[std::size(kWords)] = {};
    for (int pair = 0; pair < kPairs; pair++) {
        const Polyhedron pa = random_solid(random), pb = random_solid(random);
        SCOPED_TRACE("pair " + std::to_string(pair));
        for (size_t w = 0; w < std::size(kWords); w++) {
            SCOPED_TRACE(kWords[w].word);
            fixture::reset_scene();
            VorlObject *a = fixture::add_to_world(fixture::mesh("a", pa.points, pa.polygons));
            VorlObject *b = fixture::add_to_world(fixture::mesh("b", pb.points, pb.polygons));
            const double area_a = solid::area(a);
            edit_case::pick_objects({a, b});
            if (run_boolean(kWords[w].word)) {
                if (std::string(kWords[w].word).rfind("knife", 0) == 0) {
                    double area = 0;
                    for (listitem *c = world->childrenlist; c; c = c->next)
                        area += solid::area(static_cast<VorlObject *>(c->data));
                    EXPECT_NEAR(area, area_a, 1e-5 * area_a);
                }
                continue;
            }
            refused[w]++;
            const cgal_peer::TriangleMesh ma = cgal_peer::triangles_of(a),
                                          mb = cgal_peer::triangles_of(b);
            // A word whose every result would be empty is refused too (the
            // knives always keep the first object's surfaces), and so is a
            // cut into pieces with one piece empty: it cuts nothing off.
            const std::string word = kWords[w].word;
            const bool knife = word.rfind("knife", 0) == 0;
            const bool pieces = word == "cut" || word == "knifecut";
            bool peer_closed = true, peer_empty = !knife, peer_piece_empty = false;
            for (cgal_peer::Operation op : kWords[w].peer) {
                const double volume = cgal_peer::boolean_volume(ma, mb, op);
                const bool empty = std::fabs(volume) <= 1e-9 * solid::volume(a);
                peer_closed = peer_closed && !std::isnan(volume);
                peer_empty = peer_empty && empty;
                peer_piece_empty = peer_piece_empty || (pieces && empty);
            }
            EXPECT_FALSE(peer_closed && !peer_empty && !peer_piece_empty)
                << "refused where the peer gives a closed result";
        }
    }
    for (size_t w = 0; w < std::size(kWords); w++)
        printf("%s: %d of %d pairs refused\n", kWords[w].word, refused[w], kPairs);
    fixture::reset_scene();
    clear_all_undos();
    clear_all_redos();
    prefs.undo_levels2 = saved_levels;
}

} // namespace

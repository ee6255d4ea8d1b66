// sound_or_refused.cpp: the strict judge of boolean results on closed
// solids.
#include "sound_or_refused.h"

#include "cgal_peer.h"
#include "drawn_triangles.h"
#include "fanned_triangles.h"

#include "model/notify.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/boolean.h"
#include "modelling/surface_edit_cases.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/solid_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace sound_or_refused {

namespace {

// The only refusals check_pairs accepts. Each is compared whole with the last dialog message, so
// any other text, or no message at all, fails the word.
const char *const kEmpty =
    "Boolean: the result would be empty, so the objects were left as they were.";
const char *const kNothingCutOff = "Boolean: the second object cuts nothing off the first, so "
                                   "the objects were left as they were.";
const char *const kNotManifold = "Boolean: the result would not be a manifold solid (the "
                                 "objects touch along an edge or at a point), so the objects "
                                 "were left as they were.";

// Returns the command's own result, which check_pairs reads as a refusal when it is zero.
int run_boolean(const std::string &word)
{
    // These are writable copies because argv needs char *, which neither the literal nor the
    // caller's const string gives.
    char command[] = "boolean";
    std::string operation = word;
    char *argv[] = {command, &operation[0]};
    // Whatever the command prints is captured and dropped so it stays out of the test log.
    testing::internal::CaptureStdout();
    const int done = command_do_boolean(2, argv);
    testing::internal::GetCapturedStdout();
    return done;
}

} // namespace

std::vector<VorlObject *> world_children()
{
    std::vector<VorlObject *> out;
    for (listitem *c = world->childrenlist; c; c = c->next)
        out.push_back(static_cast<VorlObject *>(c->data));
    return out;
}

std::string closed_together(const std::vector<VorlObject *> &objects)
{
    using Key = std::tuple<float, float, float, float, float, float>;
    std::map<Key, std::pair<int, Surface *>> uses;
    for (VorlObject *object : objects)
        for (listitem *s = object->surfacelist; s; s = s->next) {
            auto *surface = static_cast<Surface *>(s->data);
            for (listitem *c = surface->corners; c; c = c->next) {
                const point3_t &p = static_cast<svertex_t *>(c->data)->vertex->position;
                // Wrapping from the last corner back to the first means each polygon's closing
                // edge is counted too.
                listitem *n = c->next ? c->next : surface->corners;
                const point3_t &q = static_cast<svertex_t *>(n->data)->vertex->position;
                // Edges are keyed by exact float positions, so vertices of different objects in
                // one place meet on one edge, but positions differing in any bit do not.
                auto &use = uses[Key(p.x, p.y, p.z, q.x, q.y, q.z)];
                use.first++;
                // Only the last polygon is kept. A count above one fails anyway, so it does not
                // matter which one stays.
                use.second = surface;
            }
        }
    // An edge passes when it is used once each way by two different polygons: squares running A to
    // B and B to A pass, while two running A to B count 2 and fail. Keys are visited in map order,
    // so the edge reported is the least failing key.
    for (const auto &[key, use] : uses) {
        const auto &[px, py, pz, qx, qy, qz] = key;
        auto back = uses.find(Key(qx, qy, qz, px, py, pz));
        if (use.first != 1 || back == uses.end() || back->second.first != 1 ||
            back->second.second == use.second)
            return "edge (" + std::to_string(px) + " " + std::to_string(py) + " " +
                   std::to_string(pz) + ")-(" + std::to_string(qx) + " " + std::to_string(qy) +
                   " " + std::to_string(qz) + ")";
    }
    return "";
}

void box_of(const std::vector<VorlObject *> &objects, double centre[3], double size[3])
{
    // The bounds start at ±1e30 so the first vertex sets both. With no vertices at all, the centre
    // comes out 0 and the size negative.
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    for (VorlObject *object : objects)
        for (listitem *v = object->vertexlist; v; v = v->next) {
            const point3_t &p = static_cast<Vertex *>(v->data)->position;
            const float at[3] = {p.x, p.y, p.z};
            for (int k = 0; k < 3; k++) {
                lo[k] = std::min(lo[k], at[k]);
                hi[k] = std::max(hi[k], at[k]);
            }
        }
    for (int k = 0; k < 3; k++) {
        // The bounds are widened to double before the sum and the difference are taken.
        centre[k] = (double(lo[k]) + hi[k]) / 2;
        size[k] = double(hi[k]) - lo[k];
    }
}

// check_pairs scales its tolerances by this volume. A 2 by 2 by 2 cube and its copy moved 1 along
// x give 3 * 2 * 2 = 12.
double joint_box_volume(VorlObject *a, VorlObject *b)
{
    double centre[3], size[3];
    box_of({a, b}, centre, size);
    return size[0] * size[1] * size[2];
}

void turn_and_move(VorlObject *object, const double degrees[3], const double centre[3],
                   const double move[3])
{
    for (listitem *v = object->vertexlist; v; v = v->next) {
        point3_t &p = static_cast<Vertex *>(v->data)->position;
        double q[3] = {p.x - centre[0], p.y - centre[1], p.z - centre[2]};
        // Axis 0 turns the y, z pair, axis 1 the z, x pair and axis 2 the x, y pair, each turn
        // right-handed. For example, 90 degrees about z takes (1, 0, 0) from the centre to (0, 1,
        // 0).
        for (int axis = 0; axis < 3; axis++) {
            const double t = degrees[axis] * M_PI / 180, c = std::cos(t), s = std::sin(t);
            const int u = (axis + 1) % 3, w = (axis + 2) % 3;
            const double qu = c * q[u] - s * q[w], qw = s * q[u] + c * q[w];
            q[u] = qu;
            q[w] = qw;
        }
        // Rounding to float happens only here, once all three turns are done in double.
        p = {float(q[0] + centre[0] + move[0]), float(q[1] + centre[1] + move[1]),
             float(q[2] + centre[2] + move[2])};
    }
    // Normals are recomputed because the positions moved under the surfaces.
    object_calc_normals_force(object);
}

void check_pairs(const std::vector<Pair> &pairs)
{
    fixture::reset_scene();
    const int saved_levels = prefs.undo_levels2;
    // Undo is held to two levels for the run. The undo and redo lists are emptied and the saved
    // level is restored after the final reset.
    prefs.undo_levels2 = 2;
    for (const Pair &pair : pairs) {
        SCOPED_TRACE(pair.name);
        // The pair is built once for CGAL's exact volumes and then freed. Each word builds fresh
        // objects, so pair.a and pair.b must make equal objects on every call.
        VorlObject *a0 = pair.a(), *b0 = pair.b();
        const cgal_peer::TriangleMesh ma = cgal_peer::triangles_of(a0),
                                      mb = cgal_peer::triangles_of(b0);
        using cgal_peer::Operation;
        const double unite = cgal_peer::boolean_volume(ma, mb, Operation::kUnion);
        const double meet = cgal_peer::boolean_volume(ma, mb, Operation::kIntersection);
        const double rest = cgal_peer::boolean_volume(ma, mb, Operation::kDifference);
        const double box = joint_box_volume(a0, b0), scale = std::cbrt(box);
        const double area_a = solid::area(a0);
        object_free(a0);
        object_free(b0);
        // These are relative to the box. For a box of 8, volumes must agree within 8e-6, and 8e-12
        // or less counts as nothing.
        const double tolerance = 1e-6 * box, none = 1e-12 * box;
        // cut and knifecut expect two results, compared in world order with the intersection
        // first. knifecut's volumes only judge refusals.
        const std::map<std::string, std::vector<double>> volumes = {
            {"union", {unite}},     {"subtract", {rest}},         {"intersect", {meet}},
            {"cut", {meet, rest}}, {"knifecut", {meet, rest}}};
        for (const auto &[word, expected] : volumes) {
            SCOPED_TRACE(word);
            fixture::reset_scene();
            VorlObject *a = fixture::add_to_world(pair.a());
            VorlObject *b = fixture::add_to_world(pair.b());
            edit_case::pick_objects({a, b});
            // Counting messages first means only a dialog said by this command is taken as its
            // refusal.
            const long since = messages_said_count();
            if (!run_boolean(word)) {
                EXPECT_EQ(world_children(), (std::vector<VorlObject *>{a, b}));
                const char *said = dialog_said_last_since(since);
                const std::string refusal = said ? said : "";
                // A NaN from CGAL's boolean_volume is read as CGAL giving no manifold.
                const bool no_manifold =
                    std::any_of(expected.begin(), expected.end(),
                                [](double v) { return std::isnan(v); });
                const bool split = word == "cut" || word == "knifecut";
                if (refusal == kNotManifold)
                    EXPECT_TRUE(no_manifold) << "CGAL makes a manifold";
                else if (refusal == kEmpty)
                    EXPECT_TRUE(std::all_of(expected.begin(), expected.end(),
                                            [&](double v) { return v <= none; }));
                else if (refusal == kNothingCutOff)
                    EXPECT_TRUE(split && std::min(expected[0], expected[1]) <= none);
                else
                    ADD_FAILURE() << "refused: " << refusal;
                continue;
            }
            const std::vector<VorlObject *> results = world_children();
            for (VorlObject *result : results) {
                const cgal_peer::SolidFaults faults = cgal_peer::solid_faults_of(result, true);
                EXPECT_FALSE(faults.self_intersecting) << "crossing itself";
                // The area floor scales with the box. A box of 8 has scale 2, so surfaces under
                // 4e-14 count as having no area.
                EXPECT_EQ(solid::zero_area_surfaces(result, 1e-14 * scale * scale), 0);
            }
            // knifecut's pieces need only close together, and their areas must add up to a's area
            // before the cut.
            if (word == "knifecut") {
                ASSERT_EQ(results.size(), 2u);
                EXPECT_EQ(closed_together(results), "") << "pieces open";
                double area = 0;
                for (VorlObject *piece : results)
                    area += solid::area(piece);
                EXPECT_NEAR(area, area_a, 1e-6 * scale * scale);
                continue;
            }
            ASSERT_EQ(results.size(), expected.size());
            for (size_t i = 0; i < results.size(); i++) {
                EXPECT_EQ(closed_together({results[i]}), "") << "result " << i << " open";
                EXPECT_NEAR(solid::volume(results[i]), expected[i], tolerance) << "result " << i;
            }
        }
    }
    fixture::reset_scene();
    clear_all_undos();
    clear_all_redos();
    prefs.undo_levels2 = saved_levels;
}

} // namespace sound_or_refused

// boolean_results.cpp: the results of a boolean operation, gathered from
// the two solids of the boolean modeller.
#include "model/object.h"
#include "model/object_class.h"
#include "modelling/boolean.h"
#include "modelling/restructure.h"

#include "modelling/boolean_closure.h"
#include "modelling/boolean_corefine.h"
#include "modelling/boolean_crossing.h"
#include "modelling/boolean_flat_drawing.h"
#include "modelling/boolean_solid.h"

#include <limits>
#include <memory>

namespace {

// How many single-precision steps at the inputs' size apart the cutting's
// points must lie to stay apart.
const double kWeldSteps = 2;

// The face statuses each operation gathers from a solid into a result.
void gather(BooleanModeller &modeller, BObject *solid, VorlObject *into, int status1,
            int status2)
{
    modeller.groupObjectComponents(solid, into, status1, status2);
}

void clear_surface_indexes(VorlObject *a, VorlObject *b)
{
    object_set_surface_indexes(a, 0);
    object_set_surface_indexes(b, 0);
}

// An object made here, freed should memory run out before it is given.
struct ObjectFree {
    void operator()(VorlObject *object) const { object_free(object); }
};
using ObjectMade = std::unique_ptr<VorlObject, ObjectFree>;

// How the pieces of each cut surface come back: merged into polygons,
// those drawn otherwise than flat cut at their own corners (the first
// choice); merged, however they are drawn; left as triangles.
enum class Pieces { kMergedFlat, kMerged, kTriangles };

// The pieces merged back, or left as triangles (their source forgotten);
// T-junctions mended either way.
void merge_pieces(VorlObject *result, Pieces pieces)
{
    if (pieces != Pieces::kTriangles) {
        de_triangulate(result, pieces == Pieces::kMergedFlat);
        return;
    }
    mend_t_junctions(result);
    object_set_surface_indexes(result, 0);
}

// Polygons again, straight-run vertices out, normals, a's properties.
void finish(VorlObject *result, VorlObject *properties_from, Pieces pieces)
{
    merge_pieces(result, pieces);
    remove_spare_vertices(result);
    remove_spare_vertices(result);
    object_calc_normals_force(result);
    object_copy_data(properties_from, result);
}

// The knives: a's faces outside b into outside, those inside into a new
// object, both made polygons again. Results: the inside piece. a's faces
// in b's surface stay a's: with the inside piece where b lies behind them
// (same facing), with the outside one where b lies in front (opposite).
VorlObject *split_first_by_side(BooleanModeller &modeller, VorlObject *outside, Pieces pieces)
{
    ObjectMade inside(new_object(OBJECT_NORMAL));
    gather(modeller, modeller.first, outside, BFACE_OUTSIDE, BFACE_OPPOSITE);
    gather(modeller, modeller.first, inside.get(), BFACE_INSIDE, BFACE_SAME);
    merge_pieces(outside, pieces);
    merge_pieces(inside.get(), pieces);
    return inside.release();
}

// The results of the operation from the classified solids, the pieces of
// the cut surfaces brought back as pieces says.
void gather_results(BooleanOperation operation, BooleanModeller &modeller, VorlObject *a,
                    VorlObject *b, const InputPoints &inputs, Pieces pieces,
                    VorlObject **primary, VorlObject **secondary)
{
    BObject *sa = modeller.first, *sb = modeller.second;
    *primary = *secondary = nullptr;
    clear_surface_indexes(a, b);
    // The results are the caller's once every step is done.
    ObjectMade made1(new_object(OBJECT_NORMAL)), made2;
    VorlObject *r1 = made1.get();
    switch (operation) {
    case kBooleanUnion:
        gather(modeller, sa, r1, BFACE_OUTSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_OUTSIDE, BFACE_OUTSIDE);
        finish(r1, a, pieces);
        break;
    case kBooleanIntersect:
        gather(modeller, sa, r1, BFACE_INSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        finish(r1, a, pieces);
        break;
    case kBooleanSubtract:
        sb->invertInsideFaces();
        gather(modeller, sa, r1, BFACE_OUTSIDE, BFACE_OPPOSITE);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        sb->invertInsideFaces();
        finish(r1, a, pieces);
        break;
    case kBooleanCut: {
        gather(modeller, sa, r1, BFACE_INSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        merge_pieces(r1, pieces);
        object_copy_data(a, r1);
        clear_surface_indexes(a, b);
        made2.reset(new_object(OBJECT_NORMAL));
        VorlObject *r2 = made2.get();
        sb->invertInsideFaces();
        gather(modeller, sa, r2, BFACE_OUTSIDE, BFACE_OPPOSITE);
        gather(modeller, sb, r2, BFACE_INSIDE, BFACE_INSIDE);
        sb->invertInsideFaces();
        merge_pieces(r2, pieces);
        remove_spare_vertices(r2);
        remove_spare_vertices(r2);
        remove_spare_vertices(r1);
        remove_spare_vertices(r1);
        object_calc_normals_force(r1);
        object_copy_data(a, r2);
        object_calc_normals_force(r2);
        *secondary = r2;
        break;
    }
    case kBooleanKnife: {
        VorlObject *r2 = split_first_by_side(modeller, r1, pieces);
        object_copy_data(a, r1);
        strip_object_reuse_vertices(r2, r1);
        remove_spare_vertices2(r1);
        object_calc_normals_force(r1);
        break;
    }
    case kBooleanKnifeCut: {
        made2.reset(split_first_by_side(modeller, r1, pieces));
        VorlObject *r2 = made2.get();
        object_copy_data(a, r1);
        object_copy_data(b, r2);
        // One pass over both: apart, a vertex of the cut could leave one
        // piece and stay in the other, and the pieces would no longer meet.
        remove_spare_vertices_of_pieces(r2, r1);
        object_calc_normals_force(r2);
        object_calc_normals_force(r1);
        // The inside piece first.
        *primary = r2;
        *secondary = r1;
        break;
    }
    }
    if (!*primary)
        *primary = r1;
    if (pieces == Pieces::kMergedFlat)
        for (VorlObject *result : {*primary, *secondary})
            if (result && cut_unflat_polygons(result, inputs) > 0)
                object_calc_normals_force(result);
    made1.release();
    made2.release();
}

void free_results(VorlObject **primary, VorlObject **secondary)
{
    object_free(*primary);
    if (*secondary)
        object_free(*secondary);
    *primary = *secondary = nullptr;
}

// A pair of results, freed should memory run out while they are held.
class ResultsHeld {
public:
    ResultsHeld(VorlObject **primary, VorlObject **secondary)
        : primary_(primary), secondary_(secondary)
    {
    }
    ResultsHeld(const ResultsHeld &) = delete;
    ResultsHeld &operator=(const ResultsHeld &) = delete;
    ~ResultsHeld()
    {
        if (held_ && *primary_)
            free_results(primary_, secondary_);
    }
    void give() { held_ = false; }

private:
    VorlObject **primary_;
    VorlObject **secondary_;
    bool held_ = true;
};

} // namespace

int boolean_make_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                         VorlObject **primary, VorlObject **secondary, BooleanFault *fault)
{
    *primary = *secondary = nullptr;
    boolean_seed_random();
    display_message("classifying surfaces");
    mark_objects(a, b);
    std::unique_ptr<BObject> solid_a(new BObject(a));
    std::unique_ptr<BObject> solid_b(new BObject(b));
    BooleanModeller modeller(solid_a.release(), solid_b.release());
    BObject *sa = modeller.first, *sb = modeller.second;
    sa->tolerance = sb->tolerance = Corefinement::tolerance_for(sa, sb);
    const int a_originals = sa->vertices.count, b_originals = sb->vertices.count;
    // Both solids' cuts are found from the faces as built, before either
    // changes, so that the two sides of every cut meet exactly.
    Corefinement cuts(sa, sb);
    display_message("splitting a");
    cuts.cut(sa);
    display_message("splitting b");
    cuts.cut(sb);
    display_message("classifying faces from a");
    sa->classifyFaces(sb);
    display_message("classifying faces from b");
    sb->classifyFaces(sa);
    display_message("classified faces");
    // Read out in single precision, points a few steps apart would make
    // facets too small to have a facing.
    weld_close_cut_points(sa, a_originals, sb, b_originals,
                          kWeldSteps * std::numeric_limits<float>::epsilon() *
                              Corefinement::joint_diagonal(sa, sb));
    display_message("getting new object");
    // The tessellator draws merged polygons with triangles of its own,
    // which can cross the surfaces beside them where the cut's pieces do
    // not; and a polygon cut at its corners can take an edge that another
    // polygon has. Each way is tried in turn until the results are closed
    // and cross nowhere; else the first way's results are given.
    const InputPoints inputs(a, b);
    VorlObject *first_primary = nullptr, *first_secondary = nullptr;
    ResultsHeld first(&first_primary, &first_secondary);
    BooleanFault first_fault = kBooleanSound;
    for (Pieces pieces : {Pieces::kMergedFlat, Pieces::kMerged, Pieces::kTriangles}) {
        gather_results(operation, modeller, a, b, inputs, pieces, primary, secondary);
        ResultsHeld made_now(primary, secondary);
        const BooleanFault made =
            !boolean_results_closed(operation, a, b, *primary, *secondary) ? kBooleanOpen
            : boolean_results_cross(inputs, *primary, *secondary)        ? kBooleanCrossing
                                                                          : kBooleanSound;
        if (made == kBooleanSound) {
            made_now.give();
            if (first_primary)
                free_results(&first_primary, &first_secondary);
            if (fault)
                *fault = kBooleanSound;
            return 1;
        }
        if (!first_primary) {
            made_now.give();
            first_primary = *primary;
            first_secondary = *secondary;
            first_fault = made;
        } else {
            free_results(primary, secondary);
        }
    }
    first.give();
    *primary = first_primary;
    *secondary = first_secondary;
    if (fault)
        *fault = first_fault;
    return 1;
}


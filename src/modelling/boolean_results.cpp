// boolean_results.cpp: the results of a boolean operation, gathered from
// the two solids of the boolean modeller.
#include "model/object.h"
#include "model/object_class.h"
#include "modelling/boolean.h"
#include "modelling/restructure.h"

#include "modelling/boolean_corefine.h"
#include "modelling/boolean_solid.h"

#include <limits>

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

// Polygons again, straight-run vertices out, normals, a's properties.
void finish(VorlObject *result, VorlObject *properties_from)
{
    de_triangulate(result);
    remove_spare_vertices(result);
    remove_spare_vertices(result);
    object_calc_normals_force(result);
    object_copy_data(properties_from, result);
}

// The knives: a's faces outside b into outside, those inside into a new
// object, both made polygons again. Results: the inside piece. a's faces
// in b's surface stay a's: with the inside piece where b lies behind them
// (same facing), with the outside one where b lies in front (opposite).
VorlObject *split_first_by_side(BooleanModeller &modeller, VorlObject *outside)
{
    VorlObject *inside = new_object(OBJECT_NORMAL);
    gather(modeller, modeller.first, outside, BFACE_OUTSIDE, BFACE_OPPOSITE);
    gather(modeller, modeller.first, inside, BFACE_INSIDE, BFACE_SAME);
    de_triangulate(outside);
    de_triangulate(inside);
    return inside;
}

} // namespace

int boolean_make_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                         VorlObject **primary, VorlObject **secondary)
{
    *primary = *secondary = nullptr;
    boolean_seed_random();
    display_message("classifying surfaces");
    mark_objects(a, b);
    BooleanModeller modeller(new BObject(a), new BObject(b));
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
    clear_surface_indexes(a, b);
    display_message("getting new object");

    VorlObject *r1 = new_object(OBJECT_NORMAL);
    switch (operation) {
    case kBooleanUnion:
        gather(modeller, sa, r1, BFACE_OUTSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_OUTSIDE, BFACE_OUTSIDE);
        finish(r1, a);
        break;
    case kBooleanIntersect:
        gather(modeller, sa, r1, BFACE_INSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        finish(r1, a);
        break;
    case kBooleanSubtract:
        sb->invertInsideFaces();
        gather(modeller, sa, r1, BFACE_OUTSIDE, BFACE_OPPOSITE);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        sb->invertInsideFaces();
        finish(r1, a);
        break;
    case kBooleanCut: {
        gather(modeller, sa, r1, BFACE_INSIDE, BFACE_SAME);
        gather(modeller, sb, r1, BFACE_INSIDE, BFACE_INSIDE);
        de_triangulate(r1);
        object_copy_data(a, r1);
        clear_surface_indexes(a, b);
        VorlObject *r2 = new_object(OBJECT_NORMAL);
        sb->invertInsideFaces();
        gather(modeller, sa, r2, BFACE_OUTSIDE, BFACE_OPPOSITE);
        gather(modeller, sb, r2, BFACE_INSIDE, BFACE_INSIDE);
        sb->invertInsideFaces();
        de_triangulate(r2);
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
        VorlObject *r2 = split_first_by_side(modeller, r1);
        object_copy_data(a, r1);
        strip_object_reuse_vertices(r2, r1);
        remove_spare_vertices2(r1);
        object_calc_normals_force(r1);
        break;
    }
    case kBooleanKnifeCut: {
        VorlObject *r2 = split_first_by_side(modeller, r1);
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
        return 1;
    }
    }
    *primary = r1;
    return 1;
}


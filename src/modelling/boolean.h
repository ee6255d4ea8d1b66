// boolean.h: the boolean command, its undo record and the merging of its results
#pragma once

#include "model/plugin_api.h"
#include "model/vorl_array.h"
#include "shell/undo.h"

struct Vertex;
struct VorlEdge_t;
class VorlObject;

// The operations of vorl boolean, by their words.
enum BooleanOperation {
    kBooleanUnion,     // "union"
    kBooleanIntersect, // "intersect"
    kBooleanSubtract,  // "subtract": the first minus the second
    kBooleanCut,       // "cut": the intersection, and the first minus the second
    kBooleanKnife,     // "knife": the first cut along the second's surface
    kBooleanKnifeCut   // "knifecut": the first's part inside, and outside, the second
};
// The operation of a word (exact, case-sensitive). Results: 0 for none.
int boolean_operation_of(const char *word, BooleanOperation *out);

// Two objects out of the scene, one or two results in: execute unlinks a
// and b from their parents (remembered anew each time) and appends the
// results to the world, selecting the primary; undo takes the results out
// and appends a and b to their parents' children, selecting both. Executed,
// the record owns a and b; undone (or never executed), the results.
class UndoableRemoveAddObjects : public Undoable {
public:
    // secondary may be NULL.
    UndoableRemoveAddObjects(VorlObject *a, VorlObject *b, VorlObject *primary,
                             VorlObject *secondary)
        : a(a), b(b), primary(primary), secondary(secondary)
    {
    }
    ~UndoableRemoveAddObjects() override;
    void execute() override;
    void undo() override;
    // Puts back whatever execute had taken out, takes out what it had
    // added; the results are the record's again.
    bool undo_partial() override;

private:
    // The selection the first execute replaced, which undo gives back as
    // it was (selecting a and b again would follow the select mode and
    // skip locked objects).
    VorlSelection *selection_before = nullptr;
    VorlObject *a, *b;
    VorlObject *a_parent = nullptr, *b_parent = nullptr;
    int a_position = 0, b_position = 0; // among the parents' children
    VorlObject *primary, *secondary;
    int done = 0;
};

// What is wrong with the results of a boolean of two closed solids.
enum BooleanFault {
    kBooleanSound,    // nothing
    kBooleanOpen,     // not closed solids (boolean_results_closed)
    kBooleanCrossing, // crossing themselves where they were cut (boolean_crossing.h)
    // none made: the exact result is not a manifold (the solids touch along
    // an edge or at a point)
    kBooleanNotManifold
};

// Builds the results of the operation on a and b (both in the scene, left
// as they were): the boolean modeller's splitting, classifying and
// gathering. The cut surfaces' pieces are merged back into polygons, those
// the tessellator would not draw flat cut at their corners; results that
// are then open or cross themselves are made again merged however drawn,
// then with the pieces left as triangles; when none is sound the first
// are given, and *fault (when given) says what is wrong with them. When
// none is sound and both inputs are closed solids, CGAL's exact
// corefinement (boolean_exact.h) is tried, its new points rounded to
// floats; its results are given when they are sound, and when the exact
// result would not be a manifold, *fault says so over an empty primary.
// Results: 1 with *primary (and *secondary, else NULL) new objects out of
// the scene.
int boolean_make_results(BooleanOperation operation, VorlObject *a, VorlObject *b,
                         VorlObject **primary, VorlObject **secondary,
                         BooleanFault *fault = nullptr);

// vorl boolean <union|intersect|subtract|cut|knife|knifecut>: the two
// selected objects, the first selected as a, give way to the results in one
// "Boolean" step; a group that holds geometry is taken as a polygon object
// is. Refused with a message box, changing nothing: a missing or unknown
// word, not exactly two objects, a group without geometry of its own, an
// object with children, an object without surfaces or with line surfaces,
// and for knife and knifecut a second object that is not closed. Kept as
// they were, with a message box: results with no surfaces, for cut and
// knifecut a piece with no surfaces (nothing was cut off), results that
// would not be a manifold (the solids touch along an edge or at a point),
// and results that would not bound a solid where both inputs do.
// Results: 1 when done.
int command_do_boolean(int argc, char **argv);
// boolean_assembly.cpp: boolean results merged back into polygons
// ===========================================================================

// A surface's index word holding a source surface (non-zero) marks a
// triangle cut from it; the triangles of each source, in order of first
// appearance, go to combine_parts, and merged polygons get index 0. With
// flat_drawing, a merged polygon the tessellator would draw otherwise than
// flat (boolean_flat_drawing.h) is cut at its own corners instead, or
// where that is not flat either, left in its triangles.
void de_triangulate(VorlObject *object, bool flat_drawing = false);
// Puts each vertex that lies inside an edge used unequally often in its two
// directions (a T-junction) into the surfaces using that edge, in order
// along it, with texture coordinates interpolated; de_triangulate does so
// first. Results: how many surfaces got corners.
int mend_t_junctions(VorlObject *object);
// Splits the surfaces (all of one object) into clusters connected across
// their edges and gives each to combine_surfaces.
void combine_parts(VorlArray<Surface *> *surfaces);
// One connected cluster whose outer edges form a single loop becomes one
// polygon with the first outer edge's first surface's properties, appended
// to the object; the cluster's surfaces are freed. A loop with a vertex of
// no or several further edges prints "combine_parts: too many connections
// to vertex". Results: 1 merged; 0 when the cluster was left as it was.
int combine_surfaces(VorlArray<Surface *> *surfaces);
// 1 when the edges form one closed loop, walked from the first edge's
// second vertex; else 0 (also for no edges).
int is_single_edge_loop(listitem *edges);
// Deletes every vertex in the middle of a straight run of exactly two
// edges (unit vectors along them with |dot| > 0.9972222) and every vertex
// no corner uses; surfaces left without corners are freed. Decided from
// one snapshot of the edges, then deleted; the object itself always stays.
// (The two names are the two passes' of the boolean command.)
void remove_spare_vertices(VorlObject *object);
void remove_spare_vertices2(VorlObject *object);
// The same over two pieces that meet along a cut (knifecut's), each
// vertex judged by its position's edges in both, so that a vertex of the
// cut leaves both pieces or neither and they still meet edge for edge.
void remove_spare_vertices_of_pieces(VorlObject *first, VorlObject *second);
extern "C" {
// The number of listed edges with the vertex at either end.
int vertex_count_edges(Vertex *vertex, listitem *edges);
// The vector from the vertex to the edge's other end.
void vorl_edge_get_vector(VorlEdge_t *edge, Vertex *vertex, point3_t *vector);
// 1 when no surface of the object is a line or closed line.
int vorl_object_contains_polygons_only(VorlObject *object);
// Sets every surface's index word of the object to value.
void object_set_surface_indexes(VorlObject *object, int value);
}

// boolean_classify.cpp: the ray perturbation draws from a generator of its
// own; each boolean command seeds it first, so that its result never
// depends on earlier commands or on other callers of rand.
void boolean_seed_random();

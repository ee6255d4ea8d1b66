// surface_edit_cases.h: the small scenes the surface and mesh edits are
// tried on, and one check of a command through undo and redo.
#pragma once

#include "model/object_class.h"
#include "model/vertex.h"

#include <functional>
#include <string>
#include <vector>

namespace edit_case {

// Builds a scene by name into a fresh world and returns its object:
//   "cube"          the unit cube of fixture::cube (8 shared vertices)
//   "grid"          a 3 x 3 grid of quads (16 vertices)
//   "two_triangles" (0,0,0) (1,0,0) (0,1,0) and (1,0,0) (1,1,0) (0,1,0),
//                   sharing the edge (1,0,0)-(0,1,0)
//   "l_shape"       one concave hexagon (0,0) (2,0) (2,1) (1,1) (1,2) (0,2)
//   "open_box"      the cube without its top: five quads, an open border
//   "square"        the quad (1,0,0) (2,0,0) (2,1,0) (1,1,0), facing +z
//   "l_quads"       three unit quads in an L: (0,0)-(2,1) and (0,1)-(1,2),
//                   their border turning at (1,1,0) (vertices 5, 4, 7)
//   "seam"          two unit quads side by side whose seam is doubled:
//                   x = 0 on the left (vertices 1, 2), x = 4e-7 on the
//                   right (vertices 4, 7)
//   "textured_quad" one quad with texture coordinates 0..1, the object
//                   textured with a blank registered image
//   "duplicates"    two quads side by side, the second on copies of the
//                   shared vertices, a reversed copy of the first, a
//                   2-corner polygon; a group holding a light, a joint
//                   and an empty object below it
// Results: NULL for an unknown name.
VorlObject *build(const std::string &name);

// Selections, each after clear_selection in the mode it needs.
void select_object(VorlObject *object);
void select_surfaces(const std::vector<Surface *> &surfaces);
void select_all_surfaces(VorlObject *object);
void select_vertices(const std::vector<Vertex *> &vertices);
// Object mode, the objects picked as a view does: each flagged itself,
// even one with children.
void pick_objects(const std::vector<VorlObject *> &objects);
// For "two_triangles", in surface mode: its first triangle and the one of
// a new object "other" at z = 5; its second triangle and a third one added
// to it that meets the second at (1, 1, 0) only.
void select_triangles_of_two_objects(VorlObject *object);
void select_triangles_sharing_one_vertex(VorlObject *object);
// A select function: the object's vertices at these places of its list,
// in vertex mode, selected in the order given.
std::function<void(VorlObject *)> select_vertex_numbers(std::vector<int> which);
// Twice the surface's vector area (Newell's sum): its facing and its size.
point3_t newell(Surface *surface);
// The object's surfaces / vertices in list order.
std::vector<Surface *> surfaces_of(VorlObject *object);
std::vector<Vertex *> vertices_of(VorlObject *object);
// The positions of the surface's corners in order; whether they run
// through the expected points in this cyclic order (any first corner).
std::vector<point3_t> corner_points(Surface *surface);
bool traces(Surface *surface, const std::vector<point3_t> &expected);

// What the scene holds: objects below the world (groups included),
// vertices and surfaces of them all.
struct Counts {
    int objects, vertices, surfaces;
    bool operator==(const Counts &other) const
    {
        return objects == other.objects && vertices == other.vertices &&
               surfaces == other.surfaces;
    }
};
Counts scene_counts();
void PrintTo(const Counts &counts, std::ostream *out);

struct Case {
    std::string name;
    std::string scene;                         // a name build() knows
    std::function<void(VorlObject *)> select;  // what the command works on
    std::function<void()> run;                 // the command
    Counts after;                              // the scene after it
};

// Runs the case: before -> after (with the expected counts, a changed
// scene, one undo record more, a valid world) -> undo (before again) ->
// redo (after again) -> undo (before again); then once more with undo off
// (undo_levels2 0), which must give the same scene after and no record.
// Scenes are compared by scene_digest_with_attributes.
void check_round_trip(const Case &c);

// Runs the case and checks that it was refused: the scene and the undo
// list as they were, and message among the status lines or dialogs.
void check_refused(const Case &c, const std::string &message);
// check_refused, and then that an older step on the undo list survives
// the command.
void check_refused_keeps_older_step(const Case &c, const std::string &message);

} // namespace edit_case

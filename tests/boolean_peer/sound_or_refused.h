// sound_or_refused.h: vorl boolean on pairs of closed solids, each word's
// results judged against CGAL's exact corefinement: done and sound, or
// refused only where the exact result is empty or not a manifold.
#pragma once

#include <functional>
#include <string>
#include <vector>

class VorlObject;

namespace sound_or_refused {

struct Pair {
    std::string name;
    std::function<VorlObject *()> a, b;
};

// union, subtract, intersect, cut and knifecut of each pair, both made
// anew in an empty scene for each word. A result given must be closed
// (knifecut's pieces together), cross itself nowhere by exact predicates,
// hold no surface without area and, but for knifecut, have CGAL's volume
// within a millionth of the pair's box. A refusal must leave both objects
// and name a cause the exact result shows: nothing left, nothing cut off,
// or no manifold (CGAL then gives none either).
void check_pairs(const std::vector<Pair> &pairs);

// The objects now in the world, in order.
std::vector<VorlObject *> world_children();
// Edges of all the objects' polygons by their ends' positions, so that two
// pieces that meet along a cut count as one surface: "" when each is used
// once each way, by two different polygons, else the first edge that is
// not.
std::string closed_together(const std::vector<VorlObject *> &objects);
// The middle and size of the box around the objects' vertices.
void box_of(const std::vector<VorlObject *> &objects, double centre[3], double size[3]);
double joint_box_volume(VorlObject *a, VorlObject *b);

// The object's vertices turned by the angles (degrees) about the
// x, then y, then z axis through centre, then moved; rounded to floats.
void turn_and_move(VorlObject *object, const double degrees[3], const double centre[3],
                   const double move[3]);

} // namespace sound_or_refused

// boolean_corefine.h: two solids cut along each other at once.
//
// Every crossing of a face of one solid with a face of the other is found
// from the faces as built, with exact side-of-plane signs, so that no
// decision rests on a point made by an earlier cut. Each point of a cut is
// made once, from the same edge and plane whichever pair of faces finds it,
// and points closer than the tolerance are one point; both solids take
// their new vertices at those positions, so that the pieces of the two
// solids meet exactly. Each cut face is then triangulated afresh, with the
// cuts as edges and the points on its edges shared with its neighbour.
#pragma once

#include "modelling/boolean_solid.h"

#include <memory>

class Corefinement {
public:
    // Finds every cut of a's faces by b's. Neither solid changes yet.
    Corefinement(BObject *a, BObject *b);
    ~Corefinement();
    Corefinement(const Corefinement &) = delete;
    Corefinement &operator=(const Corefinement &) = delete;

    // Replaces each cut face of solid (a or b) by its pieces, appended at
    // the end; the vertices on the cuts become boundary vertices.
    void cut(BObject *solid);

    // The distance within which two points are one: a fixed small share of
    // the diagonal of the solids' joint box.
    static double tolerance_for(const BObject *a, const BObject *b);

    // The diagonal of the solids' joint box.
    static double joint_diagonal(const BObject *a, const BObject *b);

private:
    struct Work;
    std::unique_ptr<Work> work_;
};

// Moves the points the cutting added to a and b (those past their first
// a_originals and b_originals vertices, the objects' own) that lie within
// distance of another point, on every axis: to the nearest of the objects'
// own points within it (a corner of a face the cutting replaced), else all
// those within it of each other to the least of their positions. The
// objects' own points never move. Faces whose corners then meet are left
// for the reading out to skip.
void weld_close_cut_points(BObject *a, int a_originals, BObject *b, int b_originals,
                           double distance);

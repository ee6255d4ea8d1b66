// boolean_exact.h: the exact corefinement of two closed solids (CGAL's),
// the boolean command's way for inputs that bound a volume.
//
// Every decision (where faces cross, which pieces lie inside) is taken by
// exact predicates on the inputs' float coordinates; only the new points
// where faces cross are rounded, to doubles here and to floats by the
// caller.
#pragma once

#include <array>
#include <vector>

struct Surface;
class VorlObject;

// The results the corefinement can give, by their places.
enum ExactResult { kExactUnion, kExactIntersection, kExactFirstMinusSecond, kExactResults };

// One result: triangles over points, each triangle with its source (an
// index into ExactSources).
struct ExactMesh {
    struct Triangle {
        int corner[3];
        int source;
    };
    std::vector<std::array<double, 3>> points;
    std::vector<Triangle> triangles;
    // False when the result would not be a manifold (the solids touch
    // along an edge or at a point): no triangles then.
    bool manifold = true;
};

// The polygons the inputs' triangles came from.
struct ExactSources {
    std::vector<Surface *> surface;
    std::vector<unsigned char> of_second; // 1 for a polygon of the second input
    std::vector<int> triangles;           // the triangles it gave the corefinement
    std::vector<unsigned char> cut;       // 1 when one of them was cut
};

// Whether the corefinement took the inputs.
enum class ExactOutcome {
    kDone,
    // Not closed, crossing itself, or with triangles it cannot do without
    // that have no area: for the boolean modeller.
    kNotTaken
};

// The results asked for (wanted[r] for ExactResult r) of a and b, each
// drawn as the program draws its polygons. A triangle without area is
// turned away with its neighbour across its longest edge, which keeps the
// neighbour's source. Results: kDone with out[r] and *sources filled.
ExactOutcome exact_boolean(VorlObject *a, VorlObject *b, const bool wanted[kExactResults],
                           ExactMesh out[kExactResults], ExactSources *sources);

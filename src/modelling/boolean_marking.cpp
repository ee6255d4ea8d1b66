// boolean_marking.cpp: the marking of the surfaces of two objects that can meet.
#include "modelling/boolean_box_tree.h"
#include "modelling/boolean_solid.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

const double tol = kBooleanTolerance;

// The box of the surface's corners.
bool surface_bound(Surface *surface, BBound *out)
{
    // A surface with no corners has no box and returns false, so surface_boxes leaves it out;
    // otherwise the box starts at the first corner and grows over the rest.
    listitem *c = surface->corners;
    if (!c)
        return false;
    Point3d_t first = to_double(((svertex_t *)c->data)->vertex->position);
    *out = BBound(first, first, first);
    for (c = c->next; c; c = c->next)
        out->checkVertex(to_double(((svertex_t *)c->data)->vertex->position));
    return true;
}

struct SurfaceBox {
    Surface *surface;
    BBound bound;
};

std::vector<SurfaceBox> surface_boxes(VorlObject *object)
{
    std::vector<SurfaceBox> boxes;
    boxes.reserve(size_t(std::max(object->numsurface, 0)));
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *surface = (Surface *)link->data;
        // Each surface's mark is cleared here, even a surface with no box, so only mark_objects
        // can set it again.
        vorl_surface_set_marked(surface, 0);
        BBound bound({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
        if (surface_bound(surface, &bound))
            boxes.push_back({surface, bound});
    }
    return boxes;
}

} // namespace

void mark_objects(VorlObject *a, VorlObject *b)
{
    // The message is only printed; both objects' marks are still cleared before the return below.
    if (!a->vertexlist || !b->vertexlist)
        printf("no vertices\n");
    std::vector<SurfaceBox> boxes_a = surface_boxes(a);
    std::vector<SurfaceBox> boxes_b = surface_boxes(b);
    if (!b->vertexlist)
        return;
    // This box around all of b's vertices lets each of a's surfaces that cannot reach b skip the
    // tree query.
    BBound b_bound({0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    bool first = true;
    for (listitem *link = b->vertexlist; link; link = link->next) {
        Point3d_t p = to_double(((Vertex *)link->data)->position);
        if (first)
            b_bound = BBound(p, p, p);
        else
            b_bound.checkVertex(p);
        first = false;
    }
    std::vector<BoxTree::Box> grown;
    grown.reserve(boxes_b.size());
    // The grown boxes follow boxes_b's order, so the indexes the tree returns index boxes_b.
    for (const SurfaceBox &t : boxes_b)
        grown.push_back(grown_box(t.bound, 2 * tol));
    const BoxTree tree(std::move(grown));
    std::vector<int> near;
    for (const SurfaceBox &s : boxes_a) {
        if (!s.bound.overlap(b_bound))
            continue;
        // a's box goes in ungrown. The tree's widened hits are then checked again on the surfaces'
        // own boxes, and only a pair that overlaps there is marked on both sides.
        tree.overlapping(grown_box(s.bound, 0), near);
        for (int j : near) {
            const SurfaceBox &t = boxes_b[j];
            if (t.bound.overlap(s.bound)) {
                vorl_surface_set_marked(s.surface, 1);
                vorl_surface_set_marked(t.surface, 1);
            }
        }
    }
}

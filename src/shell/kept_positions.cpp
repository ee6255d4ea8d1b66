// kept_positions.cpp: the positions a change of geometry replaces, kept so that its undo is exact.
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/object_class.h"
#include "model/positions_notice.h"
#include "model/vertex.h"
#include "shell/undo.h"

#include <cmath>
#include <unordered_set>
#include <vector>

namespace {

// Exact comparison per coordinate, so 0 and -0 count as the same point and a NaN coordinate never
// matches.
bool same_point(const point3_t &a, const point3_t &b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Marks the vertex dirty and reports it changed, so each restored vertex is announced.
void put_vertex(Vertex *vertex, const point3_t &p)
{
    vertex->position = p;
    vertex->dirty = 1;
    vertex_changed(vertex);
}

} // namespace

void KeptPositions::keep_vertices(const std::vector<Vertex *> &vertices)
{
    // Appends, so several calls keep their vertices one after another; restore puts them back by
    // index, so it must get the same vertices in the same order.
    listed_.reserve(listed_.size() + vertices.size());
    for (const Vertex *vertex : vertices)
        listed_.push_back(vertex->position);
}

void KeptPositions::keep_object(VorlObject *root, bool with_descendants)
{
    // Preorder, as the positions are put back.
    object_tree_walk(root, [&](VorlObject *object) {
        frames_.push_back({object, object->loc, object->local_position});
        for (listitem *link = object->vertexlist; link; link = link->next)
            own_.push_back(static_cast<Vertex *>(link->data)->position);
        // False stops the walk after the root, so only the root's frame and vertices are kept.
        return with_descendants;
    });
}

PointsUnder KeptPositions::classify(const std::function<point3_t(const point3_t &)> &map) const
{
    // Any mapped point that is not finite returns kNotFinite at once; otherwise kMove if at least
    // one point changes, e.g. a shift of x by 1 gives kMove and the identity gives kStay.
    bool moves = false;
    auto look = [&](const point3_t &p) {
        const point3_t q = map(p);
        if (!is_finite_point(q))
            return false;
        moves = moves || !same_point(p, q);
        return true;
    };
    for (const point3_t &p : listed_)
        if (!look(p))
            return PointsUnder::kNotFinite;
    for (const point3_t &p : own_)
        if (!look(p))
            return PointsUnder::kNotFinite;
    for (const Frame &frame : frames_)
        if (!look(frame.loc))
            return PointsUnder::kNotFinite;
    return moves ? PointsUnder::kMove : PointsUnder::kStay;
}

void KeptPositions::restore(const std::vector<Vertex *> &vertices) const
{
    // Stops at the shorter of the two lists, so extra vertices on either side are left untouched.
    for (size_t i = 0; i < vertices.size() && i < listed_.size(); i++)
        put_vertex(vertices[i], listed_[i]);
    // One cursor over own_ for all frames: each object takes as many positions as its vertex list
    // has, in the preorder they were kept.
    size_t next = 0;
    for (const Frame &frame : frames_) {
        VorlObject *object = frame.object;
        object->loc = frame.loc;
        // A joint that moved carries its frame in its local position; its
        // transforms and those below it are rebuilt from it.
        if (!same_point(object->local_position, frame.local_position)) {
            object->local_position = frame.local_position;
            if (object->type == OBJECT_JOINT)
                object->init_transform_recurse();
        }
        // Taken before the vertices are put back, so the notice can tell which changes the restore
        // made.
        const unsigned long long changes_before = object->change_count;
        for (listitem *link = object->vertexlist; link && next < own_.size(); link = link->next)
            put_vertex(static_cast<Vertex *>(link->data), own_[next++]);
        notify_positions_moved(object, changes_before);
    }
}

void KeptPositions::restore_stopped(const std::vector<Vertex *> &vertices) const
{
    restore(vertices);
    std::unordered_set<const VorlObject *> kept;
    std::vector<VorlObject *> objects;
    auto add = [&](VorlObject *object) {
        if (object && kept.insert(object).second)
            objects.push_back(object);
    };
    // Owners and frame objects are gathered once each, in first-seen order.
    for (size_t i = 0; i < vertices.size() && i < listed_.size(); i++)
        add(vertices[i]->owner);
    for (const Frame &frame : frames_)
        add(frame.object);
    for (VorlObject *object : objects)
        object->normals_dirty = 1;
    // A refresh covers the descendants: one below another kept object is
    // done with it.
    NearestAncestor kept_above([&](const VorlObject *up) { return kept.count(up) > 0; });
    // An object with a kept ancestor is skipped; for example, with a parent and its child both
    // kept, only the parent is refreshed.
    for (VorlObject *object : objects)
        if (!kept_above.of(object->parent))
            object->refresh();
}

void KeptPositions::clear()
{
    listed_.clear();
    // Frees the storage as well, not just the contents.
    listed_.shrink_to_fit();
    own_.clear();
    own_.shrink_to_fit();
    frames_.clear();
    frames_.shrink_to_fit();
}

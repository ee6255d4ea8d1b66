// dxf_target.h: an object a DXF drawing's geometry is collected in (the
// drawing's own, or a block's), with the table that finds its vertices.
#pragma once

#include "model/hierarchy.h"
#include "model/list.h"
#include "model/vertex.h"

#include <memory>
#include <vector>

// An object that collects geometry, with the table that finds its vertex at
// a point.
struct DxfTarget {
    VorlObject *object = nullptr;
    std::unique_ptr<VertexAtPoint> vertices;
    // The last link of its children, where the next child goes.
    listitem *child_tail = nullptr;

    void start(VorlObject *new_object)
    {
        object = new_object;
        vertices.reset(new VertexAtPoint(new_object));
        child_tail = nullptr;
        recent.assign(kRecentSize, {{{0, 0, 0}}, nullptr});
    }

    // The vertex at a point, or a new one there. Neighbouring faces of a
    // drawing share most corners, so the vertices found lately are kept in
    // a small table in front of the large one, which costs a cache miss or
    // two per look-up.
    Vertex *at(const point3_t &p)
    {
        PointKey key;
        if (!point_key_of(p, &key))
            return vertices->reuse(object, p);
        Recent &slot = recent[PointKeyHash()(key) & (kRecentSize - 1)];
        if (!slot.vertex || !(slot.key == key)) {
            slot.key = key;
            slot.vertex = vertices->reuse(object, p);
        }
        return slot.vertex;
    }

    static constexpr size_t kRecentSize = 4096;
    struct Recent {
        PointKey key;
        Vertex *vertex;
    };
    std::vector<Recent> recent;
    void add_child(VorlObject *child)
    {
        if (listitem *link = object_add_child_fast(object, child, child_tail))
            child_tail = link;
    }
};

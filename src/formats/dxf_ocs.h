// dxf_ocs.h: the object coordinate system of a DXF entity.
#pragma once

#include "model/matrix.h"
#include "model/vertex.h"

// The axes of an entity's object coordinate system, in which circles,
// arcs, texts, 2D polylines and inserts give their points: x, y and the
// extrusion direction, by DXF's arbitrary axis rule. Drawings store
// mirrored arcs with the extrusion (0, 0, -1).
struct Ocs {
    point3_t axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    bool world = true;

    // The point of the world the system's point p is.
    point3_t to_world(const point3_t &p) const
    {
        if (world)
            return p;
        point3_t out;
        for (int k = 0; k < 3; k++)
            (&out.x)[k] = (&axis[0].x)[k] * p.x + (&axis[1].x)[k] * p.y + (&axis[2].x)[k] * p.z;
        return out;
    }
    // Turns an object built in the system's x-y plane around the origin
    // into the world's axes.
    void orient(VorlObject *object) const
    {
        if (world)
            return;
        const float m[9] = {axis[0].x, axis[0].y, axis[0].z, axis[1].x, axis[1].y,
                            axis[1].z, axis[2].x, axis[2].y, axis[2].z};
        const point3_t origin = {0, 0, 0};
        object_rotate_matrix(object, m, &origin);
    }
};

// The system of an extrusion direction. Results: false for a direction of
// no length, which leaves the world's axes.
bool dxf_ocs_of(point3_t normal, Ocs *ocs);

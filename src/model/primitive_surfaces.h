// primitive_surfaces.h: what the shape builders share: surfaces made over
// corners given with their texture coordinates.
#pragma once

#include "model/object_class.h"
#include "model/surface.h"

#include <initializer_list>

namespace primitive_surfaces {

struct Corner {
    Vertex *vertex;
    float u, v;
};

// A new surface of the type over the corners in order, with the other
// new-surface defaults and the given sidedness; NULL when memory runs out
// (the object_add_* calls then print their warning and add nothing).
Surface *make_surface(const Corner *corners, int count, int twosided = 1,
                      int type = SURFACE_POLYGON);
Surface *make_surface(std::initializer_list<Corner> corners, int twosided = 1,
                      int type = SURFACE_POLYGON);

} // namespace primitive_surfaces

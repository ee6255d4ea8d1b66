// object_internal.h: what the object's source files share: a diagnostic
// line, a name that may be NULL, the search for a vertex close to a point.
#pragma once

#include "model/object_class.h"

namespace object_internal {

// Prints one diagnostic line; the documented texts carry no line end.
void say(const char *text);
const char *text_or_empty(const char *text);
// The first vertex of the object within a small distance of point on every
// axis, or NULL.
Vertex *find_vertex_close(VorlObject *object, point3_t *point);

} // namespace object_internal

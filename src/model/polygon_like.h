// polygon_like.h: the objects taken as polygon objects.
#pragma once

class VorlObject;

// Whether object is a polygon object or a group that holds geometry (see
// model/plain_groups.h): what the operations on an object's own surfaces
// take (its children are left as they are), and what the native file
// writes with its crease angle and subdivision level.
bool object_is_polygon_like(const VorlObject *object);

// polygon_like.h: the objects taken as polygon objects.
#pragma once

class VorlObject;
struct listitem;

// Whether object is a polygon object or a group that holds geometry (see
// model/plain_groups.h): what the operations on an object's own surfaces
// take (its children are left as they are), and what the native file
// writes with its crease angle and subdivision level.
bool object_is_polygon_like(const VorlObject *object);

// Whether the list of objects holds one taken as a polygon object that has
// children. Selecting such an object selects its children too, so an
// operation on exactly two objects counts more than the user picked: this
// names the real cause, the refusal it would meet with two.
bool objects_hold_polygon_like_parent(listitem *objects);

// object_geometry_digest.h: one hash of everything an object's mesh keeps, so
// that a result can be compared bit for bit with one taken before.
#pragma once

#include "model/object_class.h"

#include <string>

// FNV-1a, as 16 hex digits, over the object's vertex positions in list
// order and each surface's type, flags, material and corners (vertex
// numbers in that list and texture coordinates) in list order.
std::string object_geometry_digest(VorlObject *object);

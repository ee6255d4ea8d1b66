// finite_scene.h: whether an import left a number that is not finite in the scene, where
// the native file saved from it would not read back.
#pragma once

#include "model/object_class.h"

#include <string>

// The first number below root (positions, centres, rotations, texture
// coordinates) or in the palette (colours, shininess, transparency) that is
// not finite, named with the object or the material it belongs to; "" when
// every one is finite.
std::string non_finite_number(VorlObject *root);

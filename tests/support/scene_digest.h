// scene_digest.h: the scene as one text, so that tests can compare whole scenes.
#pragma once

#include "model/object_class.h"

#include <string>

// The select mode and the selection counts, then the world and every object
// below it, depth first with children in order, one object per line block:
//
//   mode 3 selected v2 s0 o0
//   object "world" type 999 loc 0 0 0 visible 1 locked 0 selected 0
//     object "cube" type 0 loc 0 0 0 visible 1 locked 0 selected 0
//       vertex 0 0 0 selected 1
//       ...
//       surface 0 1 2 3 selected 0 hidden 0
//
// Positions are printed exactly (a float reads back the same), corners as
// positions in the owner's vertex list ("?" for a vertex the owner does not
// hold). Order numbers, normals and the box are left out: undo need not
// give those back bit for bit.
std::string scene_digest();

// The same for one object and its descendants, indented by depth.
std::string object_digest(VorlObject *object, int depth = 0);

// scene_digest with each object's vertex lines sorted, and its surfaces
// given by their corner positions and sorted: the same for a world and its
// copy (object_clone reverses both lists).
std::string scene_digest_any_order();

// scene_digest_any_order with what the attribute and texture commands
// change: each surface's material, type, shading, sides and its corners'
// texture coordinates, and each object's texture, repeat and offset.
std::string scene_digest_with_attributes();

// The scene as the native writer saves it: the file a save would write.
std::string saved_scene();

// object_transform.h: moving and scaling an object with its descendants
#pragma once

#include "model/plugin_api.h"

class VorlObject;

// The object's virtual translate (its descendants move with it).
void translate_object(VorlObject *object, point3_t *v);
void translate_objectlist(listitem *objects, point3_t *v);
// Moves the object (and descendants) so that its loc is the origin / p.
void translate_object_zero(VorlObject *object);
void translate_object_abs(VorlObject *object, point3_t *p);
// Multiplies per axis the object's loc, its scale point and its vertex
// positions, and the same for all its descendants (no dirty marks).
void object_scale(VorlObject *object, float sx, float sy, float sz);

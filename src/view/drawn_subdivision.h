// drawn_subdivision.h: the subdivided copy a view draws of an object, or
// the best one there is when its own level cannot be made.
#pragma once

class VorlObject;

// The copy at the object's level, built when missing or stale; when it
// cannot be made (it would not fit in memory, or memory ran out while it
// was made) the deepest copy cached below it, or NULL for the object itself.
// The first time a frame falls back, the user is told once (until a copy at
// an object's level is made again); nothing is thrown.
VorlObject *subdivision_to_draw(VorlObject *object);

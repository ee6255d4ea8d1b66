// lowered_made_bounds.h: the bound of one step lowered for a test, so that a
// scene or a file of a few hundred items reaches it.
#pragma once

#include "model/count_bounds.h"

class LoweredMadeBounds
{
  public:
    explicit LoweredMadeBounds(MadeBounds bounds) { set_made_bounds(bounds); }
    ~LoweredMadeBounds() { set_made_bounds({kMostSurfacesMade, kMostVerticesMade}); }
    LoweredMadeBounds(const LoweredMadeBounds &) = delete;
    LoweredMadeBounds &operator=(const LoweredMadeBounds &) = delete;
};

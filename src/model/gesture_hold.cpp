// gesture_hold.cpp: the holds of the gestures in progress.
#include "model/gesture_hold.h"

#include "model/scene_generation.h"

#include <algorithm>
#include <vector>

namespace {

// The holds taken and not ended: one per window with a drag, a handful.
std::vector<GestureHold *> &holds()
{
    static std::vector<GestureHold *> list;
    return list;
}

} // namespace

GestureHold::~GestureHold()
{
    end();
}

void GestureHold::take()
{
    if (!held_)
        holds().push_back(this);
    held_ = true;
    generation_ = scene_generation;
}

void GestureHold::end()
{
    if (!held_)
        return;
    held_ = false;
    auto &list = holds();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

bool GestureHold::stale() const
{
    return generation_ != scene_generation;
}

void GestureHold::caught_up()
{
    generation_ = scene_generation;
}

void gesture_holds_let_go()
{
    // A copy: a hold that lets go ends itself, and may end others.
    const std::vector<GestureHold *> taken = holds();
    for (GestureHold *hold : taken)
        if (std::find(holds().begin(), holds().end(), hold) != holds().end())
            hold->let_go();
}

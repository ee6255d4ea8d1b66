// drawn_subdivision.cpp: a subdivided copy for drawing that never fails a frame.
#include "view/drawn_subdivision.h"

#include "model/alloc.h"
#include "model/notify.h"
#include "model/object_class.h"
#include "model/subdivision_level.h"

#include <new>

namespace
{

// Whether the fallback was told since a copy at its level was last served:
// a frame is drawn many times a second, the notice is wanted once.
bool fallback_told = false;

int level_of_copy(VorlObject *object, VorlObject *copy)
{
    const std::vector<VorlObject *> cached = vorl_object_cached_subdivisions(object);
    for (size_t i = 0; i < cached.size(); i++)
        if (cached[i] == copy)
            return int(i) + 1;
    return 0;
}

} // namespace

VorlObject *subdivision_to_draw(VorlObject *object)
{
    VorlObject *copy = nullptr;
    const unsigned long refused = subdivided_copies_refused();
    bool ran_out = false;
    try {
        copy = vorl_object_get_subdivision(object);
    } catch (const std::bad_alloc &) {
        // The cache keeps the levels made before memory ran out.
        note_allocation_failure();
        ran_out = true;
    }
    if (copy)
        fallback_told = false;
    // No copy and no want of memory: nothing to refine, the object is drawn.
    if (copy || (!ran_out && subdivided_copies_refused() == refused))
        return copy;
    VorlObject *lower = vorl_object_shown_subdivision(object);
    if (!fallback_told) {
        fallback_told = true;
        message_dialog("The subdivided copy of '%s' at level %d does not fit in memory: it is "
                       "drawn at level %d until there is room or its level is lowered.",
                       object->name ? object->name : "", vorl_object_get_subdivision_level(object),
                       lower ? level_of_copy(object, lower) : 0);
    }
    return lower;
}

// positions_notice.cpp: the views' hook for edits that only moved an object's vertices.
#include "model/positions_notice.h"

namespace {

void (*positions_moved)(VorlObject *, unsigned long long) = nullptr;

} // namespace

void notify_positions_moved(VorlObject *object, unsigned long long changes_before)
{
    if (positions_moved)
        positions_moved(object, changes_before);
}

void install_positions_moved_hook(void (*hook)(VorlObject *object,
                                               unsigned long long changes_before))
{
    positions_moved = hook;
}

// count_bounds.cpp: the refusal of a step that would make too much.
#include "model/count_bounds.h"

#include "model/notify.h"

bool made_counts_fit(const char *what, double surfaces, double vertices)
{
    // NaN compares false and is refused too.
    const char *kind = !(surfaces <= double(kMostSurfacesMade)) ? "surfaces"
                       : !(vertices <= double(kMostVerticesMade)) ? "vertices"
                                                                  : nullptr;
    if (!kind)
        return true;
    const bool of_surfaces = kind[0] == 's';
    message_dialog("%s: these counts would make %.0f %s, more than the %ld one step makes. "
                   "Lower the counts and try again.",
                   what, of_surfaces ? surfaces : vertices, kind,
                   of_surfaces ? kMostSurfacesMade : kMostVerticesMade);
    return false;
}

// count_bounds.cpp: the refusal of a step that would make too much.
#include "model/count_bounds.h"

#include "model/notify.h"

namespace made_tally {
unsigned long surfaces = 0;
unsigned long vertices = 0;
} // namespace made_tally

namespace {
MadeBounds bounds_in_force = {kMostSurfacesMade, kMostVerticesMade};
} // namespace

MadeBounds made_bounds()
{
    return bounds_in_force;
}

void set_made_bounds(MadeBounds bounds)
{
    bounds_in_force = bounds;
}

void vorl_get_made_bounds(long *surfaces, long *vertices)
{
    *surfaces = bounds_in_force.surfaces;
    *vertices = bounds_in_force.vertices;
}

RecordsMade records_made()
{
    return {made_tally::surfaces, made_tally::vertices};
}

namespace {

bool fits_else_told(const char *what, double surfaces, double vertices, const char *advice)
{
    const MadeBounds most = bounds_in_force;
    // NaN compares false and is refused too.
    const char *kind = !(surfaces <= double(most.surfaces))   ? "surfaces"
                       : !(vertices <= double(most.vertices)) ? "vertices"
                                                              : nullptr;
    if (!kind)
        return true;
    const bool of_surfaces = kind[0] == 's';
    message_dialog("%s: these counts would make %.0f %s, more than the %ld one step makes. %s",
                   what, of_surfaces ? surfaces : vertices, kind,
                   of_surfaces ? most.surfaces : most.vertices, advice);
    return false;
}

} // namespace

bool made_counts_fit(const char *what, double surfaces, double vertices)
{
    return fits_else_told(what, surfaces, vertices, "Lower the counts and try again.");
}

bool made_from_selection_fits(const char *what, double surfaces, double vertices)
{
    return fits_else_told(what, surfaces, vertices, "Select less and try again.");
}

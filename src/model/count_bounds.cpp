// count_bounds.cpp: the refusal of a step that would make too much.
#include "model/count_bounds.h"

#include "model/memory_room.h"
#include "model/notify.h"
#include "model/vertex.h"

#include <algorithm>
#include <cmath>

namespace made_tally {
unsigned long surfaces = 0;
unsigned long vertices = 0;
} // namespace made_tally

namespace {

MadeBounds bounds_in_force = {kMostSurfacesMade, kMostVerticesMade};

// What the records cost, as measured on a model of a million triangles
// (bench/model_memory: 342 bytes a triangle where the records' sizes add up
// to 292, so 1.17 times those sizes for the allocator's slabs and the
// normals). A surface is taken with four corners, the quads most steps make
// (a triangle costs less), each with what drawing it keeps: a position and
// a normal.
constexpr double kRecordOverhead = 1.17;
constexpr double kBytesPerCorner =
    (sizeof(svertex_t) + sizeof(listitem)) * kRecordOverhead + 6 * sizeof(float);
constexpr double kBytesPerSurface =
    (sizeof(Surface) + sizeof(listitem)) * kRecordOverhead + 4 * kBytesPerCorner;
constexpr double kBytesPerVertex = (sizeof(Vertex) + sizeof(listitem)) * kRecordOverhead;
// A face of a subdivided copy: a quad, its share of the copy's vertices
// (one each, with weights about as large again) and two edges.
constexpr double kBytesPerEdge = 48 * kRecordOverhead;
constexpr double kBytesPerSubdividedFace =
    kBytesPerSurface + 2 * kBytesPerVertex + 2 * kBytesPerEdge;

// Left out of what a step may take: the window, its drawing buffers and the
// interpreter need some of it whatever the step, and undo and the step's
// own working lists grow with what it makes.
constexpr double kFixedMargin = 64.0 * 1024 * 1024;
constexpr double kShareForSteps = 0.8;

} // namespace

MadeBounds made_bounds()
{
    return bounds_in_force;
}

void set_made_bounds(MadeBounds bounds)
{
    bounds_in_force = bounds;
}

double subdivided_faces(double surfaces, int level)
{
    double faces = 0, per_surface = 1;
    for (int k = 1; k <= level; k++) {
        per_surface *= 4;
        faces += surfaces * per_surface;
    }
    return faces;
}

double bytes_to_make(double surfaces, double vertices, double subdivided)
{
    return surfaces * kBytesPerSurface + vertices * kBytesPerVertex +
           subdivided * kBytesPerSubdividedFace;
}

double memory_for_steps()
{
    return std::max(0.0, (memory_room_bytes() - kFixedMargin) * kShareForSteps);
}

void vorl_get_made_bounds(long *surfaces, long *vertices)
{
    // Each kind may take half of what there is, so that a generator holding
    // both counts to these stays within it.
    const double half = memory_for_steps() / 2;
    *surfaces =
        long(std::min(double(bounds_in_force.surfaces), std::floor(half / kBytesPerSurface)));
    *vertices =
        long(std::min(double(bounds_in_force.vertices), std::floor(half / kBytesPerVertex)));
}

RecordsMade records_made()
{
    return {made_tally::surfaces, made_tally::vertices};
}

bool made_fits_else_advised(const char *what, double surfaces, double vertices, double subdivided,
                            const char *advice)
{
    const MadeBounds most = bounds_in_force;
    // NaN compares false and is refused too.
    const char *kind = !(surfaces <= double(most.surfaces))   ? "surfaces"
                       : !(vertices <= double(most.vertices)) ? "vertices"
                                                              : nullptr;
    if (kind) {
        const bool of_surfaces = kind[0] == 's';
        message_dialog("%s: these counts would make %.0f %s, more than the %ld one step makes. %s",
                       what, of_surfaces ? surfaces : vertices, kind,
                       of_surfaces ? most.surfaces : most.vertices, advice);
        return false;
    }
    const double needed = bytes_to_make(surfaces, vertices, subdivided);
    const double there = memory_for_steps();
    if (needed <= there)
        return true;
    message_dialog("%s: this would need about %s of memory, and %s is free for it. %s", what,
                   bytes_text(needed).text, bytes_text(there).text, advice);
    return false;
}

bool made_counts_fit(const char *what, double surfaces, double vertices, double subdivided)
{
    return made_fits_else_advised(what, surfaces, vertices, subdivided,
                                  "Lower the counts and try again.");
}

bool made_from_selection_fits(const char *what, double surfaces, double vertices, double subdivided)
{
    return made_fits_else_advised(what, surfaces, vertices, subdivided,
                                  "Select less and try again.");
}

// count_bounds.h: the largest counts that size what a shape or an edit makes.
#pragma once

#include "model/plugin_api.h"

// A count past these is refused (or, read from a file, lowered to it) before
// anything is allocated: a word or a preference of 2,000,000,000 would
// otherwise ask for that many rings or segments, taking minutes and
// gigabytes, or more memory than there is in one request.

// Counts that are squared (sphere rings and meridians, mesh and block
// divisions) or multiply the user's geometry (extrusion sections, revolve
// segments, spline steps).
constexpr int kMostMultiplyingCount = 1024;
// Counts of one outline: the corners a surface holds.
constexpr int kMostOutlineCount = 65535;

// Counts within their own bounds still multiply: a block of 1024 divisions a
// side has six million quads. What one shape or edit makes is bounded by the
// memory the process can still get (model/memory_room.h): estimated in bytes
// from the records it makes before any is made. The counts below are only a
// ceiling far above any work that fits, the range of the int counts lists
// and objects keep.
// Plug-ins learn the counts that fit now through vorl_get_made_bounds.
constexpr long kMostSurfacesMade = VORL_MOST_SURFACES_MADE;
constexpr long kMostVerticesMade = VORL_MOST_VERTICES_MADE;

// The faces the cached subdivided copies of count surfaces hold at level
// (each level four times the one above it, every level kept): 0 at level 0.
double subdivided_faces(double surfaces, int level);

// Bytes a step that makes these records needs: what the records of a made
// surface (with four corners), vertex and face of a subdivided copy cost,
// measured on this program's models (count_bounds.cpp).
double bytes_to_make(double surfaces, double vertices, double subdivided = 0);

// What a step may take of memory_room_bytes: the rest is left for drawing,
// undo and the program's own working lists.
double memory_for_steps();

// The bounds made_counts_fit holds to: the two above, unless a test set
// smaller ones, so that a scene of a few hundred surfaces reaches them.
struct MadeBounds {
    long surfaces;
    long vertices;
};
MadeBounds made_bounds();
void set_made_bounds(MadeBounds bounds);

// The surface and vertex records made since the program started
// (new_surface and the vertex makers count them): what a step made is the
// difference across it.
struct RecordsMade {
    unsigned long surfaces;
    unsigned long vertices;
};
RecordsMade records_made();
namespace made_tally {
extern unsigned long surfaces;
extern unsigned long vertices;
} // namespace made_tally

// Records made while one lives are not counted: the copy of the scene an
// undo record keeps is not what its step makes.
class UncountedMade
{
  public:
    UncountedMade() : saved_(records_made()) {}
    ~UncountedMade()
    {
        made_tally::surfaces = saved_.surfaces;
        made_tally::vertices = saved_.vertices;
    }
    UncountedMade(const UncountedMade &) = delete;
    UncountedMade &operator=(const UncountedMade &) = delete;

  private:
    RecordsMade saved_;
};

// Whether a step named what that would make the given numbers of surfaces
// and vertices (and, in subdivided objects, subdivided copies of the given
// faces) stays within made_bounds and fits in memory_for_steps. Counts are
// taken as doubles so that the caller's products cannot wrap. Results:
// false after a dialog shown before anything is allocated: past the
// ceiling "<what>: these counts would make N surfaces, more than the M one
// step makes. ..." (or the same of vertices); past memory "<what>: this
// would need about X of memory, and Y is free for it. ...".
bool made_counts_fit(const char *what, double surfaces, double vertices, double subdivided = 0);
// The same for a step whose output grows with the selection alone: the
// dialog ends "Select less and try again." in place of the counts' advice.
bool made_from_selection_fits(const char *what, double surfaces, double vertices,
                              double subdivided = 0);
// The same with the advice given.
bool made_fits_else_advised(const char *what, double surfaces, double vertices, double subdivided,
                            const char *advice);

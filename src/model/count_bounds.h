// count_bounds.h: the largest counts that size what a shape or an edit makes.
#pragma once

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
// side has six million quads. What one shape or edit makes is bounded as a
// whole, at a million surfaces: a model of a million triangles stays one step
// away, while nothing takes minutes or gigabytes. Vertices are bounded at
// twice that, so that a grid of a million quads (a million and two thousand
// vertices) is still made, while a step that only adds vertices (a spline)
// stops at the same order of memory.
constexpr long kMostSurfacesMade = 1000000;
constexpr long kMostVerticesMade = 2000000;

// Whether a step named what that would make the given numbers of surfaces
// and vertices stays within the bounds above. Counts are taken as doubles so
// that the caller's products cannot wrap. Results: false after the dialog
// "<what>: ... would make N surfaces, more than the 1000000 one step makes"
// (or the same of vertices), shown before anything is allocated.
bool made_counts_fit(const char *what, double surfaces, double vertices);

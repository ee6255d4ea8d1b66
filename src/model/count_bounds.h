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

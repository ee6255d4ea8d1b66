// prefs_ranges.cpp: the preferences whose values have a range.
#include "shell/prefs_rows.h"

#include "model/count_bounds.h"
#include "model/prefs_values.h"

#include <cstddef>

namespace {

// Values outside make nothing the user can use: a field of view of 0 or
// less, or of 180 degrees or more, leaves the perspective view an empty
// picture or a speck (the same range view_camera_set_fov keeps).
struct OpenRange {
    int VorlPrefs::*field;
    double above, below;
    const char *words;
};

const OpenRange kRanges[] = {
    {&VorlPrefs::fov, 0, 180, "above 0 and below 180"},
};

// Counts that size what the primitives and edits allocate: a file or a
// script could otherwise make a shape of 2,000,000,000 segments
// (model/count_bounds.h).
struct CountBound {
    int VorlPrefs::*field;
    int most;
};

const CountBound kCountBounds[] = {
    {&VorlPrefs::num_surface_div, kMostMultiplyingCount},
    {&VorlPrefs::meshx, kMostMultiplyingCount},
    {&VorlPrefs::meshy, kMostMultiplyingCount},
    {&VorlPrefs::blockx, kMostMultiplyingCount},
    {&VorlPrefs::blocky, kMostMultiplyingCount},
    {&VorlPrefs::blockz, kMostMultiplyingCount},
    {&VorlPrefs::revolve_segments, kMostMultiplyingCount},
    {&VorlPrefs::spline_steps, kMostMultiplyingCount},
    {&VorlPrefs::extrude_num, kMostMultiplyingCount},
    {&VorlPrefs::cylinder_segments, kMostOutlineCount},
    {&VorlPrefs::disk_segments, kMostOutlineCount},
    {&VorlPrefs::ellipse_segments, kMostOutlineCount},
    {&VorlPrefs::dxf_circle_points, kMostOutlineCount},
    {&VorlPrefs::grid_object_x, kMostOutlineCount},
    {&VorlPrefs::grid_object_y, kMostOutlineCount},
};

} // namespace

int prefs_detail::count_most(const prefspec *spec)
{
    for (const CountBound &bound : kCountBounds)
        if (spec->value == &(prefs.*bound.field))
            return bound.most;
    return 0;
}

const char *prefs_detail::range_refusal(const prefspec *spec, double value)
{
    for (const OpenRange &range : kRanges)
        if (spec->value == &(prefs.*range.field) && !(value > range.above && value < range.below))
            return range.words;
    return nullptr;
}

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

// The projection each view starts with: one of the seven a view has
// (view_set_projection takes the same).
struct ClosedRange {
    int VorlPrefs::*field;
    int least, most;
    const char *words;
};

const ClosedRange kClosedRanges[] = {
    {&VorlPrefs::proj0, 0, 6, "from 0 to 6"},
    {&VorlPrefs::proj1, 0, 6, "from 0 to 6"},
    {&VorlPrefs::proj2, 0, 6, "from 0 to 6"},
    {&VorlPrefs::proj3, 0, 6, "from 0 to 6"},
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

// Counts and sizes besides those above: a negative one means nothing (a
// negative number of undo levels, a vertex drawn -3 pixels wide, a window
// -7 pixels wide).
int VorlPrefs::*const kOtherCounts[] = {
    &VorlPrefs::vert_size,
    &VorlPrefs::vert_size_selected,
    &VorlPrefs::handle_size,
    &VorlPrefs::hole_percent,
    &VorlPrefs::undo_levels2,
    &VorlPrefs::sgi_anim_frames,
    &VorlPrefs::object_centre_size,
    &VorlPrefs::window_3d_width_percent,
    &VorlPrefs::window_3d_height_percent,
    &VorlPrefs::windowwidth,
    &VorlPrefs::windowheight,
    &VorlPrefs::pick_pixel_range,
    &VorlPrefs::snap_near_pixels,
    &VorlPrefs::subdivision_max_polys,
    &VorlPrefs::boundbox_space,
    &VorlPrefs::info_decimal_precision,
    &VorlPrefs::subdiv_max_level,
    &VorlPrefs::edge_alpha,
    &VorlPrefs::uv_default_texture_width,
    &VorlPrefs::uv_default_texture_height,
    &VorlPrefs::texture_update_tick,
};

} // namespace

bool prefs_detail::is_count(const prefspec *spec)
{
    if (count_most(spec))
        return true;
    for (int VorlPrefs::*field : kOtherCounts)
        if (spec->value == &(prefs.*field))
            return true;
    return false;
}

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
    for (const ClosedRange &range : kClosedRanges)
        if (spec->value == &(prefs.*range.field) && !(value >= range.least && value <= range.most))
            return range.words;
    return nullptr;
}

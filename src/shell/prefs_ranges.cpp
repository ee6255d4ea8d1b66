// prefs_ranges.cpp: the preferences whose values have a range.
#include "shell/prefs_rows.h"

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

} // namespace

const char *prefs_detail::range_refusal(const prefspec *spec, double value)
{
    for (const OpenRange &range : kRanges)
        if (spec->value == &(prefs.*range.field) && !(value > range.above && value < range.below))
            return range.words;
    return nullptr;
}

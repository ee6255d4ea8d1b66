// prefs_rows.h: what the preference files share about a row: its type, and a string cell's new text.
#pragma once

#include "shell/prefs.h"

namespace prefs_detail {

// The type of a preference; the tests run in this order when a plug-in
// sets more than one type bit.
enum class PrefType { Int, Boolean, Double, Hex, String, Key, Unknown };

inline PrefType type_of(const prefspec *spec)
{
    int flags = spec->flags;
    if (flags & PREF_INT)
        return PrefType::Int;
    if (flags & PREF_BOOLEAN)
        return PrefType::Boolean;
    if (flags & PREF_DOUBLE)
        return PrefType::Double;
    if (flags & PREF_HEX)
        return PrefType::Hex;
    if (flags & PREF_STRING)
        return PrefType::String;
    if (flags & PREF_KEY)
        return PrefType::Key;
    return PrefType::Unknown;
}

// A string preference's cell gets a copy of text, its old string freed.
void replace_string(void *value, const char *text);

// prefs_ranges.cpp. The range of the preference's values in words ("above 0
// and below 180") when value lies outside it; NULL when it lies inside or
// the preference has no range.
const char *range_refusal(const prefspec *spec, double value);
// The largest value of a count that sizes what a shape or an edit
// allocates; 0 for a preference that is no such count. The file lowers a
// larger one to it, a script's write of one is refused.
int count_most(const prefspec *spec);

} // namespace prefs_detail

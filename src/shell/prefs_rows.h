// prefs_rows.h: what the preference files share about a row: its type, and a string cell's new text.
#pragma once

#include "shell/prefs.h"

#include <string>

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
// Whether the preference is a count or a size, which is never negative.
bool is_count(const prefspec *spec);
// The largest value of a count that sizes what a shape or an edit
// allocates; 0 for a preference that is no such count. The file lowers a
// larger one to it, a script's write of one is refused.
int count_most(const prefspec *spec);

// prefs_typed_values.cpp: a number preference's value read as it was typed.

// Why a value is refused.
enum class ValueRefusal {
    Accepted,
    NotNumber,  // no value of the type as typed, or past int's 32 bits
    NotFinite,  // a NaN or an infinity (strtod's "nan", "inf", "1e999")
    OutOfRange, // outside the preference's range, or a negative count
};

struct TypedValue {
    ValueRefusal refusal = ValueRefusal::Accepted;
    // What to store: for an int, hex or boolean, a whole number within
    // 32 bits (a hex value from 0 to 0xFFFFFFFF).
    double number = 0;
    // Why it is refused, in words after "<name>: " ("'abc' is not a
    // number", "numbers must be finite", "0 is not above 0 and below 180").
    std::string words;
};

// The value text gives the int, hex, double or boolean preference spec, by
// one rule for the file and for scripts' writes: blanks around the value
// taken; an int the whole of a decimal integer; a hex value "0x" and hex
// digits, or a decimal; a boolean TRUE, FALSE or Tcl's words, or a whole
// number; a double a finite decimal number. A count past count_most is not
// refused here: the file lowers it, a script's write is refused.
TypedValue value_as_typed(const prefspec *spec, const char *text);

} // namespace prefs_detail

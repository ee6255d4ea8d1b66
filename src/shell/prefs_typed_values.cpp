// prefs_typed_values.cpp: a number preference's value read as it was typed,
// the one rule for the preferences file and for scripts' writes.
#include "shell/prefs_rows.h"

#include "model/finite_numbers.h"
#include "model/typed_numbers.h"

#include <tcl.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <strings.h>

namespace prefs_detail {

namespace {

const std::string kIntRange = "an integer from " + std::to_string(INT_MIN) + " to " +
                              std::to_string(INT_MAX);

TypedValue refused(ValueRefusal why, const std::string &words)
{
    TypedValue value;
    value.refusal = why;
    value.words = words;
    return value;
}

TypedValue taken(double number)
{
    TypedValue value;
    value.number = number;
    return value;
}

std::string quoted(const char *text)
{
    return std::string("'") + text + "'";
}

// A text that is no value: a NaN or an infinity (as strtod reads them) is
// told apart, for it is refused in the words of the commands.
TypedValue no_number(const char *text, const std::string &words)
{
    double number = 0;
    if (text_is_number(text, &number) && !is_finite_number(number))
        return refused(ValueRefusal::NotFinite, "numbers must be finite");
    return refused(ValueRefusal::NotNumber, quoted(text) + " is not " + words);
}

// Blanks around a number are taken, as Tcl and the words of commands take
// them; a line of the file has none.
TypedValue real_value(const char *text)
{
    double number = 0;
    if (!typed_real_number(text, &number, Blanks::Around))
        return no_number(text, "a number");
    return taken(number);
}

// The whole of a decimal integer: the file's ints are written "%d", and
// neither side reads "1e2", "12.7" or a leading 0 (Tcl's octal) as another
// number than the one typed.
TypedValue int_value(const char *text)
{
    long long whole = 0;
    if (!typed_whole_number(text, INT_MIN, INT_MAX, &whole, Blanks::Around))
        return no_number(text, kIntRange);
    return taken((double)whole);
}

// The file's hex values are written "0x%X"; a script reads the linked
// value as a decimal and may write one back: either form, the same 32 bits.
TypedValue hex_value(const char *text)
{
    unsigned long long hex = 0;
    long long whole = 0;
    if (typed_hex_number(text, false, UINT32_MAX, &hex))
        return taken((double)(int32_t)(uint32_t)hex);
    if (typed_whole_number(text, INT_MIN, UINT32_MAX, &whole, Blanks::Around))
        return taken((double)(int32_t)(uint32_t)whole);
    return refused(ValueRefusal::NotNumber,
                   quoted(text) + " is not a hex value from 0x0 to 0xFFFFFFFF or its decimal");
}

// TRUE and FALSE (the file's words) and Tcl's boolean words in any case, or
// a whole number, on when it is not 0.
TypedValue boolean_value(const char *text)
{
    long long whole = 0;
    if (typed_whole_number(text, INT_MIN, INT_MAX, &whole, Blanks::Around))
        return taken(whole != 0);
    int flag = 0;
    if (!text_is_number(text, nullptr) && Tcl_GetBoolean(nullptr, text, &flag) == TCL_OK)
        return taken(flag);
    return no_number(text, "on or off (TRUE, FALSE, yes, no, on, off, 1 or 0)");
}

} // namespace

TypedValue value_as_typed(const prefspec *spec, const char *text)
{
    if (!text)
        text = "";
    TypedValue value;
    switch (type_of(spec)) {
    case PrefType::Int:
        value = int_value(text);
        break;
    case PrefType::Hex:
        return hex_value(text);
    case PrefType::Double:
        value = real_value(text);
        break;
    case PrefType::Boolean:
        return boolean_value(text);
    default:
        return refused(ValueRefusal::NotNumber, quoted(text) + " is not a number");
    }
    if (value.refusal != ValueRefusal::Accepted)
        return value;
    // The range holds for the value stored: a field of view of 1e-30 read
    // into an int is 0.
    if (const char *range = range_refusal(spec, value.number))
        return refused(ValueRefusal::OutOfRange, std::string(text) + " is not " + range);
    if (value.number < 0 && is_count(spec))
        return refused(ValueRefusal::OutOfRange, std::string(text) + " is not 0 or more");
    return value;
}

} // namespace prefs_detail

// finite_numbers.h: the one rule for numbers that are not finite, shared by
// every command that takes numbers from its words, the readers of points and
// the preferences.
#pragma once

#include "model/plugin_api.h"

#include <initializer_list>

// A NaN or an infinity is no number the program keeps: it would spread into
// every point it touches, could not be undone and would make a saved file
// unreadable. Results: true for any other value.
bool is_finite_number(double value);
// Results: true when x, y and z are all finite numbers.
bool is_finite_point(const point3_t &point);

// What a number of a command's word is in single precision: beyond float's
// range it is an infinity (a plain conversion would be undefined), which the
// rule above then refuses.
float float_from_word_number(double value);

// Where a refusal is told besides the status line.
enum class NonFiniteNotice {
    StatusLine,      // the words of commands
    AlsoPrinted,     // readers whose other diagnostics go to standard output
};

// Results: true, after the status line "<command>: numbers must be finite"
// (and the same line on standard output when notice asks for it), when a
// value is not a finite number.
bool refuse_non_finite(const char *command, std::initializer_list<double> values,
                       NonFiniteNotice notice = NonFiniteNotice::StatusLine);

// The same rule for a number read from a file as a double: true when it is
// finite once it is a float (nan, inf and 1e39 alike are not).
bool finite_as_float(double value);

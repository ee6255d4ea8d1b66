// finite_numbers.h: the refusal of numbers that are not finite, shared by
// every command that takes numbers from its words.
#pragma once

#include <initializer_list>

// Results: true, after the status line "<command>: numbers must be
// finite", when a value is a NaN or an infinity (a word beyond float's
// range reads as an infinity). Such a value would spread into every point
// it touches, could not be undone and would make a saved file unreadable.
bool refuse_non_finite(const char *command, std::initializer_list<float> values);

// The same rule for a number read from a file as a double: true when it is
// finite once it is a float (nan, inf and 1e39 alike are not).
bool finite_as_float(double value);

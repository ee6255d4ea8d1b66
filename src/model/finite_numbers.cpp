// finite_numbers.cpp: the one rule for numbers that are not finite.
#include "model/finite_numbers.h"

#include "model/notify.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

bool is_finite_number(double value)
{
    return std::isfinite(value);
}

bool is_finite_point(const point3_t &point)
{
    return is_finite_number(point.x) && is_finite_number(point.y) && is_finite_number(point.z);
}

float float_from_word_number(double value)
{
    // NaN fails both comparisons and reaches the plain conversion. A value just past float's
    // range, such as 1e39, becomes an infinity here.
    if (value > FLT_MAX)
        return HUGE_VALF;
    if (value < -FLT_MAX)
        return -HUGE_VALF;
    return (float)value;
}

bool refuse_non_finite(const char *command, std::initializer_list<double> values,
                       NonFiniteNotice notice)
{
    // Stops at the first non-finite value, so a call prints one message however many values are
    // bad. An empty list returns false.
    for (double value : values) {
        if (is_finite_number(value))
            continue;
        display_message("%s: numbers must be finite", command);
        if (notice == NonFiniteNotice::AlsoPrinted)
            printf("%s: numbers must be finite\n", command);
        return true;
    }
    return false;
}

bool finite_as_float(double value)
{
    // For example, 1e39 becomes HUGE_VALF and is refused, while 3.0 stays 3.0f and passes.
    return is_finite_number(float_from_word_number(value));
}

// finite_numbers.cpp: the refusal of numbers that are not finite.
#include "model/finite_numbers.h"

#include "model/notify.h"

#include <cmath>

bool refuse_non_finite(const char *command, std::initializer_list<float> values)
{
    for (float value : values) {
        if (!std::isfinite(value)) {
            display_message("%s: numbers must be finite", command);
            return true;
        }
    }
    return false;
}

bool finite_as_float(double value)
{
    return std::isfinite((float)value);
}

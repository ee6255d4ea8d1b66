// time_scale.h: the build's factor on the tests' time limits.
#pragma once

// A time limit of a check, in seconds on an idle machine, stretched by the
// factor the build gives every limit (larger under the sanitizers), so that
// a slow or busy machine is not taken for a fault.
inline double scaled_seconds(double seconds)
{
    return seconds * VORL_TEST_TIME_SCALE;
}

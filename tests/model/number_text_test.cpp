// number_text_test.cpp: numbers written without a stream give printf's text to the byte.
#include "model/file_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string printed(const char *format, double value)
{
    char text[400];
    snprintf(text, sizeof text, format, value);
    return text;
}

template <typename Write> std::string written(Write write)
{
    char text[kNumberTextMax];
    return std::string(text, write(text));
}

float float_of_bits(uint32_t bits)
{
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Values where a formatter goes wrong: signed zero and not-finite values,
// the ends of both ranges, ties at the last digit kept (printf rounds them
// to even), values that round up to the next power of ten, and the switch
// of %g between the fixed and the exponent form.
TEST(NumberText, RealsAsPrintfWritesThem)
{
    static const double kValues[] = {
        0.0, -0.0, INFINITY, -INFINITY, NAN, -NAN,
        1e-45f, FLT_MIN, FLT_MAX, -FLT_MAX, 5e-324, DBL_MIN, DBL_MAX, -DBL_MAX,
        100000.5f, 100001.5f, 999999.5f, 0.0078125f, 0.0234375f, 2.5e-7, 1.5e-6,
        9.9999995f, 99999.95f, 0.99999997f, 9.999999e-5f, 999999.4f, 1e6f, 123456.7f,
        1e-4, 9.99999e-5, 1e-5, 0.0001234565, 123456.0, 1234567.0, 1e15, 1e16, 1e-16,
        0.1f, 1.0f / 3, -2.0f / 3, 3.14159265f, 16777217.0, 1e30f, -1e-30f, 65504.0f,
    };
    for (double value : kValues) {
        SCOPED_TRACE(printed("%.17g", value));
        EXPECT_EQ(written([&](char *at) { return number_text_g(at, value); }),
                  printed("%g", value));
        EXPECT_EQ(written([&](char *at) { return number_text_f(at, value); }),
                  printed("%f", value));
    }
}

// Floats spread over every exponent and sign, both formats.
TEST(NumberText, FloatsAcrossTheRangeAsPrintfWritesThem)
{
    int differences = 0;
    for (uint64_t bits = 0; bits <= UINT32_MAX && differences < 10; bits += 40009) {
        const float value = float_of_bits((uint32_t)bits);
        const std::string g = written([&](char *at) { return number_text_g(at, value); });
        const std::string f = written([&](char *at) { return number_text_f(at, value); });
        if (g != printed("%g", value) || f != printed("%f", value)) {
            ADD_FAILURE() << "bits " << bits << ": " << g << " / " << f;
            differences++;
        }
    }
}

TEST(NumberText, WholeNumbersAsPrintfWritesThem)
{
    static const long long kValues[] = {0, 1, -1, 9, 10, -10, 65535, INT_MAX, INT_MIN,
                                        LLONG_MAX, LLONG_MIN};
    for (long long value : kValues) {
        char text[32];
        snprintf(text, sizeof text, "%lld", value);
        EXPECT_EQ(written([&](char *at) { return number_text_int(at, value); }), text);
    }
    static const unsigned kHex[] = {0, 0xb, 0x10, 0x3f, 0xdeadbeef, UINT_MAX};
    for (unsigned value : kHex) {
        char lower[16], upper[16];
        snprintf(lower, sizeof lower, "%x", value);
        snprintf(upper, sizeof upper, "%X", value);
        EXPECT_EQ(written([&](char *at) { return number_text_hex(at, value, false); }), lower);
        EXPECT_EQ(written([&](char *at) { return number_text_hex(at, value, true); }), upper);
    }
}

} // namespace

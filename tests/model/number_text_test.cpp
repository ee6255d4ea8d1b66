// number_text_test.cpp: numbers written without a stream give printf's text to the byte, or
// the text that reads back as the same float where printf's does not.
#include "formats/exact_printf.h"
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

float read_float(const std::string &text)
{
    return strtof(text.c_str(), nullptr);
}

// The values whose "%g" or "%f" reads back keep that text to the byte, so
// that files of such values are written as before; the others get the
// shortest text that reads back, in the same layout.
TEST(NumberText, FloatsReadBackKeepingPrintfsTextWhereItDoes)
{
    static const struct {
        float value;
        const char *g; // number_text_float_g
        const char *f; // number_text_float_f, six decimals
    } kCases[] = {
        {1, "1", "1.000000"},
        {0.5f, "0.5", "0.500000"},
        {-0.0f, "-0", "-0.000000"},
        {1e-5f, "1e-05", "0.000010"},
        {100000, "100000", "100000.000000"},
        {1e6f, "1e+06", "1000000.000000"},
        {0.1f, "0.1", "0.100000"},
        {-2.5e-7f, "-2.5e-07", "-0.00000025"},
        {123456, "123456", "123456.000000"},
        {1234567, "1234567", "1234567.000000"},
        {16777216, "16777216", "16777216.000000"},
        {123456792, "1.2345679e+08", "123456792.000000"},
        {1234.5678f, "1234.5677", "1234.567749"},
        {1234.5718f, "1234.5718", "1234.571777"},
        {0.30000001f, "0.3", "0.300000"},
        {0.29999998f, "0.29999998", "0.29999998"},
        {1.2345678e-5f, "1.2345678e-05", "0.000012345678"},
        {1e-45f, "1.4013e-45", "0.000000000000000000000000000000000000000000001"},
        {FLT_MAX, "3.4028235e+38", "340282346638528859811704183484516925440.000000"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.g);
        EXPECT_EQ(written([&](char *at) { return number_text_float_g(at, c.value); }), c.g);
        EXPECT_EQ(written([&](char *at) { return number_text_float_f(at, c.value); }), c.f);
    }
    // Not finite: as printf writes them.
    for (double value : {(double)INFINITY, -(double)INFINITY, (double)NAN, 1e39}) {
        SCOPED_TRACE(printed("%g", value));
        EXPECT_EQ(written([&](char *at) { return number_text_float_g(at, value); }),
                  printed("%g", value));
        EXPECT_EQ(written([&](char *at) { return number_text_float_f(at, value); }),
                  printed("%f", value));
    }
    // A double between floats keeps its own text when that reads back, and
    // gets more of its own digits when it does not.
    static const struct {
        double value;
        int precision; // 0: number_text_float_g
        const char *text;
    } kDoubles[] = {
        {0.1, 0, "0.1"},
        {1234.5678, 0, "1234.5678"},
        {M_PI / 4, 0, "0.7853982"},
        {12.25, 10, "12.2500000000"},
        {11.12345678912, 10, "11.1234567891"},
        {1e-7, 6, "0.0000001"},
        {1234.5678, 2, "1234.5678"},
    };
    for (const auto &c : kDoubles) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(written([&](char *at) {
                      return c.precision ? number_text_float_f(at, c.value, c.precision)
                                         : number_text_float_g(at, c.value);
                  }),
                  c.text);
    }
}

TEST(NumberText, FloatsAcrossTheRangeReadBack)
{
    int failures = 0;
    for (uint64_t bits = 0; bits <= UINT32_MAX && failures < 10; bits += 4099) {
        const float value = float_of_bits((uint32_t)bits);
        if (!std::isfinite(value))
            continue;
        const std::string g = written([&](char *at) { return number_text_float_g(at, value); });
        const std::string f = written([&](char *at) { return number_text_float_f(at, value); });
        const std::string printf_g = printed("%g", value);
        const bool kept = read_float(printf_g) != value || g == printf_g;
        if (read_float(g) != value || read_float(f) != value || !kept) {
            ADD_FAILURE() << "bits " << bits << ": " << g << " / " << f;
            failures++;
        }
    }
}

// Only plain "%g" and "%f" change; every other conversion is fprintf's.
TEST(NumberText, ExactPrintfWritesOtherConversionsAsPrintf)
{
    char buffer[512] = {};
    FILE *file = fmemopen(buffer, sizeof buffer, "w");
    ASSERT_NE(file, nullptr);
    const float far = 1234.5678f;
    const int length =
        exact_fprintf(file, "%g %f %.2f|%d %5.2f %-4s|%lX %c %% %e %G %*d %.3s %zu %g", far, far,
                      far, -7, 2.5, "ab", 0xbeefUL, 'q', 0.5, 1e-7, 3, 42, "abcdef", (size_t)9,
                      0.5f);
    fclose(file);
    const std::string expected =
        "1234.5677 1234.567749 1234.5677|-7  2.50 ab  |BEEF q % 5.000000e-01 1E-07  42 abc 9 0.5";
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(length, (int)expected.size());

    FILE *full = fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_EQ(exact_fprintf(full, "%g\n", 1.0), -1);
    fclose(full);
}

} // namespace

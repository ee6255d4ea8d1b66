// file_numbers_test.cpp: numbers of model files read exactly as the C conversions read
// decimals.
#include "model/file_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// Whether text begins (after white space and a sign) with "0x" or "0X",
// the hexadecimal forms model files do not hold.
bool hexadecimal(const std::string &text)
{
    size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at != std::string::npos && (text[at] == '-' || text[at] == '+'))
        at++;
    return at != std::string::npos && at + 1 < text.size() && text[at] == '0' &&
           (text[at + 1] | 0x20) == 'x';
}

// What number_scan_float must answer: strtof's value and end in the C
// locale (the tests run in it), refused when not finite; no number for a
// hexadecimal form.
template <typename Real, typename Convert>
void expect_as_c(const std::string &text, Convert convert,
                 NumberScan (*scan)(const char *, Real *, const char **))
{
    SCOPED_TRACE("'" + text + "'");
    char *c_end = nullptr;
    Real c_value = convert(text.c_str(), &c_end);
    if (hexadecimal(text))
        c_end = const_cast<char *>(text.c_str());
    const NumberScan expected = c_end == text.c_str()       ? NumberScan::None
                                : !std::isfinite(c_value) ? NumberScan::NotFinite
                                                          : NumberScan::Read;
    Real value = 7;
    const char *end = nullptr;
    ASSERT_EQ(scan(text.c_str(), &value, &end), expected);
    EXPECT_EQ(end - text.c_str(), c_end - text.c_str());
    if (expected == NumberScan::Read)
        EXPECT_EQ(memcmp(&value, &c_value, sizeof value), 0) << value << " " << c_value;
    else
        EXPECT_EQ(value, 7) << "the value was touched";
}

void expect_float_as_c(const std::string &text)
{
    expect_as_c<float>(text, strtof, number_scan_float);
}

void expect_double_as_c(const std::string &text)
{
    expect_as_c<double>(text, strtod, number_scan_double);
}

// Texts at the edges of what the conversions take: signs, points and
// exponents without digits, white space, hexadecimal and non-finite forms,
// values beyond the range or below it, and more digits than a float holds.
TEST(FileNumbers, ReadAsTheCConversionsReadThem)
{
    static const char *const kTexts[] = {
        "1", "-1.5e3", ".5", "-.5", "7.", "7.x", "1e", "1e+", "1e-5x", "1E5", "1e+05 2", "+5",
        "-+5", "--5", "-", ".", "-.", ".e5", "", "abc", "  \t3", "\v\f\r\n4", "0", "-0", "00012",
        "0x1p3", "-0X10", "0x", "0xg", "nan", "-nan", "NaN(12)", "inf", "-Infinity", "1e39",
        "-3.4028236e38", "3.4028235e38", "1e-50", "-1e-50", "1e-45", "1.4e-45", "7e-46",
        "123456789012345678901234567890", "0.000000000000000000000000000000000000011754944",
        "16777217", "3.14159265358979323846264338327950288", "1e400", "1e-400", "4.9e-324",
        "2.2250738585072011e-308", "1.7976931348623158e308", "1.7976931348623159e308",
        "12,5", "1.2.3", "5-3", "1e5e5",
    };
    for (const char *text : kTexts) {
        expect_float_as_c(text);
        expect_double_as_c(text);
    }
}

void expect_whole_as_c(const std::string &text)
{
    SCOPED_TRACE("'" + text + "'");
    char *c_end = nullptr;
    const long long c_value = strtoll(text.c_str(), &c_end, 10);
    long long value = 7;
    const char *end = nullptr;
    EXPECT_EQ(number_scan_whole(text.c_str(), &value, &end),
              c_end == text.c_str() ? NumberScan::None : NumberScan::Read);
    EXPECT_EQ(end - text.c_str(), c_end - text.c_str());
    EXPECT_EQ(value, c_end == text.c_str() ? 7 : c_value);
}

// Whole numbers with signs and white space, at and beyond both ends of the
// range (held there, as strtoll does).
TEST(FileNumbers, WholeNumbersReadAsStrtollReadsThem)
{
    static const char *const kTexts[] = {
        "0", "-0", "+7", " \t12x", "\v-3", "-", "+", "+-1", "--1", "", "abc", "007", "12.5",
        "0x10", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
        "-9223372036854775809", "99999999999999999999999", "-99999999999999999999999",
        "2147483648", "-2147483649",
    };
    for (const char *text : kTexts)
        expect_whole_as_c(text);
}

// Numbers as writers print them, over the whole range, and strings of
// random number characters.
TEST(FileNumbers, PrintedAndRandomTextsReadAsTheCConversionsReadThem)
{
    std::mt19937 random(12345);
    static const char *const kFormats[] = {"%g", "%.9g", "%.3e", "%f", "%.17g"};
    static const char kChars[] = "0123456789.-+eE x";
    char text[400];
    for (int i = 0; i < 20000 && !testing::Test::HasFailure(); i++) {
        uint32_t bits = random();
        float value;
        memcpy(&value, &bits, sizeof value);
        snprintf(text, sizeof text, kFormats[i % 5], (double)value);
        expect_float_as_c(text);
        expect_double_as_c(text);
        int length = 1 + random() % 12;
        for (int k = 0; k < length; k++)
            text[k] = kChars[random() % (sizeof kChars - 1)];
        text[length] = '\0';
        expect_float_as_c(text);
        expect_double_as_c(text);
        expect_whole_as_c(text);
        // Up to 17 digits with a point anywhere among them: the short
        // decimals read directly, and the longer ones beside them.
        std::string digits = std::to_string(((uint64_t)random() << 32 | random()) %
                                            (uint64_t)std::pow(10.0, 1 + random() % 17));
        digits.insert(random() % (digits.size() + 1), ".");
        expect_float_as_c((i % 2 ? "-" : "") + digits);
        expect_double_as_c((i % 2 ? "-" : "") + digits);
    }
}

} // namespace

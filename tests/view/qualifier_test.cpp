// qualifier_test.cpp: the keyboard qualifiers of an X event state word.
#include "view/view.h"

#include <gtest/gtest.h>

namespace {

struct QualifierCase {
    unsigned int state;
    int shift, control, alt;
};

const QualifierCase kStates[] = {
    {0, 0, 0, 0},
    {1u << 0, 1, 0, 0},
    {1u << 1, 0, 0, 0}, // Lock is no qualifier
    {1u << 2, 0, 1, 0},
    {1u << 3, 0, 0, 1},  // Mod1
    {1u << 17, 0, 0, 1}, // Tk's own Alt bit
    {1u << 4, 0, 0, 0},  // Mod2 (Num Lock)
    {(1u << 0) | (1u << 2) | (1u << 3), 1, 1, 1},
    {0xFFFFFFFFu & ~((1u << 0) | (1u << 2) | (1u << 3) | (1u << 17)), 0, 0, 0},
};

TEST(Qualifier, StateBits)
{
    for (const QualifierCase &c : kStates) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(qualifier_shift(c.state), c.shift);
        EXPECT_EQ(qualifier_control(c.state), c.control);
        EXPECT_EQ(qualifier_alt(c.state), c.alt);
    }
}

} // namespace

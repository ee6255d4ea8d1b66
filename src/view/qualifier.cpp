// qualifier.cpp: the keyboard qualifiers held during an X event.
#include "view/view.h"

namespace {

const unsigned int kShiftMask = 1u << 0;
const unsigned int kControlMask = 1u << 2;
const unsigned int kMod1Mask = 1u << 3;
// Tk reports Alt in a bit of its own where the server maps it elsewhere.
const unsigned int kTkAltMask = 1u << 17;

} // namespace

int qualifier_shift(unsigned int state)
{
    return (state & kShiftMask) ? 1 : 0;
}

int qualifier_control(unsigned int state)
{
    return (state & kControlMask) ? 1 : 0;
}

int qualifier_alt(unsigned int state)
{
    return (state & (kMod1Mask | kTkAltMask)) ? 1 : 0;
}

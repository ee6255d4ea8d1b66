/* brick_colours.h: the brick colour table (codes 0 to 511), the current
 * colour a placed part inherits, and the palette materials made for codes. */
#ifndef BRICK_COLOURS_H
#define BRICK_COLOURS_H

#include "vorl_plugin.h"

#include <array>

namespace brickport {

/* The codes of the table run from 0 to kColorCount - 1. */
constexpr int kColorCount = 512;
/* The current colour: a part drawn in it takes its placing line's colour. */
constexpr int kMainColor = 16;
/* The edge colour of the current colour. */
constexpr int kEdgeColor = 24;

/* One colour code. */
struct brick_color_t {
    const char *name;     /* "" for unnamed codes */
    int red, green, blue; /* 0 to 255 */
    int transparent;      /* 0 or 1 */
    int edge;             /* the code used for this colour's edges */
    /* the colour as fractions, each byte / 255 rounded to six decimals */
    float red_fraction, green_fraction, blue_fraction;
    int defined;          /* 1 for named codes: the only ones an export picks */
    int palette_index;    /* the palette material made for the code, -1 until then */
};

/*
 * The table: one record per code in code order, then an all-zero record.
 * Codes 256 to 511 mix two of the first sixteen colours: 256 + 16a + b has
 * the rounded-down means of codes a and b and the edge code of a.
 */
extern std::array<brick_color_t, kColorCount + 1> brickport_color;

/* The current colour's code: 0 at load, kept between imports; only
 * brk_color's push changes it. */
extern int brk_current_color;

/*
 * brk_color --
 *
 *   Push, pop or look up a colour code.
 *   code -1: the current colour code; nothing changes.
 *   push: returns the current colour; a code from 0 to 511 other than 16
 *   and 24 becomes the current colour (16, 24 and codes outside the table
 *   keep it). Calling it again with the returned code restores the colour.
 *   lookup (push false): 16 stands for the current colour, 24 for its edge
 *   colour, and a code outside 0 to 511 for the current colour.
 *
 * Results:
 *   push: the previous current colour. Lookup: the palette index of the
 *   code's material (-1 when none could be made).
 *
 * Side effects:
 *   A lookup makes the code's palette material the first time it is needed
 *   and appends it to the palette; it makes a new one when the stored index
 *   no longer names a palette material of the code's colour (the palette
 *   was cleared or replaced).
 */
int brk_color(int code, bool push);

/*
 * The defined code nearest a material: the least sum of squared differences
 * between diffuse and the code's fractions, among the transparent codes when
 * transparency is above 0.1 and the opaque ones when it is below (both at
 * exactly 0.1); 16 and 24 never. Among equal distances the lowest code wins.
 * Results: the code; 0 when no code qualifies.
 */
int nearest_colour_code(const float diffuse[3], float transparency);

} // namespace brickport

#endif /* BRICK_COLOURS_H */

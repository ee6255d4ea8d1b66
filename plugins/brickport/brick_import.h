/* brick_import.h: the pieces of the brick-model reader that stand on their
 * own: units, convexity and the key under which large objects share their
 * vertices. */
#ifndef BRICK_IMPORT_H
#define BRICK_IMPORT_H

#include "brick_support.h"

#include <stdint.h>

#include <string>

namespace brickport {

/* Program units from file units, in place: times 0.04, y and z negated. */
void brk_to_vorl(vector_t &point);

/* The arc cosine, pi for x <= -1 and 0 for x >= 1. */
double safe_acos(double x);

/*
 * is_convex --
 *
 *   Whether no two neighbouring corner normals of the polygon of n points
 *   (n >= 3) differ by more than angle (radians).
 */
bool is_convex(int n, const vector_t *points, double angle);

/*
 * Where vertices are shared by printed position, two points are one vertex
 * when "%f,%f,%f" prints them the same. PrintedKey holds that text in
 * numbers: for each coordinate twice its printed value in millionths, plus
 * one when the text has a minus sign (so "-0.000000" stays apart from
 * "0.000000"). Only coordinates whose printed value lies below a million
 * fit; others are keyed by the text itself.
 */
struct PrintedKey {
    int64_t code[3];
    bool operator==(const PrintedKey &other) const
    {
        return code[0] == other.code[0] && code[1] == other.code[1] && code[2] == other.code[2];
    }
};

/*
 * printed_key --
 *
 *   Results: true and the key of (x, y, z) when every coordinate fits;
 *   false, and in *text the "%f,%f,%f" text, otherwise.
 */
bool printed_key(double x, double y, double z, PrintedKey *key, std::string *text);

} // namespace brickport

#endif /* BRICK_IMPORT_H */

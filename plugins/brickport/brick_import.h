/* brick_import.h: the pieces of the brick-model reader that stand on their
 * own: units, convexity and the key under which large objects share their
 * vertices. */
#ifndef BRICK_IMPORT_H
#define BRICK_IMPORT_H

#include "brick_support.h"

#include <stdint.h>

#include <string>
#include <unordered_map>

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

/* Sub-files nested deeper than this are not read: real models stay far
 * below it, and it bounds the stack a hostile chain of files can take. */
constexpr int kMaxDepth = 64;

/* line_type's answers for a line that holds nothing and for one that does
 * not begin with a type. */
constexpr int kEmptyLine = -1;
constexpr int kMalformedLine = -2;

/*
 * The type of a model line (0 to 9: its first character, a digit followed
 * by white space or the end) and in *rest where its fields begin.
 * Results: the type, kEmptyLine or kMalformedLine (*rest then unset).
 */
int line_type(char *line, char **rest);

/*
 * The fields of a sub-file line (after its type): colour, placement and
 * the file's name. Results: false for a malformed line (fewer than 13
 * numbers, or no name).
 */
bool read_subfile_line(const char *text, int *colour, matrix_t *placement, std::string *name);

/* The file to read for a sub-file named name under the options: files
 * whose name begins with "stud" are left out (option 10, answering "") or
 * read in their low-resolution form (option 11). */
std::string subfile_to_read(const std::string &name);

/* The real path of a file (its own text when it cannot be resolved), kept
 * in known: a model opens the same few parts thousands of times. */
const std::string &file_identity(std::unordered_map<std::string, std::string> &known,
                                 const std::string &path);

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

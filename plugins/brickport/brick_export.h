/* brick_export.h: writing an object tree as a brick-model file. */
#ifndef BRICK_EXPORT_H
#define BRICK_EXPORT_H

#include "vorl_plugin.h"

#include <cstdio>
#include <string>
#include <vector>

namespace brickport {

/*
 * brickport_export --
 *
 *   The ".brk" exporter: writes the tree of object as one brick-model file,
 *   a triangle line per triangle of every polygon and a segment line per
 *   edge of every line, coordinates in file units (x 25, y and z negated)
 *   and each palette material as its nearest colour code. The file is
 *   written beside the target under a temporary name and renamed over it
 *   once complete, so a failed export keeps the old file.
 *
 * Results:
 *   1 when written; 0 for an empty or NULL path, and after a message when
 *   the file cannot be created or written.
 *
 * Side effects:
 *   "Exporting brickport File ..." and "Done." in the status line;
 *   message_dialog "Can't open file '%s' for writing" when the file cannot
 *   be created, "Can't write file '%s'" when writing it fails.
 */
int brickport_export(char *path, VorlObject *object);

/*
 * Writes the lines of object and then, in order, of each of its children
 * (recursively). colour_map holds the colour code of each palette index; a
 * material beyond it is written as code 0.
 */
void ld_output_object(FILE *file, VorlObject *object, const std::vector<int> &colour_map);

/*
 * A coordinate as the file writes it: no exponent, trailing zeros dropped
 * but one digit kept after the point. Six significant digits, at most six
 * after the point ("25.0", "0.001234", "0.0" for -0.0) where they read back
 * as x; else the fewest digits that do ("1234567.0", "0.0000001").
 */
std::string ftoa(float x);

} // namespace brickport

#endif /* BRICK_EXPORT_H */

/* text_lines.h: lines of a brick-model file, whichever line end its writer
 * used. */
#ifndef TEXT_LINES_H
#define TEXT_LINES_H

#include <cstdio>
#include <sys/types.h>

namespace brickport {

/*
 * read_text_line --
 *
 *   getline with three line ends: "\n", "\r\n" and a lone "\r" (files
 *   written on old Macintosh systems), so that such a file is not read as
 *   one line.
 *
 * Results:
 *   The length of the line with its line end, which *line holds with a zero
 *   byte after it; -1 at the end of the file.
 *
 * Side effects:
 *   *line and *capacity as with getline; the caller frees *line.
 */
ssize_t read_text_line(char **line, size_t *capacity, FILE *file);

} // namespace brickport

#endif /* TEXT_LINES_H */

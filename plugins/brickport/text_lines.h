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

/*
 * drop_byte_order_mark --
 *
 *   Removes the UTF-8 byte order mark that some editors write at the start
 *   of a text file from the front of a file's first line, so that its
 *   line type (or meta command) is read.
 *
 * Side effects:
 *   line and *length (the line's length) lose the mark's three bytes.
 */
void drop_byte_order_mark(char *line, ssize_t *length);

} // namespace brickport

#endif /* TEXT_LINES_H */

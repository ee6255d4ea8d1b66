// Lines of text ended by "\n", "\r\n" or a lone "\r".
#include "text_lines.h"

#include <cstdlib>
#include <cstring>

namespace brickport {

namespace {

// Grows the buffer by doubling, starting from 128 bytes when it is empty (needed 3 gives 128,
// needed 200 gives 256); on a failed realloc, *line and *capacity stay as they were.
bool grow(char **line, size_t *capacity, size_t needed)
{
    if (needed <= *capacity)
        return true;
    size_t size = *capacity ? *capacity : 128;
    while (size < needed)
        size *= 2;
    char *bigger = static_cast<char *>(realloc(*line, size));
    if (!bigger)
        return false;
    *line = bigger;
    *capacity = size;
    return true;
}

} // namespace

ssize_t read_text_line(char **line, size_t *capacity, FILE *file)
{
    size_t length = 0;
    int c = EOF;
    flockfile(file);
    while ((c = getc_unlocked(file)) != EOF) {
        // Three bytes of room: this byte, a '\n' that may follow a '\r', and the closing zero
        // byte.
        if (!grow(line, capacity, length + 3))
            break;
        (*line)[length++] = char(c);
        if (c == '\n')
            break;
        if (c == '\r') {
            // The byte after a '\r' decides "\r\n" against a lone '\r'; any other byte is put back
            // for the next line.
            const int next = getc_unlocked(file);
            if (next == '\n')
                (*line)[length++] = '\n';
            else if (next != EOF)
                ungetc(next, file);
            break;
        }
    }
    funlockfile(file);
    if (length == 0 || !*line)
        return -1;
    (*line)[length] = '\0';
    return ssize_t(length);
}

void drop_byte_order_mark(char *line, ssize_t *length)
{
    static const char kMark[] = "\xEF\xBB\xBF";
    if (*length >= 3 && memcmp(line, kMark, 3) == 0) {
        // The + 1 also moves the closing zero byte.
        memmove(line, line + 3, size_t(*length - 3) + 1);
        *length -= 3;
    }
}

} // namespace brickport

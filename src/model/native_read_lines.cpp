// native_read_lines.cpp: reading the lines of a native model file and the words and numbers on them.
#include "model/native_reader.h"

#include "model/alloc.h"
#include "model/entity.h"
#include "model/file_frames.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/joint.h"
#include "model/list.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/native_read_losses.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/object_transform.h"
#include "model/prefs_values.h"
#include "model/primitives.h"
#include "model/subdivision_level.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace native_read_detail {

bool failed(const Reader &r)
{
    return !r.error.empty();
}

// The current line is skipped: what it said is lost.
void skip_line(Reader &r)
{
    r.losses.lines++;
    r.losses.at(r.line_number);
}

// count corners of the current line's surface are left out.
void lose_corners(Reader &r, long count)
{
    r.losses.corners += count;
    r.losses.at(r.line_number);
}

// Records the fault that ends the whole read; the first one counts.
// Results: false, for the handlers to return.
bool fail_at(Reader &r, int line, const char *format, ...)
{
    if (failed(r))
        return false;
    char reason[512];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    r.error = reason;
    r.error_line = line;
    return false;
}

// After a carriage return: a line feed right after it belongs to the same
// line end.
void skip_line_feed(Reader &r)
{
    int c = r.text.get();
    if (c != '\n' && c != EOF)
        r.text.unget();
}

// Bytes of the file not read yet.
long long bytes_left(const Reader &r)
{
    return r.size - r.text.consumed();
}

static void show_progress(Reader &r)
{
    if (r.line_number % 5 != 0 || r.size <= 0)
        return;
    double fraction = (double)r.text.consumed() / (double)r.size;
    if (fraction - r.shown_fraction > 0.1) {
        set_progress_bar((int)(fraction * 100));
        r.shown_fraction = fraction;
    }
}

// Reads the next line into r.line, whatever its length; a line feed, a
// carriage return or both end it. Results: false at the end of the file
// (nothing read) or on a read error (recorded as the read's fault).
bool read_line(Reader &r)
{
    r.line = r.text.line();
    if (!r.line) {
        if (r.text.failed()) {
            printf("ERROR reading line %d\n", r.line_number + 1);
            fail_at(r, r.line_number + 1, "the file could not be read");
        }
        return false;
    }
    r.line_number++;
    show_progress(r);
    return true;
}

// read_line, then the line split into r.words.
bool read_words(Reader &r)
{
    if (!read_line(r))
        return false;
    r.result = vorl_get_tokens(r.line, &r.count, r.words, kMaxWords);
    return true;
}

// A whole number word, limited to int's range (the C conversion's 0 for a
// word that does not start with one).
int int_word(const char *word)
{
    long long value = 0;
    number_scan_whole(word, &value);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return (int)value;
}

// Word i of the line as a number; 0 when the line has no such word.
int int_at(const Reader &r, int i)
{
    return i < r.count ? int_word(r.words[i]) : 0;
}

// Records the fault of a number that is not finite, naming the word that
// starts at text (blanks before it skipped).
bool refuse_number(Reader &r, const char *text)
{
    text += strspn(text, " \t");
    const int length = (int)std::min<size_t>(strcspn(text, " \t"), 40);
    return fail_at(r, r.line_number, "%s ('%.*s')", number_scan_reason(NumberScan::NotFinite),
                   length, text);
}

// A number word: one that holds no number gives 0, as atof does. Results:
// false after recording the fault for a number that is not finite.
bool real_word(Reader &r, const char *word, float *out)
{
    NumberScan scan = number_scan_float(word, out);
    if (scan == NumberScan::NotFinite)
        return refuse_number(r, word);
    if (scan == NumberScan::None)
        *out = 0;
    return true;
}

// count words of the line from first on, as real_word.
bool real_words(Reader &r, int first, int count, float *out)
{
    for (int i = 0; i < count; i++)
        if (!real_word(r, r.words[first + i], &out[i]))
            return false;
    return true;
}

// Up to max numbers from the start of a line, in the manner of sscanf: the
// scan stops at the first word that holds no number. Results: how many
// were read; -1 after recording the fault for one that is not finite.
int scan_reals(Reader &r, const char *text, float *out, int max)
{
    NumberScan failure;
    const char *stopped = text;
    int got = number_scan_floats(text, out, max, &failure, &stopped);
    if (failure == NumberScan::NotFinite) {
        refuse_number(r, stopped);
        return -1;
    }
    return got;
}

// The corner line "index u v". Results: how many of the three were read;
// -1 after recording the fault for a coordinate that is not finite.
int scan_corner(Reader &r, int *index, float *u, float *v)
{
    const char *end;
    long long value;
    if (number_scan_whole(r.line, &value, &end) == NumberScan::None)
        return 0;
    if (value > INT_MAX || value < INT_MIN)
        value = -1; // out of range of every vertex list
    *index = (int)value;
    float uv[2];
    int got = scan_reals(r, end, uv, 2);
    if (got < 0)
        return -1;
    if (got > 0)
        *u = uv[0];
    if (got > 1)
        *v = uv[1];
    return 1 + got;
}

// A palette index from the file's material list that a surface can hold
// (surfaces keep 16 bits). Results: false after recording the fault.
bool surface_material_fits(Reader &r, int palette_index)
{
    if (palette_index >= 0 && palette_index <= kMaxMaterialIndex)
        return true;
    return fail_at(r, r.line_number,
                   "palette entry %d is beyond the %d materials a surface can refer to",
                   palette_index, kMaxMaterialIndex + 1);
}
} // namespace native_read_detail

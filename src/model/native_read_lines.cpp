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
    r.losses.lines.add(1, r.line_number);
}

// count corners of the current line's surface are left out.
void lose_corners(Reader &r, long count)
{
    r.losses.corners.add(count, r.line_number);
}

// count words of the current line could not be read: 0 or the default
// stands in their place.
void lose_words(Reader &r, long count)
{
    r.losses.words.add(count, r.line_number);
}

// count numbers the current line should have held are missing.
void lose_numbers(Reader &r, long count)
{
    r.losses.missing_numbers.add(count, r.line_number);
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
    size_t length = 0;
    r.line = r.text.line(&length);
    if (!r.line) {
        if (r.text.failed()) {
            printf("ERROR reading line %d\n", r.line_number + 1);
            fail_at(r, r.line_number + 1, "the file could not be read");
        }
        return false;
    }
    r.line_number++;
    // A zero byte ends the line's text for every word reader: what stands
    // after it is lost.
    if (strlen(r.line) != length)
        r.losses.zero_bytes.add(1, r.line_number);
    show_progress(r);
    return true;
}

// read_line, then the line split into r.words.
bool read_words(Reader &r)
{
    if (r.again) {
        r.again = false;
        return true;
    }
    if (!read_line(r))
        return false;
    split_words(r);
    return true;
}

void split_words(Reader &r)
{
    r.result = vorl_get_tokens(r.line, &r.count, r.words, kMaxWords);
}

namespace {

// Whether a number read up to end stands as a word of its own: white space
// or the line's end follows it.
bool ends_word(const char *end)
{
    return !*end || isspace((unsigned char)*end);
}

// Whether nothing but white space is left.
bool only_space(const char *at)
{
    while (*at && isspace((unsigned char)*at))
        at++;
    return !*at;
}

} // namespace

bool plain_reals(const char *text, float *out, int count)
{
    const char *at = text;
    for (int i = 0; i < count; i++) {
        const char *end = at;
        if (number_scan_float(at, &out[i], &end) != NumberScan::Read || !ends_word(end))
            return false;
        at = end;
    }
    return only_space(at);
}

bool plain_corner(const char *text, int *index, float *u, float *v)
{
    long long value = 0;
    const char *end = text;
    if (number_scan_whole(text, &value, &end) != NumberScan::Read || !ends_word(end) ||
        value > INT_MAX || value < INT_MIN)
        return false;
    float uv[2];
    if (!plain_reals(end, uv, 2))
        return false;
    *index = (int)value;
    *u = uv[0];
    *v = uv[1];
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

// A number word: one that holds no number gives 0, as atof does, and one
// with more after its number gives that number; either is told as a word
// that could not be read. Results: false after recording the fault for a
// number that is not finite.
bool real_word(Reader &r, const char *word, float *out)
{
    const char *end = word;
    NumberScan scan = number_scan_float(word, out, &end);
    if (scan == NumberScan::NotFinite)
        return refuse_number(r, word);
    if (scan == NumberScan::None)
        *out = 0;
    if (scan == NumberScan::None || *end)
        lose_words(r, 1);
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

// The numbers of a line of count numbers and nothing else (a vertex, a
// location), read into out from words[first] on: a word missing leaves its
// number as it was, a word too many is told. Results: false after
// recording the fault for a number that is not finite.
bool line_reals(Reader &r, int first, int count, float *out)
{
    const int given = r.count - first;
    for (int i = 0; i < count && i < given; i++)
        if (!real_word(r, r.words[first + i], &out[i]))
            return false;
    if (given < count)
        lose_numbers(r, count - given);
    if (given > count || r.result < 0)
        lose_words(r, given > count ? given - count : 1);
    return true;
}

// Whether word is a whole number and nothing else.
bool whole_word(const char *word, long long *out)
{
    const char *end = word;
    return number_scan_whole(word, out, &end) == NumberScan::Read && !*end;
}

// Word i of the line as a count: limited to int's range; 0 when it is no
// whole number or missing, which is told.
int count_at(Reader &r, int i)
{
    long long value = 0;
    if (i >= r.count)
        lose_numbers(r, 1);
    else if (!whole_word(r.words[i], &value))
        lose_words(r, 1);
    return int_word(i < r.count ? r.words[i] : "");
}

// A flag word: the whole number it holds, else 0, told.
int flag_word(Reader &r, const char *word)
{
    long long value = 0;
    if (!whole_word(word, &value)) {
        lose_words(r, 1);
        return 0;
    }
    return int_word(word);
}

// Whether a line that begins with word belongs to an object or surface
// block: no vertex or corner line does.
bool starts_block_line(const char *word)
{
    return find_keyword(word) || is_word(word, "kids") || is_word(word, "SURF") ||
           is_word(word, "refs");
}

// The corner line "index u v". Results: how many of the three were read
// in a row, as sscanf counts them (u and v missing or not numbers are 0,
// and told); -1 after recording the fault for a coordinate that is not
// finite.
int corner_words(Reader &r, int *index, float *u, float *v)
{
    long long value;
    const char *end = nullptr;
    if (r.count < 1 || number_scan_whole(r.words[0], &value, &end) == NumberScan::None)
        return 0;
    if (*end)
        lose_words(r, 1);
    if (value > INT_MAX || value < INT_MIN)
        value = -1; // out of range of every vertex list
    *index = (int)value;
    int got = 1;
    float *uv[2] = {u, v};
    for (int i = 0; i < 2; i++) {
        if (1 + i >= r.count) {
            lose_numbers(r, 2 - i);
            break;
        }
        float value_read = 0;
        NumberScan scan = number_scan_float(r.words[1 + i], &value_read, &end);
        if (scan == NumberScan::NotFinite) {
            refuse_number(r, r.words[1 + i]);
            return -1;
        }
        if (scan == NumberScan::None || *end)
            lose_words(r, 1);
        if (scan == NumberScan::Read)
            *uv[i] = value_read;
        if (scan == NumberScan::Read && got == 1 + i)
            got++;
    }
    if (r.count > 3 || r.result < 0)
        lose_words(r, r.count > 3 ? r.count - 3 : 1);
    return got;
}

// The file material index of a mat line, of a surface or of an object.
// Results: false, after the message, when the line names no material of
// the file (the line is then left out).
bool file_material(Reader &r, bool of_surface, int *index)
{
    long long value = 0;
    const int last = (int)r.materials.size() - 1;
    if (r.count > 1 && !whole_word(r.words[1], &value)) {
        printf("line %d: material index '%s' is not a number - line ignored\n", r.line_number,
               r.words[1]);
        skip_line(r);
        return false;
    }
    *index = int_at(r, 1);
    if (*index >= 0 && *index <= last)
        return true;
    if (of_surface)
        printf("line %d Surface material index (%d) out of range [palette is 0->%d]\n",
               r.line_number, *index, last);
    else
        printf("line %d object material index (%d) out of range [palette is 0->%d]\n",
               r.line_number, *index, last);
    skip_line(r);
    return false;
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

// file_text.h: reading text files: words, numbers, large blocks, the C locale
#pragma once

#include <string>
#include <vector>
#include <cstddef>
#include <cstdio>
#include <locale.h>

class VorlObject;

// ===========================================================================
// tokenizer.cpp: splitting a line of a text file into words
// ===========================================================================

// vorl_get_tokens (vorl_plugin.h) is tokenize_line without newline escapes.
// Splits line in place into at most max words, pointed to from words.
// Blanks, tabs, carriage returns and line feeds separate words, and each
// word is ended by a zero written over the separator after it. A word that
// begins with a double quote is a quoted text: it runs to the next double
// quote that no backslash escapes, or to the next carriage return or line
// feed, or to the end; the quotes are not part of it, an empty quoted text
// is an empty word, and a backslash inside it is dropped and takes the next
// character literally. With newline_escapes (the preferences file), "\n"
// and "\r" inside a quoted text stand for a line feed and a carriage return.
// Results: the number of words, also stored in *count (0 for an empty or
// blank line); -1 for a line of more than max words, with max in *count and
// the first max words in words (the rest of the line is not split).
int tokenize_line(char *line, int *count, char **words, int max, bool newline_escapes);

// ===========================================================================
// file_numbers.cpp: numbers read from model files
// ===========================================================================

// Every reader of outside data reads its real numbers through these: a
// value that is not finite would reach the geometry code (the tessellator
// among it) and is refused as a read error instead.
enum class NumberScan {
    Read,      // a finite number
    None,      // no number starts there
    NotFinite, // nan, inf, or beyond the type's range
};
// Reads the number at the start of text as strtof / strtod do (white space
// skipped; decimal, exponent and hexadecimal forms) in the C locale,
// whatever the current one. Results: Read with *value set; None or
// NotFinite with *value untouched. *end (may be NULL) is set after what
// was read (text itself for None).
NumberScan number_scan_float(const char *text, float *value, const char **end = nullptr);
NumberScan number_scan_double(const char *text, double *value, const char **end = nullptr);
// Reads the whole number at the start of text as strtoll(text, end, 10)
// does in the C locale (white space skipped, a sign, decimal digits), a
// value beyond the range of long long held at its end. Results: Read with
// *value set, or None with *value untouched and *end (may be NULL) at text.
NumberScan number_scan_whole(const char *text, long long *value, const char **end = nullptr);
// Reads up to max numbers in a row from text, stopping at the first that
// is not Read. Results: how many were read; *failure says why the scan
// stopped early (Read when all max were read), and *stopped (may be NULL)
// is set to the text where it stopped.
int number_scan_floats(const char *text, float *values, int max, NumberScan *failure,
                       const char **stopped = nullptr);
// A short reason for a read error: "no number" or "a number that is not
// finite (nan, inf or too large)".
const char *number_scan_reason(NumberScan scan);
// The first object of the tree (preorder) with a location, rotation or
// vertex position that is not finite: numbers read finite may still add or
// multiply up to an infinity. Results: NULL when every one is finite.
VorlObject *object_tree_find_non_finite(VorlObject *root);

// ===========================================================================
// number_text.cpp: numbers as the C formats write them
// ===========================================================================

// Room any text below needs (the longest, "%f" of a large double, is 317).
constexpr int kNumberTextMax = 330;
// Each writes the text printf's format gives the value in the C locale at
// `at`, with no terminating zero. Results: the end of the text.
char *number_text_g(char *at, double value);              // "%g"
char *number_text_f(char *at, double value);              // "%f"
char *number_text_int(char *at, long long value);         // "%d", "%ld"
char *number_text_hex(char *at, unsigned value, bool upper); // "%x", "%X"
// The numbers of model files are read back as floats, and six digits do not
// give every float back: a 4 mm cube far from the origin would come back
// flat. These write the text of "%g" (number_text_float_g) or "%.*f"
// (number_text_float_f, precision at most 10) when it reads back as the
// float nearest value, so that the values that need no more keep the text
// they always had. Any other value gets the shortest text that does read
// back as that float, in the same layout (the exponent form where "%g"
// would use it with as many digits, the fixed form for "%f"); a double
// between two floats gets more of its own digits until they read back.
// nan and inf are written as the formats write them. Results: the end of
// the text.
char *number_text_float_g(char *at, double value);
char *number_text_float_f(char *at, double value, int precision = 6);

// ===========================================================================
// file_text.cpp: a text file read in large blocks
// ===========================================================================

// The text of a stream from its current position, read a large block at a
// time, or byte by byte so that the stream stands right after what was
// consumed once this is gone.
class FileText {
public:
    // Bytes read at a time, and the buffer's first size (a small file's is the
    // size of what is left of it).
    static constexpr size_t kBlockSize = 1 << 20;

    // Made at the start of a file, it skips a byte order mark (counted in
    // consumed()).
    explicit FileText(FILE *file, bool byte_by_byte = false);
    ~FileText();
    FileText(const FileText &) = delete;
    FileText &operator=(const FileText &) = delete;

    // The next byte; EOF at the end of the file or after a read error.
    int get() { return next_ < end_ || fill(next_) ? (unsigned char)*next_++ : EOF; }
    // Gives back the byte the last get gave.
    void unget() { next_--; }
    // The next line, ended by a line feed, a carriage return, both, or the
    // end of the file. Its end is consumed and a zero written in its place;
    // the text stays until the next call that reads; *length (when given)
    // is its length, zero bytes within it counted. Results: NULL when
    // nothing is left or after a read error.
    char *line(size_t *length = nullptr);
    // Appends the next count bytes to out (fewer at the end of the file).
    // Results: how many.
    size_t take(std::string &out, size_t count);
    // Consumes the bytes up to the first that stop(c) holds for (left
    // unread) or the end of the file, appending them to out until it holds
    // keep bytes.
    template <typename Stop> void take_until(std::string &out, size_t keep, Stop stop)
    {
        while (next_ < end_ || fill(next_)) {
            char *p = next_;
            while (p < end_ && !stop((unsigned char)*p))
                p++;
            const size_t run = (size_t)(p - next_);
            const size_t room = keep > out.size() ? keep - out.size() : 0;
            out.append(next_, run < room ? run : room);
            next_ = p;
            if (p < end_)
                return;
        }
    }
    long long consumed() const { return dropped_ + (next_ - buffer_.data()); }
    // A read error ended the text.
    bool failed() const { return failed_; }

private:
    // Moves the bytes from keep on to the front and reads more behind
    // them. Results: false when nothing more came.
    bool fill(char *keep);

    FILE *file_;
    bool byte_by_byte_;
    std::vector<char> buffer_;
    char *next_;
    char *end_;
    long long dropped_ = 0; // bytes consumed before the buffer's first
    bool at_end_ = false;
    bool failed_ = false;
};

// Editors on other systems begin a text with the UTF-8 byte order mark
// (EF BB BF); no text format gives it a meaning. Reads it when the stream
// begins with it, else leaves the stream as it was. FileText calls it when
// made at the start of a file. Results: the bytes skipped (3 or 0).
int skip_byte_order_mark(FILE *file);
// The length of the mark at the start of bytes: 3 or 0.
size_t byte_order_mark_length(const unsigned char *bytes, size_t size);

// What a line reader says of a line whose text a zero byte ends (FileText
// gives its whole length): what follows the byte, a record where a line end
// was lost, is left out.
extern const char kZeroByteEndsLine[];

// Text in UTF-16 begins with its byte order mark (FF FE or FE FF). The
// readers take ASCII and UTF-8 text alone: read byte by byte, such a file
// would only give a mark and zero bytes to quote, so each refuses it with
// this one reason.
extern const char kUtf16TextRefused[];
// Whether bytes begin with a UTF-16 byte order mark.
bool begins_utf16(const unsigned char *bytes, size_t size);
// Whether the stream, at its start, begins with one; it is left at its
// start. A stream that cannot seek back is not looked at (false).
bool file_begins_utf16(FILE *file);

// ===========================================================================
// c_locale.cpp: numbers in files in the C locale
// ===========================================================================

// While alive, the calling thread reads and writes numbers in the C locale
// (a point before decimals), whatever the scripts or the environment set:
// files must read back the same everywhere.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t previous_;
};

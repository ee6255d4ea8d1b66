// vrml1_reader.cpp: characters, words and field values of VRML 1.0 text.

#include "formats/vrml1_reader.h"
#include "model/formatted_text.h"
#include "model/file_text.h"
#include "model/load_notes.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

// The index of each name is the type code that wrl_field_type_code returns for it, so "SFBitMask"
// is code 0 and "MFVec3f" is the last code.
const char *const wrl_field_type_names[WRL_FIELD_TYPE_COUNT] = {
    "SFBitMask", "SFBool",   "SFColor",  "SFEnum",   "SFFloat",   "SFImage",
    "SFLong",    "SFMatrix", "SFRotation", "SFString", "SFVec2f", "SFVec3f",
    "MFColor",   "MFFloat",  "MFLong",   "MFString", "MFVec2f",   "MFVec3f"};

// A linear search with exact, case-sensitive matching. For example, "SFLong" gives 6, while
// "sflong" or an unknown name gives -1.
int wrl_field_type_code(const std::string &name)
{
    for (int code = 0; code < WRL_FIELD_TYPE_COUNT; code++)
        if (name == wrl_field_type_names[code])
            return code;
    return -1;
}

size_t wrl_field::count() const
{
    // Only the list types have a count, and it is the size of whichever container that type fills.
    // MFVec2f and MFVec3f share the points container. Every single-value type gives 0, whatever
    // its value.
    switch (type) {
    case WRL_MFCOLOR: return colors.size();
    case WRL_MFFLOAT: return floats.size();
    case WRL_MFLONG: return longs.size();
    case WRL_MFSTRING: return words.size();
    case WRL_MFVEC2F:
    case WRL_MFVEC3F: return points.size();
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Characters and words
// ---------------------------------------------------------------------------

int wrl_parse_ctx::take()
{
    // Reads from the open file when there is one, else from the text in memory. After the end,
    // every further call keeps giving EOF.
    int c;
    if (file_) {
        c = getc_unlocked(file_);
    } else if (position_ < size_) {
        c = (unsigned char)text_[position_++];
    } else {
        position_ = size_ + 1;  // so that putting the end back is a no-op
        c = EOF;
    }
    last_ = c;
    if (c == '\n')
        line++;
    return c;
}

void wrl_parse_ctx::put_back()
{
    // Only one character can be put back. After a put_back, last_ is kNone, so a second call does
    // nothing. Putting back EOF also does nothing, so the next take sees the end again.
    if (last_ == kNone || last_ == EOF) {
        last_ = kNone;
        return;
    }
    if (file_)
        ungetc(last_, file_);
    else
        position_--;
    // The line count follows the position back, so a newline that is put back is not counted
    // twice.
    if (last_ == '\n')
        line--;
    last_ = kNone;
}

// Whether c belongs to the set (a zero byte belongs to every set).
static inline bool in_set(int c, const char *set)
{
    // EOF is excluded before strchr sees it, so the end of text never counts as a separator.
    return c != EOF && strchr(set, c) != nullptr;
}

// Skips characters of the skip set and '#' comments, and returns the first other character already
// consumed. Callers that want it read again call put_back. Example with skip " \n": "  # note\n
// x" returns 'x'.
int wrl_next_char(wrl_parse_ctx &ctx, const char *skip)
{
    int c;
    while (in_set(c = ctx.take(), skip)) {
    }
    // A comment runs to '\n', '\r' or a zero byte. That ending character is consumed even when it
    // is not in the skip set.
    while (c == '#') {
        do
            c = ctx.take();
        while (c != EOF && c != '\n' && c != '\r' && c != 0);
        // The end of text inside a comment ends the scan with EOF.
        if (c == EOF)
            return EOF;
        while (in_set(c = ctx.take(), skip)) {
        }
    }
    return c;
}

// Clears the word and its flags, then collects characters up to the next separator, which is put
// back for the caller. The result is nonzero only when a separator followed an accepted word. A
// word cut off by the end of text sets ctx.end and gives 0, even though ctx.word holds it.
int wrl_read_word(wrl_parse_ctx &ctx, const char *separators)
{
    ctx.word.clear();
    ctx.end = false;
    ctx.word_refused = false;
    int c = wrl_next_char(ctx, separators);
    while (c != EOF && !in_set(c, separators)) {
        // The test fires at the moment the limit is reached, so an overlong word is reported once.
        // Its remaining characters are still consumed, and the word is refused.
        if (ctx.word.size() == kWrlWordMax && !ctx.word_refused) {
            wrl_message("Word longer than %zu characters (line %d)", kWrlWordMax, ctx.line);
            ctx.word_refused = true;
        }
        if (!ctx.word_refused)
            ctx.word += (char)c;
        c = ctx.take();
    }
    if (c == EOF)
        ctx.end = true;
    else
        ctx.put_back();
    return !ctx.end && !ctx.word_refused;
}

// After a failed wrl_read_word: prints the end-of-file message unless the
// word was refused (already reported).
#define WRL_REPORT_END(ctx, ...)         \
    do {                                 \
        if (!(ctx).word_refused)         \
            wrl_message(__VA_ARGS__);         \
    } while (0)

// ---------------------------------------------------------------------------
// Numbers
// ---------------------------------------------------------------------------

// A number is the whole word: "2\"" or "1.0" read as an integer are not
// numbers with something after them, they are faults of the text (Coin
// reads no more of them either).
int wrl_float_parse(float *dest, wrl_parse_ctx &ctx, const char *separators)
{
    // The word must be a whole number. On any failure dest is left untouched. An end or refused
    // word is reported as a loss, an unreadable word keeps the default, and a non-finite value
    // also sets ctx.fatal.
    if (!wrl_read_word(ctx, separators)) {
        WRL_REPORT_END(ctx, "Unexpected end of file while parsing float (line %d)", ctx.line);
        return 0;
    }
    const char *text = ctx.word.c_str();
    float value;
    const char *stop;
    const NumberScan scanned = number_scan_float(text, &value, &stop);
    // A stop that is not the terminator means text follows the number, for example "1.5x", and the
    // word is rejected whole.
    if (scanned == NumberScan::None || *stop) {
        wrl_default("Could not understand %s as float, keeping default (line %d)", text, ctx.line);
        return 0;
    }
    // A number that is not finite (nan, inf, or beyond the range of a
    // float) would reach the scene, or, left out, take its whole list with
    // it: the file is refused.
    if (scanned == NumberScan::NotFinite) {
        wrl_message("%s is not a finite number (line %d)", text, ctx.line);
        ctx.fatal = true;
        return 0;
    }
    *dest = value;
    return 1;
}

// The format writes its integers in decimal, in hexadecimal after "0x" or
// in octal after a leading 0, as C does; its floats are decimal alone.
// Results: false unless the whole word is one integer; a value beyond a
// long long is held at its end.
static bool scan_integer(const char *text, long long *value)
{
    // The empty word is refused. Leading whitespace is refused too, because strtoll would skip it
    // silently. Base 0 gives the C prefixes: "010" is 8 and "0x1F" is 31.
    if (!*text || isspace((unsigned char)*text))
        return false;
    char *stop;
    *value = strtoll(text, &stop, 0);
    return stop != text && !*stop;
}

int wrl_long_parsex(int32_t *dest, wrl_parse_ctx &ctx, const char *separators)
{
    if (!wrl_read_word(ctx, separators)) {
        WRL_REPORT_END(ctx, "Unexpected end of file while parsing long (line %d)", ctx.line);
        return 0;
    }
    const char *text = ctx.word.c_str();
    long long value;
    if (!scan_integer(text, &value)) {
        wrl_default("Could not understand %s as long, keeping default (line %d)", text, ctx.line);
        return 0;
    }
    // For example, "4294967295" scans as a long long but exceeds INT32_MAX. It is reported and
    // dest keeps its default.
    if (value < INT32_MIN || value > INT32_MAX) {
        wrl_default("%s is out of range for a long, keeping default (line %d)", text, ctx.line);
        return 0;
    }
    *dest = (int32_t)value;
    return 1;
}

// Reads count floats into dest, storing each as it is read.
static int parse_floats(float *dest, int count, wrl_parse_ctx &ctx, const char *separators)
{
    // Stops at the first failure. Elements read before it stay stored in dest.
    for (int i = 0; i < count; i++)
        if (!wrl_float_parse(&dest[i], ctx, separators))
            return 0;
    return 1;
}

int wrl_pt2d_parse(point3_t *dest, wrl_parse_ctx &ctx, const char *separators)
{
    // The && stops at the first failure, so y is not read when x fails. The z of the point is
    // never touched here.
    return wrl_float_parse(&dest->x, ctx, separators) &&
           wrl_float_parse(&dest->y, ctx, separators);
}

int wrl_point_parse(point3_t *dest, wrl_parse_ctx &ctx, const char *separators)
{
    return wrl_float_parse(&dest->x, ctx, separators) &&
           wrl_float_parse(&dest->y, ctx, separators) &&
           wrl_float_parse(&dest->z, ctx, separators);
}

int wrl_rgbtriplet_parse(Vorlrgb_t *dest, wrl_parse_ctx &ctx, const char *separators)
{
    // Each component is range-checked right after it is read. When a later component fails, the
    // earlier ones are already written into dest.
    static const char *const names[3] = {"Red", "Green", "Blue"};
    float *components[3] = {&dest->r, &dest->g, &dest->b};
    for (int i = 0; i < 3; i++) {
        if (!wrl_float_parse(components[i], ctx, separators))
            return 0;
        float value = *components[i];
        // Written as a negated range test, so any value that does not compare inside [0, 1] is
        // refused. An out-of-range value returns 0 without setting ctx.fatal.
        if (!(value >= 0 && value <= 1)) {
            wrl_message("%s value %g is not between 0 and 1 (line %d)", names[i], value, ctx.line);
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Words, strings and images
// ---------------------------------------------------------------------------

static bool word_allowed(const wrl_field *field, const std::string &word)
{
    // A null allowed list accepts any word. Otherwise the list ends at a null entry.
    if (!field->allowed)
        return true;
    for (const char *const *allowed = field->allowed; *allowed; allowed++)
        if (word == *allowed)
            return true;
    return false;
}

// Reads a word of a field's value; reports an end of file with the field's
// name.
static int read_value_word(wrl_field *field, wrl_parse_ctx &ctx, const char *separators)
{
    if (wrl_read_word(ctx, separators))
        return 1;
    WRL_REPORT_END(ctx, "Unexpected end of file while parsing %s (line %d)", field->name.c_str(),
                   ctx.line);
    return 0;
}

// Accepts one flag alone, or a parenthesised list like "( A | B )". Either way field->words is
// replaced.
static int parse_bitmask(wrl_field *field, wrl_parse_ctx &ctx)
{
    if (!read_value_word(field, ctx, WRL_SEP_VALUE))
        return 0;
    if (ctx.word != "(") {
        if (!word_allowed(field, ctx.word)) {
            wrl_message("'%s' (line %d) is not a valid BitMask flag for %s", ctx.word.c_str(),
                   ctx.line, field->name.c_str());
            return 0;
        }
        field->words.assign(1, ctx.word);
        return 1;
    }
    // In the list form the old flags are dropped first. Flags read before a fault stay in the
    // field.
    field->words.clear();
    for (;;) {
        if (!read_value_word(field, ctx, WRL_SEP_VALUE))
            return 0;
        if (ctx.word == ")")
            return 1;
        if (!word_allowed(field, ctx.word)) {
            wrl_message("'%s' (line %d) is not a valid BitMask flag for %s", ctx.word.c_str(),
                   ctx.line, field->name.c_str());
            return 0;
        }
        field->words.push_back(ctx.word);
        if (!read_value_word(field, ctx, WRL_SEP_VALUE))
            return 0;
        // After each flag, the next word must begin with ')' to end the list or with '|' to go on.
        // Only its first character is tested.
        if (ctx.word[0] == ')')
            return 1;
        if (ctx.word[0] != '|') {
            wrl_message("Unexpected word '%s' while parsing bitmask %s (line %d)", ctx.word.c_str(),
                   field->name.c_str(), ctx.line);
            return 0;
        }
    }
}

// Only "0", "1", "FALSE" and "TRUE" are accepted, case-sensitively. Any other word leaves the
// field unchanged but still returns 1, so the node's parse continues.
static int parse_bool(wrl_field *field, wrl_parse_ctx &ctx)
{
    if (!read_value_word(field, ctx, WRL_SEP_VALUE))
        return 0;
    if (ctx.word == "0" || ctx.word == "FALSE")
        field->integer = 0;
    else if (ctx.word == "1" || ctx.word == "TRUE")
        field->integer = 1;
    else
        wrl_default("%s is not a valid value for SFBool fields, keeping default (line %d)",
               ctx.word.c_str(), ctx.line);
    return 1;
}

// The word must be one of the field's allowed words. It is stored as text, not as an index.
static int parse_enum(wrl_field *field, wrl_parse_ctx &ctx)
{
    if (!read_value_word(field, ctx, WRL_SEP_VALUE))
        return 0;
    if (!word_allowed(field, ctx.word)) {
        wrl_message("%s (line %d) is not a valid enum flag for %s", ctx.word.c_str(), ctx.line,
               field->name.c_str());
        return 0;
    }
    field->text = ctx.word;
    return 1;
}

// A quoted string (\" stands for a quote) or one word.
static int parse_string(std::string *dest, const wrl_field *field, wrl_parse_ctx &ctx,
                        const char *separators)
{
    // Any character other than a quote is put back, and the value is read as one ordinary word.
    int c = wrl_next_char(ctx, separators);
    if (c != '"') {
        ctx.put_back();
        if (wrl_read_word(ctx, separators)) {
            *dest = ctx.word;
            return 1;
        }
        WRL_REPORT_END(ctx, "Unexpected end of file while parsing %s (line %d)",
                       field->name.c_str(), ctx.line);
        return 0;
    }
    std::string text;
    for (;;) {
        // Inside quotes every character is kept as it is, including separators, newlines and '#'.
        // Only the end of text stops the string early.
        c = ctx.take();
        if (c == EOF) {
            wrl_message("Unexpected end of file while parsing string (line %d)", ctx.line);
            return 0;
        }
        if (c == '"') {
            // A quote right after a backslash replaces that backslash and the string goes on. For
            // example, the text a\"b" gives a"b.
            if (!text.empty() && text.back() == '\\') {
                text.back() = '"';
                continue;
            }
            break;
        }
        text += (char)c;
    }
    *dest = std::move(text);
    return 1;
}

// One pixel word: hexadecimal (optional 0x), else decimal.
static int parse_pixel(uint32_t *pixel, wrl_parse_ctx &ctx)
{
    // Pixels are words separated by WRL_SEP_VALUE, like any other value.
    if (!wrl_read_word(ctx, WRL_SEP_VALUE)) {
        WRL_REPORT_END(ctx, "Unexpected end of file while parsing image component (line %d)",
                       ctx.line);
        return 0;
    }
    const char *text = ctx.word.c_str();
    char *stop;
    // Base 16 accepts an optional "0x" prefix, so "0xFF0000" and "FF0000" give the same pixel.
    // "10" reads as sixteen.
    unsigned long value = strtoul(text, &stop, 16);
    if (stop == text) {
        long decimal = strtol(text, &stop, 10);
        if (stop == text) {
            wrl_message("%s was neither hexadecimal, neither decimal (line %d)", text, ctx.line);
            return 0;
        }
        value = (unsigned long)decimal;
    }
    // Any character left after the digits rejects the word.
    if (*stop) {
        wrl_message("%s was neither hexadecimal, neither decimal (line %d)", text, ctx.line);
        return 0;
    }
    *pixel = (uint32_t)value;
    return 1;
}

static int parse_image(wrl_field *field, wrl_parse_ctx &ctx)
{
    wrl_image &image = field->image;
    image.pixels.clear();
    if (!wrl_long_parsex(&image.width, ctx, WRL_SEP_VALUE) ||
        !wrl_long_parsex(&image.height, ctx, WRL_SEP_VALUE) ||
        !wrl_long_parsex(&image.components, ctx, WRL_SEP_VALUE))
        return 0;
    // A zero width, height or component count is an empty image. It returns success without
    // reading any pixels.
    if (image.width == 0 || image.height == 0 || image.components == 0)
        return 1;
    if (image.components < 1 || image.components > 4) {
        wrl_message("Number of components must be in [1, 4] (line %d)", ctx.line);
        return 0;
    }
    // The product is taken in 64 bits, so three values up to INT32_MAX cannot wrap before they are
    // compared with the bound.
    if (image.width < 0 || image.height < 0 ||
        (uint64_t)image.width * (uint64_t)image.height * (uint64_t)image.components >
            kWrlMaxImageBytes) {
        wrl_message("Image size %d x %d x %d is out of range (line %d)", image.width, image.height,
               image.components, ctx.line);
        return 0;
    }
    // The pixels are grown as they are read: the file's text bounds the
    // memory, whatever size the image claims.
    size_t pixels = (size_t)image.width * (size_t)image.height;
    for (size_t i = 0; i < pixels; i++) {
        uint32_t pixel;
        if (!parse_pixel(&pixel, ctx)) {
            // A bad pixel empties the pixel data. The width, height and component count already
            // read stay in the field.
            image.pixels.clear();
            return 0;
        }
        // Each pixel yields one byte per component, most significant first. For example, with 3
        // components, 0xFF8000 gives FF, 80, 00.
        for (int shift = 8 * (image.components - 1); shift >= 0; shift -= 8)
            image.pixels.push_back((unsigned char)(pixel >> shift));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Lists
// ---------------------------------------------------------------------------

// Parses one element of the field's list type and appends it.
static int parse_element(wrl_field *field, wrl_parse_ctx &ctx, const char *separators)
{
    // Each element is built in a local value and appended only when it was read whole. The default
    // case reads MFVec3f triples.
    switch (field->type) {
    case WRL_MFCOLOR: {
        Vorlrgb_t color = {0, 0, 0};
        if (!wrl_rgbtriplet_parse(&color, ctx, separators))
            return 0;
        field->colors.push_back(color);
        return 1;
    }
    case WRL_MFFLOAT: {
        float value = 0;
        if (!wrl_float_parse(&value, ctx, separators))
            return 0;
        field->floats.push_back(value);
        return 1;
    }
    case WRL_MFLONG: {
        int32_t value = 0;
        if (!wrl_long_parsex(&value, ctx, separators))
            return 0;
        field->longs.push_back(value);
        return 1;
    }
    case WRL_MFSTRING: {
        std::string text;
        if (!parse_string(&text, field, ctx, separators))
            return 0;
        field->words.push_back(std::move(text));
        return 1;
    }
    case WRL_MFVEC2F: {
        point3_t point = {0, 0, 0};
        if (!wrl_pt2d_parse(&point, ctx, separators))
            return 0;
        field->points.push_back(point);
        return 1;
    }
    default: {
        point3_t point = {0, 0, 0};
        if (!wrl_point_parse(&point, ctx, separators))
            return 0;
        field->points.push_back(point);
        return 1;
    }
    }
}

static void clear_list(wrl_field *field)
{
    // Every container is emptied whatever the field's type, so no value from an earlier parse
    // survives.
    field->colors.clear();
    field->floats.clear();
    field->longs.clear();
    field->words.clear();
    field->points.clear();
}

static int parse_list(wrl_field *field, wrl_parse_ctx &ctx)
{
    // Stray ']' and ',' before the value are skipped with the blanks. The old list is cleared
    // before anything is read.
    int c = wrl_next_char(ctx, " \t\r\n,]");
    clear_list(field);
    if (c == EOF) {
        wrl_message("Unexpected end of file while parsing %s (line %d)", field->name.c_str(),
               ctx.line);
        return 0;
    }
    // "~" stands for the empty list.
    if (c == '~')
        return 1;
    // Without a '[' the value is one element, for example "1.5" for an MFFloat.
    if (c != '[') {
        ctx.put_back();
        if (parse_element(field, ctx, WRL_SEP_VALUE))
            return 1;
        clear_list(field);
        return 0;
    }
    // "[ ]" gives an empty list.
    c = wrl_next_char(ctx, WRL_SEP_VALUE);
    if (c == ']')
        return 1;
    for (;;) {
        if (c == EOF) {
            wrl_message("Unexpected end of file while parsing %s (line %d)", field->name.c_str(),
                   ctx.line);
            clear_list(field);
            return 0;
        }
        ctx.put_back();
        // Inside brackets each element is read with the element separators. The character that was
        // looked ahead is put back first.
        if (!parse_element(field, ctx, WRL_SEP_ELEMENT)) {
            clear_list(field);
            // Any bad element empties the whole list. A fatal fault was already reported, so the
            // second message is left out.
            if (!ctx.fatal)
                wrl_message("The list of %s is left empty (line %d)", field->name.c_str(),
                            ctx.line);
            return 0;
        }
        // Commas between elements may be left out, as Coin reads them:
        // "[ 0 1 2 -1 ]" is the list of four.
        c = wrl_next_char(ctx, WRL_SEP_VALUE);
        // At most one comma is taken between elements. Anything other than ']' is put back and
        // read as the next element.
        if (c == ',')
            c = wrl_next_char(ctx, WRL_SEP_VALUE);
        if (c == ']')
            return 1;
    }
}

// ---------------------------------------------------------------------------
// Fields
// ---------------------------------------------------------------------------

int wrl_field_parse(wrl_field *field, wrl_parse_ctx &ctx)
{
    // Dispatches on the field type, and each reader reports its own faults. The result is 0 when
    // the value could not be read.
    wrl_trace(2, "Parsing field '%s' (type is %d)", field->name.c_str(), field->type);
    switch (field->type) {
    case WRL_SFBITMASK: return parse_bitmask(field, ctx);
    case WRL_SFBOOL: return parse_bool(field, ctx);
    case WRL_SFCOLOR: return wrl_rgbtriplet_parse(&field->color, ctx, WRL_SEP_VALUE);
    case WRL_SFENUM: return parse_enum(field, ctx);
    case WRL_SFFLOAT: return wrl_float_parse(&field->number, ctx, WRL_SEP_VALUE);
    case WRL_SFIMAGE: return parse_image(field, ctx);
    case WRL_SFLONG: return wrl_long_parsex(&field->integer, ctx, WRL_SEP_VALUE);
    case WRL_SFMATRIX: {
        float m[16];
        std::memset(m, 0, sizeof m);
        // Components read before a fault are kept, like any other value.
        int ok = 1;
        int read = 0;
        // read counts the calls made, including a failing one, because the increment runs before
        // the loop test.
        for (; read < 16 && ok; read++)
            ok = wrl_float_parse(&m[read], ctx, WRL_SEP_VALUE);
        // After a fault, read is the number of floats that succeeded. For example, a bad third
        // float leaves read at 2, so only rotation[0] and rotation[1] change.
        if (!ok)
            read--;
        // The 16 floats are taken in rows of four. The first three entries of the first three rows
        // form the rotation, and entries 12 to 14 are the translation.
        static const int rotation[9] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
        static const int translation[3] = {12, 13, 14};
        static const int column4[4] = {3, 7, 11, 15};
        wrl_matrix &matrix = field->matrix;
        for (int i = 0; i < 9; i++)
            if (rotation[i] < read)
                matrix.rotation[i] = m[rotation[i]];
        for (int i = 0; i < 3; i++)
            if (translation[i] < read)
                matrix.translation[i] = m[translation[i]];
        for (int i = 0; i < 4; i++)
            if (column4[i] < read)
                matrix.column4[i] = m[column4[i]];
        return ok;
    }
    case WRL_SFROTATION: return parse_floats(field->rotation, 4, ctx, WRL_SEP_VALUE);
    case WRL_SFSTRING: return parse_string(&field->text, field, ctx, WRL_SEP_VALUE);
    case WRL_SFVEC2F: return wrl_pt2d_parse(&field->vec, ctx, WRL_SEP_VALUE);
    case WRL_SFVEC3F: return wrl_point_parse(&field->vec, ctx, WRL_SEP_VALUE);
    case WRL_MFCOLOR:
    case WRL_MFFLOAT:
    case WRL_MFLONG:
    case WRL_MFSTRING:
    case WRL_MFVEC2F:
    case WRL_MFVEC3F: return parse_list(field, ctx);
    default: wrl_message("Field type unknown"); return 0;
    }
}

// ---------------------------------------------------------------------------
// The trace
// ---------------------------------------------------------------------------

namespace {

// Traces with a level above this are dropped, so the level-2 trace in wrl_field_parse prints
// nothing.
const int kTraceThreshold = 0;

// One kind per message; the trace keeps its line end.
void note_v(bool loss, const char *format, va_list args)
{
    // The format string is passed along with the formatted text, so each distinct format is one
    // kind of note.
    FormattedText text(format, args);
    load_note_counted(loss, format, text.text(), 0);
}

} // namespace

// Notes a loss: data of the file that could not be used.
void wrl_message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    note_v(true, format, args);
    va_end(args);
}

// Notes a value that was left at its default. The loss flag is false.
void wrl_default(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    note_v(false, format, args);
    va_end(args);
}

// Prints straight to standard output with a line end added, outside the load notes.
void wrl_remark(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
}

// Writes to standard error. Text longer than the buffer is cut by vsnprintf.
void wrl_trace(int level, const char *format, ...)
{
    if (level > kTraceThreshold)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    fprintf(stderr, "Debug (%d): %s\n", level, text);
}

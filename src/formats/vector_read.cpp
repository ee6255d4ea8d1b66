// Reading vector files: lists of 2D points, each a count and then that
// many x y pairs, read as open lines in the x-z plane.
#include "formats/formats.h"
#include "formats/number_words.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const char *vorl_import_vector_info = "internal, by Talbrook";

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Passes over blanks, line ends and comment lines. A comment that runs to
// the end of the file, with or without a line end, ends the file.
const char *skip_to_record(const char *at)
{
    for (;;) {
        while (is_blank(*at))
            at++;
        if (*at != '#')
            return at;
        at += strcspn(at, "\n\r");
    }
}

// Refuses the file with the message, and says where: the line and the
// word found where the record needed a number.
VorlObject *refuse(VorlObject *object, const char *message, const char *text, const char *at)
{
    at += strspn(at, " \t\r\n\f\v");
    const long long line = 1 + std::count(text, at, '\n');
    load_note_counted(true, message, message, 0);
    load_note("vector file: line %lld: %s\n", line,
              *at ? word_quoted(at).c_str() : "the end of the file");
    object_free(object);
    return nullptr;
}

} // namespace

VorlObject *vorl_import_vector(char *path)
{
    std::vector<unsigned char> bytes;
    if (!path || !read_whole_file(path, &bytes)) {
        load_note("can't open file for reading\n");
        return nullptr;
    }
    if (begins_utf16(bytes.data(), bytes.size())) {
        load_note("%s\n", kUtf16TextRefused);
        return nullptr;
    }
    // A zero byte inside the file ends its text, as it would a C reader's;
    // what follows it is told as left out.
    const size_t text_bytes = std::find(bytes.begin(), bytes.end(), 0) - bytes.begin();
    bytes.push_back('\0');
    const char *text = (const char *)bytes.data();
    const char *at = text + byte_order_mark_length(bytes.data(), text_bytes);
    VorlObject *object = vorl_new_object();
    ObjectEnds ends(object);
    VertexAtPoint shared(object);
    while (*(at = skip_to_record(at))) {
        long long count;
        const char *record = at;
        if (number_word_whole(at, &count, &at) != NumberScan::Read || count < 0 ||
            count > kMaxSurfaceCorners)
            return refuse(object, "file error num vect", text, record);
        // A list of no points holds nothing to keep: it makes no surface,
        // which would have no corner.
        if (count == 0)
            continue;
        Surface *surface = new_surface();
        listitem *tail = nullptr;
        for (long long i = 0; i < count; i++) {
            float xy[2];
            if (number_word_float(at, &xy[0], &at) != NumberScan::Read ||
                number_word_float(at, &xy[1], &at) != NumberScan::Read) {
                surface_free(surface);
                return refuse(object, "file error reading float pair", text, at);
            }
            tail = surface_add_vertex_fast(surface, shared.reuse(object, {xy[0], 0, xy[1]}), 0, 0,
                                           tail);
        }
        surface_set_type(surface, SURFACE_LINE);
        ends.add_surface(surface);
    }
    // An empty file, or one of comments and empty lists only, holds no
    // point: nothing to load.
    if (object->numvert == 0) {
        load_note("vector file: no point in it\n");
        object_free(object);
        return nullptr;
    }
    if (text_bytes + 1 < bytes.size())
        load_note("vector file: a zero byte at offset %zu ends its text: the %zu bytes after it "
                  "left out\n",
                  text_bytes, bytes.size() - 2 - text_bytes);
    return object;
}

// Reading vector files: lists of 2D points, each a count and then that
// many x y pairs, read as open lines in the x-z plane.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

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

VorlObject *refuse(VorlObject *object, const char *message)
{
    load_note("%s\n", message);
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
    bytes.push_back('\0');
    // A zero byte inside the file ends its text, as it would a C reader's.
    const char *at = (const char *)bytes.data();
    VorlObject *object = vorl_new_object();
    ObjectEnds ends(object);
    VertexAtPoint shared(object);
    while (*(at = skip_to_record(at))) {
        long long count;
        if (number_scan_whole(at, &count, &at) != NumberScan::Read || count < 0 ||
            count > kMaxSurfaceCorners)
            return refuse(object, "file error num vect");
        Surface *surface = new_surface();
        listitem *tail = nullptr;
        for (long long i = 0; i < count; i++) {
            float xy[2];
            if (number_scan_float(at, &xy[0], &at) != NumberScan::Read ||
                number_scan_float(at, &xy[1], &at) != NumberScan::Read) {
                surface_free(surface);
                return refuse(object, "file error reading float pair");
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
        object_free(object);
        return nullptr;
    }
    return object;
}

// native_read_keywords.cpp: the lines of an object block in a native model file, each by its keyword.
#include "model/native_reader.h"

#include "model/alloc.h"
#include "model/entity.h"
#include "model/file_frames.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/joint.h"
#include "model/list.h"
#include "model/load_notes.h"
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

using namespace native_read_detail;

namespace {

ObjectEnds &ends_of(Reader &r, VorlObject *object)
{
    if (!r.ends || r.ends->object() != object)
        r.ends.emplace(object);
    return *r.ends;
}


// The palette entry of a material line: one equal to it in values and in
// name, else a new one. A material that differs from another only by its
// name (or by the rounding of its values in a file) is an entry of its own:
// merging the two would lose one of the user's names.
int palette_entry_of(material_template_t *values, const char *name)
{
    int index = vorl_palette_find_material(values);
    if (index >= 0 && material_compare_name(vorl_palette_get_material(index), values, name))
        return index;
    index = vorl_palette_find_material_by_name(name);
    if (index >= 0 && material_compare_name(vorl_palette_get_material(index), values, name))
        return index;
    return vorl_palette_get_new_material_index2(values, name);
}

bool read_material(Reader &r, VorlObject *&)
{
    // Word positions, counting the keyword as 0: name 1, "rgb" 2, diffuse
    // 3-5, "amb" 6, ambient 7-9, "emis" 10, emissive 11-13, "spec" 14,
    // specular 15-17, "shi" 18, shininess 19, "trans" 20, transparency 21.
    material_template_t t;
    if (!real_words(r, 3, 3, t.diffuse) || !real_words(r, 7, 3, t.ambient) ||
        !real_words(r, 11, 3, t.emissive) || !real_words(r, 15, 3, t.specular) ||
        !real_word(r, r.words[19], &t.shininess) || !real_word(r, r.words[21], &t.transparency))
        return false;
    int index = palette_entry_of(&t, r.words[1]);
    // Surfaces hold 16-bit indexes: a later entry would name another
    // material once stored.
    if (!surface_material_fits(r, index))
        return false;
    r.materials.push_back(index);
    debugf("line %d new material (number %d in file, global id is %d)\n", r.line_number,
           (int)r.materials.size() - 1, index);
    return true;
}

bool ignore_line(Reader &, VorlObject *&)
{
    return true;
}

bool print_light(Reader &, VorlObject *&)
{
    printf("Light\n");
    return true;
}

bool start_object(Reader &r, VorlObject *&object)
{
    // Only the last OBJECT line before kids counts; the object of an
    // earlier one would otherwise stay alive with no owner.
    if (object) {
        r.losses.objects.add(1, r.line_number);
        r.losses.surfaces.add(list_count(object->surfacelist), r.line_number);
        object_delete_nocleanup(object);
    }
    // The new object may get the old one's address.
    r.subdivision_line = 0;
    r.positions = VertexPositions();
    r.ends.reset();
    int type = string_to_objecttype(r.count > 1 ? r.words[1] : "");
    // A word of no known type (a missing one among them) makes an ordinary
    // object: a group or a light read so would not be what was saved.
    if (type == OBJECT_NORMAL && (r.count < 2 || !is_word(r.words[1], "poly"))) {
        printf("line %d: unknown object type '%s' - read as a polygon object\n", r.line_number,
               r.count > 1 ? r.words[1] : "");
        lose_words(r, 1);
    }
    object = nullptr;
    if (type == OBJECT_JOINT)
        object = vorl_new_joint();
    // new_object makes an ordinary object for a code without a class of its
    // own (and for a joint when that class is missing).
    if (!object)
        object = new_object(type);
    if (object)
        r.object_lines[object] = r.line_number;
    return true;
}

// The data line's text: the given number of characters after the line,
// carriage returns read as line feeds (a CR LF pair as one).
bool read_data(Reader &r, VorlObject *&object)
{
    long long length = 0;
    if (!whole_word(r.words[1], &length))
        lose_words(r, 1);
    if (length < 1)
        return true;
    // The count comes from the file: the text can be no longer than the
    // bytes left, which bounds what is allocated for it. A count beyond
    // them takes the rest of the file as the text.
    long long left = bytes_left(r);
    if (length > left) {
        lose_words(r, 1);
        length = left;
    }
    std::string text;
    text.reserve(length > 0 ? (size_t)length : 0);
    // A carriage return, alone or before a line feed, is one line feed of
    // the count.
    for (;;) {
        const size_t start = text.size();
        if ((long long)start >= length || r.text.take(text, (size_t)length - start) == 0)
            break;
        size_t kept = start;
        for (size_t i = start; i < text.size(); i++) {
            char c = text[i];
            if (c == '\r') {
                c = '\n';
                if (i + 1 == text.size())
                    skip_line_feed(r); // its line feed may come next
                else if (text[i + 1] == '\n')
                    i++;
            }
            text[kept++] = c;
        }
        text.resize(kept);
    }
    debugf("STRING %d, string \"%s\" \n", (int)text.size(), text.c_str());
    if (!text.empty())
        vorl_object_set_data(object, text.c_str());
    // Blanks up to the line end that closes the text, and that line end.
    for (;;) {
        int c = r.text.get();
        if (c == ' ' || c == '\t')
            continue;
        if (c == '\r')
            skip_line_feed(r);
        else if (c != '\n' && c != EOF)
            r.text.unget();
        break;
    }
    r.line_number++;
    return true;
}

bool set_name(Reader &r, VorlObject *&object)
{
    object_set_name(object, r.words[1]);
    return true;
}

bool set_crease(Reader &r, VorlObject *&object)
{
    float crease;
    if (!real_word(r, r.words[1], &crease))
        return false;
    vorl_object_set_crease_angle(object, crease);
    return true;
}

bool set_showname(Reader &r, VorlObject *&object)
{
    vorl_entity_set_value_from_string(object, "showname", r.words[1]);
    return true;
}

bool set_subdivision(Reader &r, VorlObject *&object)
{
    long long level = 0;
    if (!whole_word(r.words[1], &level)) {
        printf("subdiv: '%s' at line %d is not a number - line ignored\n", r.words[1],
               r.line_number);
        skip_line(r);
        return true;
    }
    r.subdivision_level = level;
    r.subdivision_line = r.line_number;
    return true;
}

} // namespace

void native_read_detail::set_file_subdivision(Reader &r, VorlObject *object)
{
    if (!object || !r.subdivision_line)
        return;
    const int kept = subdivision_level_from_file(object, r.subdivision_level);
    if (kept != r.subdivision_level && !(object->klass && object->klass->is_class("light")))
        load_default_note("subdiv: level %lld at line %d cannot be held, level %d used\n",
                          r.subdivision_level, r.subdivision_line, kept);
    r.subdivision_line = 0;
}

namespace
{

bool set_texture(Reader &r, VorlObject *&object)
{
    search_and_set_texture(object, r.path, r.words[1]);
    return true;
}

bool set_texture_repeat(Reader &r, VorlObject *&object)
{
    float repeat[2];
    if (!real_words(r, 1, 2, repeat))
        return false;
    object_set_texture_repeat(object, repeat[0], repeat[1]);
    return true;
}

bool set_texture_offset(Reader &r, VorlObject *&object)
{
    float offset[2];
    if (!real_words(r, 1, 2, offset))
        return false;
    object_set_texture_offset(object, offset[0], offset[1]);
    return true;
}

bool set_rotation(Reader &r, VorlObject *&object)
{
    // A partial matrix would skew everything below the object.
    if (r.count < 10) {
        printf("rot: expected 9 numbers at line %d (got %d) - line ignored\n", r.line_number,
               r.count - 1);
        skip_line(r);
        return true;
    }
    float rotation[9];
    for (int i = 0; i < 9; i++) {
        const char *end = nullptr;
        NumberScan scan = number_scan_float(r.words[1 + i], &rotation[i], &end);
        if (scan == NumberScan::NotFinite)
            return refuse_number(r, r.words[1 + i]);
        if (scan == NumberScan::None || *end) {
            printf("rot: '%s' at line %d is not a number - line ignored\n", r.words[1 + i],
                   r.line_number);
            skip_line(r);
            return true;
        }
    }
    if (r.count > 10 || r.result < 0)
        lose_words(r, r.count > 10 ? r.count - 10 : 1);
    // Anything else would grow coordinates (and those of every object
    // below) until the saved file no longer reads back.
    if (!matrix_is_orthonormal(rotation, kRotationTolerance))
        return fail_at(r, r.line_number, "rot is not a rotation (%s)", kNotARotation);
    matrix_copy(rotation, object->rot);
    return true;
}

bool set_location(Reader &r, VorlObject *&object)
{
    // A number that cannot be read leaves its component as it was.
    float *component[3] = {&object->loc.x, &object->loc.y, &object->loc.z};
    float xyz[3] = {*component[0], *component[1], *component[2]};
    for (int i = 0; i < 3 && 1 + i < r.count; i++) {
        float value;
        NumberScan scan = number_scan_float(r.words[1 + i], &value);
        if (scan == NumberScan::Read)
            xyz[i] = value;
    }
    float read[3] = {0, 0, 0};
    if (!line_reals(r, 1, 3, read))
        return false;
    for (int i = 0; i < 3; i++)
        *component[i] = xyz[i];
    return true;
}

bool set_url(Reader &r, VorlObject *&object)
{
    object_set_url(object, r.words[1]);
    return true;
}

bool read_vertices(Reader &r, VorlObject *&object)
{
    const int count = count_at(r, 1);
    const int count_line = r.line_number;
    // Each vertex takes a line: a count beyond the bytes left is a fault of
    // the file, found before anything is read for it.
    if (count > bytes_left(r))
        return fail_at(r, count_line, "numvert %d is more than the rest of the file holds",
                       count);
    ObjectEnds &ends = ends_of(r, object);
    // The numvert line was read by read_words: no line waits to be read
    // again.
    for (int i = 0; i < count; i++) {
        if (!read_line(r))
            return fail_at(r, count_line, "numvert %d, but the file ends after %d vertex lines",
                           count, i);
        float xyz[3] = {0, 0, 0};
        if (plain_reals(r.line, xyz, 3)) {
            Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
            if (vertex && !ends.add_vertex(vertex))
                vertex_free(vertex);
            continue;
        }
        split_words(r);
        // A keyword line where a vertex is due: the count promised more
        // vertices than the file holds, and the line is the block's.
        if (r.count > 0 && starts_block_line(r.words[0])) {
            printf("numvert %d at line %d, but only %d vertex lines follow\n", count, count_line,
                   i);
            r.losses.missing_vertices.add(count - i, r.line_number);
            r.again = true;
            return true;
        }
        if (!line_reals(r, 0, 3, xyz))
            return false;
        Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
        if (vertex && !ends.add_vertex(vertex))
            vertex_free(vertex);
    }
    return true;
}

bool read_surfaces(Reader &r, VorlObject *&object)
{
    int count = count_at(r, 1);
    // Corners name vertices by position: an array keeps that lookup
    // constant.
    const std::deque<Vertex *> &vertices = r.positions.of(object);
    ObjectEnds &ends = ends_of(r, object);
    for (int i = 0; i < count; i++) {
        SurfaceEnd end;
        Surface *surface = read_surface(r, vertices, &end);
        if (!surface) {
            printf("error whilst reading surface at line: %d\n", r.line_number);
            return fail_at(r, r.line_number, "the file ends inside a surface");
        }
        // A kids or OBJECT line cut the surface short: it and the surfaces
        // after it are left out, and the line is the object level's.
        if (end == SurfaceEnd::Interrupted) {
            surface_free(surface);
            r.losses.surfaces.add(count - i, r.line_number);
            break;
        }
        if (!ends.add_surface(surface))
            surface_free(surface);
    }
    return true;
}

bool add_sphere(Reader &r, VorlObject *&object)
{
    float radius;
    if (!real_word(r, r.words[1], &radius))
        return false;
    object_add_sphere_view(ends_of(r, object), radius);
    return true;
}

bool add_cube(Reader &r, VorlObject *&object)
{
    float size[3];
    if (!real_words(r, 1, 3, size))
        return false;
    object_add_cube_view(ends_of(r, object), size[0], size[1], size[2]);
    return true;
}

bool add_ellipse(Reader &r, VorlObject *&object)
{
    float radius[2];
    if (!real_words(r, 1, 2, radius))
        return false;
    object_add_disk_view(ends_of(r, object), 0, radius[0], radius[1], prefs.disk_segments);
    return true;
}

bool add_cylinder(Reader &r, VorlObject *&object)
{
    float radius;
    if (!real_word(r, r.words[1], &radius))
        return false;
    const bool top = flag_word(r, r.words[2]) == 1;
    const bool bottom = flag_word(r, r.words[3]) == 1;
    object_add_cylinder_view(object, 2, radius, 1.0f, top, bottom);
    return true;
}

bool scale_object(Reader &r, VorlObject *&object)
{
    float factors[3];
    if (!real_words(r, 1, 3, factors))
        return false;
    object_scale(object, factors[0], factors[1], factors[2]);
    return true;
}

bool set_material(Reader &r, VorlObject *&object)
{
    int index;
    if (file_material(r, false, &index))
        object_set_col_index(object, r.materials[index]);
    return true;
}


// The kids line ends an object block and is read by read_block itself.
const Keyword kKeywords[] = {
    {"MATERIAL", 22, false, "expected 21 params after \"MATERIAL\" - line %d\n", read_material},
    {"MAT", 2, false, "expected quoted name for MAT at line %d (got %d tokens)\n", ignore_line},
    {"LIGHT", 0, false, nullptr, print_light},
    {"OBJECT", 0, false, nullptr, start_object},
    {"data", 2, true, "expected 'data <number>' at line %d\n", read_data},
    {"name", 2, true, "expected quoted name at line %d (got %d tokens)\n", set_name},
    {"crease", 2, true, "crease: expected float at line %d (got %d tokens)\n", set_crease},
    {"showname", 2, true, "showname: expected int at line %d (got %d tokens)\n", set_showname},
    {"subdiv", 2, true, "subdiv: expected int at line %d (got %d tokens)\n", set_subdivision},
    {"texture", 2, true, "expected quoted texture name at line %d\n", set_texture},
    {"texrep", 3, true, "expected 'texrep <float> <float>' at line %d\n", set_texture_repeat},
    {"texoff", 3, true, "expected 'texoff <float> <float>' at line %d\n", set_texture_offset},
    {"rot", 0, true, nullptr, set_rotation},
    {"loc", 0, true, nullptr, set_location},
    {"url", 2, true, "expected one arg to url at line %d (got %d)\n", set_url},
    {"numvert", 0, true, nullptr, read_vertices},
    {"numsurf", 0, true, nullptr, read_surfaces},
    {"sphere", 2, true, "expected 'sphere <float>' at line %d\n", add_sphere},
    {"cube", 4, true, "expected 'cube <float> <float> <float>' at line %d\n", add_cube},
    {"ellipse", 3, true, "expected 'ellipse <float> <float>' at line %d\n", add_ellipse},
    {"cylinder", 4, true,
     "expected 'cylinder <float radius> <bool top(1 = true, 0 = false)> <bool bottom>' at line "
     "%d\n",
     add_cylinder},
    {"scale", 4, true, "expected 'scale <float> <float> <float>' at line %d\n", scale_object},
    {"mat", 0, true, nullptr, set_material},
};

} // namespace

const Keyword *native_read_detail::find_keyword(const char *word)
{
    for (const Keyword &keyword : kKeywords)
        if (!strcmp(keyword.word, word))
            return &keyword;
    return nullptr;
}

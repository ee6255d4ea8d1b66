// Reading RenderWare scripts: the vertices and the triangles and quads of
// their clumps, one line at a time.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

const char *vorl_import_rwx_info = "internal 1.0, by Talbrook";

namespace {

// A clump being read: its object, the ends of its lists and its vertices in
// the order of its "Vertex" lines, which the indices count from 1.
struct Clump {
    explicit Clump(VorlObject *object) : object(object), ends(object) {}
    VorlObject *object;
    ObjectEnds ends;
    std::vector<Vertex *> vertices;
};

// The first word of a line and where the rest starts.
const char *first_word(const char *line, size_t *length)
{
    while (*line == ' ' || *line == '\t')
        line++;
    *length = strcspn(line, " \t");
    return line;
}

bool word_is(const char *word, size_t length, const char *name)
{
    return length == strlen(name) && memcmp(word, name, length) == 0;
}

// A polygon over the corners the indices name; an index naming no vertex
// of the clump is left out.
void add_polygon(Clump &clump, const char *rest, int count)
{
    Surface *surface = new_surface();
    for (int k = 0; k < count; k++) {
        long long index;
        if (number_scan_whole(rest, &index, &rest) != NumberScan::Read)
            break;
        if (index >= 1 && (unsigned long long)index <= clump.vertices.size())
            surface_add_vertex(surface, clump.vertices[(size_t)index - 1], 0, 0);
    }
    clump.ends.add_surface(surface);
}

} // namespace

VorlObject *vorl_import_rwx(char *path)
{
    FILE *file = path ? fopen(path, "r") : nullptr;
    if (!file) {
        load_note("can't open file for reading\n");
        return nullptr;
    }
    VorlObject *group = vorl_new_group();
    listitem *group_tail = nullptr;
    // Clumps begun and not yet ended, the innermost last.
    std::vector<std::unique_ptr<Clump>> open;
    bool good = true;
    int line_number = 0;
    {
        FileText text(file);
        while (char *line = text.line()) {
            line_number++;
            if (line[0] == '#')
                continue;
            size_t length;
            const char *word = first_word(line, &length);
            const char *rest = word + length;
            Clump *clump = open.empty() ? nullptr : open.back().get();
            if (word_is(word, length, "ClumpBegin")) {
                open.emplace_back(new Clump(vorl_new_object()));
            } else if (word_is(word, length, "ClumpEnd") && clump) {
                if (listitem *link = object_add_child_fast(group, clump->object, group_tail))
                    group_tail = link;
                open.pop_back();
            } else if (word_is(word, length, "Vertex") && clump) {
                float xyz[3];
                NumberScan failure;
                if (number_scan_floats(rest, xyz, 3, &failure) < 3) {
                    load_note("RWX import: a vertex of %s at line %d\n",
                              number_scan_reason(failure), line_number);
                    good = false;
                    break;
                }
                Vertex *vertex = new_vertex_set(xyz[0], xyz[1], xyz[2]);
                clump->ends.add_vertex(vertex);
                clump->vertices.push_back(vertex);
            } else if (word_is(word, length, "Triangle") && clump) {
                add_polygon(*clump, rest, 3);
            } else if (word_is(word, length, "Quad") && clump) {
                add_polygon(*clump, rest, 4);
            }
        }
    }
    fclose(file);
    // A clump without its end is not part of the result.
    for (auto &clump : open)
        object_free(clump->object);
    // Text that is no script (prose, an empty file, a directory) builds no
    // clump with a vertex: it is refused rather than loaded as nothing.
    bool holds_vertex = false;
    for (listitem *link = group->childrenlist; link; link = link->next)
        holds_vertex = holds_vertex || ((VorlObject *)link->data)->numvert > 0;
    if (!good || !holds_vertex) {
        object_free(group);
        return nullptr;
    }
    object_calc_normals_force(group);
    return group;
}

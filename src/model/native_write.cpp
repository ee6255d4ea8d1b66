// native_write.cpp: writing the native model file (version 11).
#include "model/model.h"


#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int kFileVersion = 11;
// Surface material indexes are 16-bit.
const int kMaterialIndexCount = 65536;
// Frames closer than this to the identity or the origin are written as
// none: rounding in the frame arithmetic must not add rot and loc lines.
const float kFrameTolerance = 1e-6f;

// Which part of the file a failed write belonged to: each has its dialog.
enum class WriteStep { Header, Palette, Objects };

// Writes into the stream until the first failed call; every later call is
// skipped, and the step that failed is kept for the dialog.
class NativeWriter {
public:
    explicit NativeWriter(FILE *file) : file_(file) {}

    bool ok() const { return ok_; }
    WriteStep failed_step() const { return failed_step_; }
    void set_step(WriteStep step) { step_ = step; }

    void line(const char *format, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!ok_)
            return;
        va_list args;
        va_start(args, format);
        // A call that reports nothing written counts as a failure.
        int written = vfprintf(file_, format, args);
        va_end(args);
        if (written <= 0)
            fail();
    }
    void text(const char *text)
    {
        if (ok_ && fputs(text, file_) == EOF)
            fail();
    }
    void quoted(const char *text)
    {
        if (ok_ && !output_string(file_, text))
            fail();
    }

private:
    void fail()
    {
        ok_ = false;
        failed_step_ = step_;
    }

    FILE *file_;
    bool ok_ = true;
    WriteStep step_ = WriteStep::Header;
    WriteStep failed_step_ = WriteStep::Header;
};

const char *text_or_empty(const char *text)
{
    return text ? text : "";
}

// The reader turns CR and CRLF into one line feed each and counts them so:
// the data text is written that way, so its length and text read back as one.
std::string with_line_feeds(const char *text)
{
    std::string result;
    for (const char *c = text; *c; c++) {
        if (*c == '\r') {
            result += '\n';
            if (c[1] == '\n')
                c++;
        } else {
            result += *c;
        }
    }
    return result;
}

bool has_text(const char *text)
{
    return text && *text;
}

// The palette indexes in use, ascending.
std::vector<int> used_materials(VorlObject *root)
{
    std::vector<bool> used(kMaterialIndexCount, false);
    for (VorlObject *object : object_tree_preorder(root))
        for (listitem *link = object->surfacelist; link; link = link->next)
            used[((Surface *)link->data)->material] = true;
    std::vector<int> indexes;
    for (int index = 0; index < kMaterialIndexCount; index++)
        if (used[index])
            indexes.push_back(index);
    return indexes;
}

void write_material(NativeWriter &out, int index)
{
    material_template_t values;
    vorl_material_template_init(&values);
    const char *name = "";
    // A surface may name an entry beyond the palette: the line is still
    // written (with the defaults), so that the file's indexes stay in step.
    if (VorlMaterial *material = vorl_palette_get_material(index)) {
        vorl_material_get_template(material, &values);
        name = material->get_name();
    }
    out.text("MATERIAL ");
    out.quoted(name);
    out.line(" rgb %g %g %g  amb %g %g %g  emis %g %g %g  spec %g %g %g  shi %g  trans %g\n",
             values.diffuse[0], values.diffuse[1], values.diffuse[2], values.ambient[0],
             values.ambient[1], values.ambient[2], values.emissive[0], values.emissive[1],
             values.emissive[2], values.specular[0], values.specular[1], values.specular[2],
             values.shininess, values.transparency);
}

// "keyword "text"" on one line.
void write_quoted_line(NativeWriter &out, const char *keyword, const char *text)
{
    out.text(keyword);
    out.text(" ");
    out.quoted(text);
    out.text("\n");
}

bool is_identity(const float *R)
{
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        if (std::fabs(R[i] - identity[i]) > kFrameTolerance)
            return false;
    return true;
}

bool is_origin(const point3_t &t)
{
    return std::fabs(t.x) <= kFrameTolerance && std::fabs(t.y) <= kFrameTolerance &&
           std::fabs(t.z) <= kFrameTolerance;
}

void write_texture(NativeWriter &out, VorlObject *object)
{
    if (object->has_texture) {
        // An image that is gone from the registry has no name to write.
        const char *name = texture_id_to_name(object->texture_index);
        if (name) {
            const char *saved = search_texture_save(current_file_path(), name);
            write_quoted_line(out, "texture", saved);
            debugf("OUTNAME %s\n", text_or_empty(saved));
        }
    }
    if (object->texture_repeat_x != 1.0f || object->texture_repeat_y != 1.0f)
        out.line("texrep %g %g\n", object->texture_repeat_x, object->texture_repeat_y);
    if (object->texture_offset_x != 0.0f || object->texture_offset_y != 0.0f)
        out.line("texoff %g %g\n", object->texture_offset_x, object->texture_offset_y);
    debugf("TEXTURE OFFSET save %f %f\n", object->texture_offset_x, object->texture_offset_y);
}

// A corner can be written only when its vertex is one of the object's own:
// the index word is scratch space that other code reuses, so the number
// read from it must lead back to the same vertex in the object's list.
bool corner_is_writable(svertex_t *corner, VorlObject *object,
                        const std::vector<Vertex *> &vertices)
{
    Vertex *vertex = corner->vertex;
    if (!vertex || vertex->owner != object)
        return false;
    intptr_t index = vertex->index;
    return index >= 0 && (size_t)index < vertices.size() && vertices[index] == vertex;
}

void write_surface(NativeWriter &out, Surface *surface, VorlObject *object,
                   const std::vector<Vertex *> &vertices, const std::vector<int> &file_material)
{
    int writable = 0;
    for (listitem *link = surface->corners; link; link = link->next) {
        svertex_t *corner = (svertex_t *)link->data;
        if (corner_is_writable(corner, object, vertices)) {
            writable++;
            continue;
        }
        printf("save_vorl_object: bad surface vertex index of vertex %lx in object %lx, Surface "
               "%lx (numvert %d)\n",
               address_of(corner->vertex), address_of(object), address_of(surface),
               (int)surface->corner_count);
    }
    out.line("SURF 0x%X\n", vorl_surface_get_flags(surface));
    out.line("mat %d\n", file_material[surface->material]);
    out.line("refs %d\n", writable);
    for (listitem *link = surface->corners; link && out.ok(); link = link->next) {
        svertex_t *corner = (svertex_t *)link->data;
        if (corner_is_writable(corner, object, vertices))
            out.line("%d %g %g\n", (int)corner->vertex->index, corner->u, corner->v);
    }
}

// Writes the object's block up to its kids line. parent_R and parent_t are
// the parent's frame as the file gives it: the object's placement is
// written relative to it. The root is written with no placement, so its
// own frame in the file is the identity.
void write_object(NativeWriter &out, VorlObject *object, const float *parent_R,
                  const point3_t &parent_t, bool is_root, const std::vector<int> &file_material)
{
    out.line("OBJECT %s\n", objecttype_to_string(object->type));
    if (has_text(object->name))
        write_quoted_line(out, "name", object->name);
    if (!is_root) {
        float R[9];
        point3_t t;
        frame_multinv(R, &t, parent_R, &parent_t, object->rot, &object->loc);
        if (!is_origin(t))
            out.line("loc %g %g %g\n", t.x, t.y, t.z);
        if (!is_identity(R))
            out.line("rot %g %g %g  %g %g %g  %g %g %g\n", R[0], R[1], R[2], R[3], R[4], R[5],
                     R[6], R[7], R[8]);
    }
    if (has_text(object->url))
        write_quoted_line(out, "url", object->url);
    if (has_text(object->data)) {
        std::string data = with_line_feeds(object->data);
        out.line("data %ld\n", (long)data.size());
        out.text(data.c_str());
        out.text("\n");
    }
    write_texture(out, object);
    if (object->type == OBJECT_NORMAL)
        out.line("crease %f\n", object->crease);
    if (object->showname)
        out.line("showname %d\n", object->showname);
    if (object->type == OBJECT_NORMAL && object->subdivision_level > 0)
        out.line("subdiv %d\n", (int)object->subdivision_level);

    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float *own_R = is_root ? identity : object->rot;
    const point3_t own_t = is_root ? point3_t{0, 0, 0} : object->loc;
    std::vector<Vertex *> vertices;
    for (listitem *link = object->vertexlist; link; link = link->next)
        vertices.push_back((Vertex *)link->data);
    if (!vertices.empty()) {
        vertexlist_set_index(object->vertexlist);
        out.line("numvert %d\n", (int)vertices.size());
        for (size_t i = 0; i < vertices.size() && out.ok(); i++) {
            point3_t p;
            point_transform_global_to_local(&p, own_R, &own_t, &vertices[i]->position);
            out.line("%g %g %g\n", p.x, p.y, p.z);
        }
    }
    int surface_count = list_count(object->surfacelist);
    if (surface_count > 0) {
        out.line("numsurf %d\n", surface_count);
        for (listitem *link = object->surfacelist; link && out.ok(); link = link->next)
            write_surface(out, (Surface *)link->data, object, vertices, file_material);
    }
    out.line("kids %d\n", list_count(object->childrenlist));
}

// Writes the blocks of root and its descendants, each followed by its
// children's (depth first, children in order). The objects still to write
// are kept on a stack of their own rather than the call stack: a tree of
// any depth is written, the emergency save's included.
void write_tree(NativeWriter &out, VorlObject *root, const std::vector<int> &file_material)
{
    struct Pending {
        VorlObject *object;
        VorlObject *parent; // NULL for the root
    };
    std::vector<Pending> pending{{root, nullptr}};
    std::vector<VorlObject *> children;
    while (!pending.empty() && out.ok()) {
        Pending next = pending.back();
        pending.pop_back();
        // The root is written with no placement: its children are placed
        // relative to the identity.
        static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        const bool in_root_frame = !next.parent || next.parent == root;
        write_object(out, next.object, in_root_frame ? identity : next.parent->rot,
                     in_root_frame ? point3_t{0, 0, 0} : next.parent->loc, !next.parent,
                     file_material);
        children.clear();
        for (listitem *link = next.object->childrenlist; link; link = link->next)
            children.push_back((VorlObject *)link->data);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({*child, next.object});
    }
}

// The whole file. Results: true when every write succeeded; else false with
// the failed step in *failed_step.
bool write_file(FILE *file, VorlObject *root, WriteStep *failed_step)
{
    CNumericLocale c_numbers;
    NativeWriter out(file);

    out.set_step(WriteStep::Header);
    out.line("Vorl%x\n", kFileVersion);

    out.set_step(WriteStep::Palette);
    std::vector<int> file_material(kMaterialIndexCount, 0);
    std::vector<int> materials = used_materials(root);
    for (size_t i = 0; i < materials.size(); i++) {
        file_material[materials[i]] = (int)i;
        write_material(out, materials[i]);
    }

    out.set_step(WriteStep::Objects);
    write_tree(out, root, file_material);

    if (!out.ok() && failed_step)
        *failed_step = out.failed_step();
    return out.ok();
}

} // namespace

int output_string(FILE *file, const char *text)
{
    if (putc('"', file) == EOF)
        return 0;
    for (const char *c = text_or_empty(text); *c; c++) {
        // A line end would split the record: it is written as a blank.
        char ch = (*c == '\n' || *c == '\r') ? ' ' : *c;
        if ((ch == '\\' || ch == '"') && putc('\\', file) == EOF)
            return 0;
        if (putc(ch, file) == EOF)
            return 0;
    }
    return putc('"', file) == EOF ? 0 : 1;
}

const char *objecttype_to_string(int type)
{
    switch (type) {
    case OBJECT_WORLD:
        return "world";
    case OBJECT_NORMAL:
        return "poly";
    case OBJECT_GROUP:
    case 231:
        return "group";
    case OBJECT_LIGHT:
        return "light";
    case 3:
        return "cube";
    case 4:
        return "sphere";
    case OBJECT_JOINT:
        return "joint";
    default:
        // Readers take any word they do not know for an ordinary object.
        return "poly";
    }
}

void vorl_collect_materials(VorlObject *object, listitem **materials)
{
    std::vector<intptr_t> values;
    for (listitem *link = *materials; link; link = link->next)
        values.push_back((intptr_t)link->data);
    std::vector<bool> listed(kMaterialIndexCount, false);
    for (intptr_t value : values)
        if (value >= 0 && value < kMaterialIndexCount)
            listed[value] = true;
    for (int index : used_materials(object))
        if (!listed[index]) {
            list_add_item(materials, (void *)(intptr_t)index);
            values.push_back(index);
        }
    // Sorting the items in place keeps the caller's links.
    std::sort(values.begin(), values.end());
    size_t i = 0;
    for (listitem *link = *materials; link; link = link->next)
        link->data = (void *)values[i++];
}

int write_vorl_stream(FILE *file, VorlObject *root)
{
    if (!file || !root)
        return 0;
    return write_file(file, root, nullptr) ? 1 : 0;
}

int write_vorl_object(const char *path, VorlObject *root)
{
    if (!path || !root)
        return 0;
    WriteStep failed_step = WriteStep::Objects;
    SaveResult result = save_file_safely(
        path, [&](FILE *file) { return write_file(file, root, &failed_step); });
    switch (result) {
    case SaveResult::CantOpen:
        message_dialog("can't open file '%s' for writing", path);
        return 0;
    case SaveResult::CantWrite:
        // A failure the stream reports only at the flush or the close
        // counts as one of the object blocks, the bulk of the file.
        if (failed_step == WriteStep::Header)
            message_dialog("An error occured when first writing the .vorl file \"%s\"", path);
        else if (failed_step == WriteStep::Palette)
            message_dialog("An error occured when writing the palette to the .vorl file \"%s\"",
                           path);
        else
            message_dialog("An error occured when writing the .vorl file \"%s\"", path);
        return 0;
    case SaveResult::Saved:
        break;
    }
    display_message("written file %s", path);
    return 1;
}

int write_vorl(const char *path)
{
    // Texture names are written relative to the new file, so it is current
    // while it is written; a failed save leaves the previous one current.
    std::string previous = current_file_path();
    set_current_file(path);
    if (write_vorl_object(path, world))
        return 1;
    set_current_file(previous.c_str());
    return 0;
}

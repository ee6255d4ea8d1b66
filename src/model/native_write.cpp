// native_write.cpp: writing the native model file (version 11).
#include "model/alloc.h"
#include "model/file_frames.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/finite_numbers.h"
#include "model/formatted_text.h"
#include "model/hierarchy.h"
#include "model/material.h"
#include "model/matrix.h"
#include "model/native_file.h"
#include "model/object_class.h"
#include "model/polygon_like.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kFileVersion = 11;
// Surface material indexes are 16-bit.
const int kMaterialIndexCount = 65536;
// Frames closer than this to the identity or the origin are written as
// none: rounding in the frame arithmetic must not add rot and loc lines.
const float kFrameTolerance = 1e-6f;
// The text is sent to the file in blocks of about this size.
const size_t kSendSize = 1 << 20;

// Which part of the file a failed write belonged to: each has its dialog.
enum class WriteStep { Header, Palette, Objects };
const int kStepCount = 3;

// Writes text (NULL as empty) in double quotes through put (a function of
// one char answering false when it failed), with a backslash before every
// backslash and double quote and a line end as a blank. Results: false
// when a put failed.
template <typename Put> bool put_quoted(const char *text, Put put)
{
    if (!put('"'))
        return false;
    for (const char *c = text ? text : ""; *c; c++) {
        // A line end would split the record: it is written as a blank.
        char ch = (*c == '\n' || *c == '\r') ? ' ' : *c;
        if ((ch == '\\' || ch == '"') && !put('\\'))
            return false;
        if (!put(ch))
            return false;
    }
    return put('"');
}

// The size of the blocks a stream of stdio would send to the descriptor:
// the file's preferred block, at most BUFSIZ.
size_t stream_block_size(int fd)
{
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) == 0 && info.st_blksize > 0 && info.st_blksize < BUFSIZ)
        return (size_t)info.st_blksize;
    return BUFSIZ;
}

// The file's text, formatted into a buffer that goes to the stream's
// descriptor in large blocks. After the first failed write every later call
// is skipped, and the step the failure is blamed on is kept for the dialog.
//
// The dialogs blame the step a stream buffered in blocks would have failed
// in: a block goes out while the first byte after it is being written, so
// the block that holds the first byte the file refused is blamed on the step
// that wrote the byte after the block (the objects when the text ends
// first: the flush at the end). Sending whole blocks only, and never the
// last byte written, keeps that byte written by the time a send fails. A
// terminal's stream sends each line as it ends: there the step of the
// refused byte's own line is blamed.
class NativeWriter {
public:
    explicit NativeWriter(FILE *file)
        : file_(file), fd_(fileno(file)), block_(stream_block_size(fd_)),
          by_line_(fd_ >= 0 && isatty(fd_)), buffer_(new char[kSendSize + kReserve])
    {
        // Whatever the stream holds goes first.
        if (fflush(file) != 0)
            fail_at(0);
    }

    bool ok() const { return ok_; }
    // How many values were not finite and written as their fallback.
    long non_finite() const { return non_finite_; }
    void count_non_finite() { non_finite_++; }
    // The value, or the fallback (counted) when it is not finite.
    float finite(float value, float fallback)
    {
        if (std::isfinite(value))
            return value;
        non_finite_++;
        return fallback;
    }
    WriteStep failed_step() const { return failed_step_; }
    void set_step(WriteStep step)
    {
        step_start_[(int)step] = produced();
        step_ = step;
    }

    void text(const char *text) { text_of(text, strlen(text)); }
    void text_of(const char *text, size_t length)
    {
        while (ok_ && length > 0) {
            room(1);
            size_t part = std::min(length, kSendSize + kReserve - used_);
            memcpy(buffer_.get() + used_, text, part);
            used_ += part;
            text += part;
            length -= part;
        }
    }
    void ch(char c)
    {
        room(1);
        buffer_[used_++] = c;
    }
    void quoted(const char *text)
    {
        put_quoted(text, [this](char c) {
            ch(c);
            return true;
        });
    }
    // "%g" and "%f" of the value where that reads back as the same float
    // (else the shortest text that does), "%d", "%X", "%x". The reader
    // refuses the whole file for one nan or inf: such a value is written as
    // the fallback instead, and counted.
    void g(float value, float fallback = 0)
    {
        number(number_text_float_g(at(), finite(value, fallback)));
    }
    void f(float value, float fallback = 0)
    {
        number(number_text_float_f(at(), finite(value, fallback)));
    }
    void integer(long long value) { number(number_text_int(at(), value)); }
    void hex_upper(unsigned value) { number(number_text_hex(at(), value, true)); }
    void hex_lower(unsigned value) { number(number_text_hex(at(), value, false)); }
    // The values "%g", one blank between each two.
    void reals(const float *values, int count)
    {
        for (int i = 0; i < count; i++) {
            if (i > 0)
                ch(' ');
            g(values[i]);
        }
    }

    // Sends what is left. Results: ok().
    bool finish()
    {
        send(used_);
        return ok_;
    }

private:
    // Room for a number at the end of the buffer.
    static const size_t kReserve = kNumberTextMax;

    long long produced() const { return sent_ + (long long)used_; }

    char *at()
    {
        room(kNumberTextMax);
        return buffer_.get() + used_;
    }
    void number(char *end) { used_ = end - buffer_.get(); }

    // Makes room for count more bytes: once the buffer holds a full send,
    // its whole blocks go, all but its last byte.
    void room(size_t count)
    {
        if (used_ + count <= kSendSize + kReserve)
            return;
        if (ok_)
            send((used_ - 1) / block_ * block_);
        else
            used_ = 0; // after a failure nothing is kept
    }

    // Sends the first count bytes of the buffer and keeps the rest.
    void send(size_t count)
    {
        size_t done = 0;
        while (ok_ && done < count) {
            ssize_t written;
            if (fd_ >= 0) {
                written = write(fd_, buffer_.get() + done, count - done);
                if (written < 0 && errno == EINTR)
                    continue;
            } else {
                written = (ssize_t)fwrite(buffer_.get() + done, 1, count - done, file_);
            }
            if (written <= 0)
                fail_at(sent_ + (long long)done);
            else
                done += (size_t)written;
        }
        memmove(buffer_.get(), buffer_.get() + done, used_ - done);
        used_ -= done;
        sent_ += (long long)done;
    }

    // The write of the byte at offset refused: the failure is blamed as
    // the class comment says.
    void fail_at(long long refused)
    {
        if (!ok_)
            return;
        ok_ = false;
        long long blamed = by_line_ ? refused : (refused / (long long)block_ + 1) * (long long)block_;
        // The latest step begun at or before the blamed byte wrote it.
        failed_step_ = WriteStep::Objects;
        if (blamed < produced())
            for (int step = 0; step <= (int)step_; step++)
                if (step_start_[step] <= blamed)
                    failed_step_ = (WriteStep)step;
    }

    FILE *file_;
    int fd_;
    size_t block_;
    bool by_line_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;    // bytes in the buffer
    long long sent_ = 0; // bytes sent before them
    bool ok_ = true;
    WriteStep step_ = WriteStep::Header;
    long long step_start_[kStepCount] = {0, 0, 0};
    WriteStep failed_step_ = WriteStep::Header;
    long non_finite_ = 0;
};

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

// The children a file holds, in order: an unwritten one (a preview) is
// left out with its descendants.
std::vector<VorlObject *> written_children(VorlObject *object)
{
    std::vector<VorlObject *> children;
    for (listitem *link = object->childrenlist; link; link = link->next) {
        VorlObject *child = (VorlObject *)link->data;
        if (!child->unwritten)
            children.push_back(child);
    }
    return children;
}

// The palette indexes in use by what the file holds, ascending.
std::vector<int> used_materials(VorlObject *root)
{
    std::vector<bool> used(kMaterialIndexCount, false);
    object_tree_walk(root, [&](VorlObject *object) {
        if (object != root && object->unwritten)
            return false;
        for (listitem *link = object->surfacelist; link; link = link->next)
            used[((Surface *)link->data)->material] = true;
        return true;
    });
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
    out.text(" rgb ");
    out.reals(values.diffuse, 3);
    out.text("  amb ");
    out.reals(values.ambient, 3);
    out.text("  emis ");
    out.reals(values.emissive, 3);
    out.text("  spec ");
    out.reals(values.specular, 3);
    out.text("  shi ");
    out.g(values.shininess);
    out.text("  trans ");
    out.g(values.transparency);
    out.ch('\n');
}

// "keyword "text"" on one line.
void write_quoted_line(NativeWriter &out, const char *keyword, const char *text)
{
    out.text(keyword);
    out.ch(' ');
    out.quoted(text);
    out.ch('\n');
}

// "keyword %g %g ...", the values one blank apart, on one line.
void write_reals_line(NativeWriter &out, const char *keyword, const float *values, int count)
{
    out.text(keyword);
    out.ch(' ');
    out.reals(values, count);
    out.ch('\n');
}

// "keyword %d" on one line.
void write_int_line(NativeWriter &out, const char *keyword, long long value)
{
    out.text(keyword);
    out.ch(' ');
    out.integer(value);
    out.ch('\n');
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

// The world frame an object's values are written for: its own, or the
// identity at the origin when one of its values is not finite: its vertices
// are then written in world values, whole, rather than all turned to nan by
// the frame.
struct WantedFrame {
    ReadFrame frame;
    bool finite;
};

WantedFrame wanted_frame(const VorlObject *object)
{
    WantedFrame wanted = {kIdentityFrame, true};
    for (int i = 0; i < 9; i++)
        wanted.finite = wanted.finite && is_finite_number(object->rot[i]);
    wanted.finite = wanted.finite && is_finite_point(object->loc);
    if (wanted.finite) {
        std::copy(object->rot, object->rot + 9, wanted.frame.R);
        wanted.frame.t = object->loc;
    }
    return wanted;
}

// Texture names are written relative to model_path, the file being written.
void write_texture(NativeWriter &out, VorlObject *object, const char *model_path)
{
    if (object->has_texture) {
        // An image that is gone from the registry has no name to write.
        const char *name = texture_id_to_name(object->texture_index);
        if (name) {
            const char *saved = search_texture_save(model_path, name);
            write_quoted_line(out, "texture", saved);
            debugf("OUTNAME %s\n", text_or_empty(saved));
        }
    }
    if (object->texture_repeat_x != 1.0f || object->texture_repeat_y != 1.0f) {
        // A repeat that is not finite is written as 1, the default: 0
        // would squeeze the image to a point.
        out.text("texrep ");
        out.g(object->texture_repeat_x, 1);
        out.ch(' ');
        out.g(object->texture_repeat_y, 1);
        out.ch('\n');
    }
    if (object->texture_offset_x != 0.0f || object->texture_offset_y != 0.0f) {
        const float offset[2] = {object->texture_offset_x, object->texture_offset_y};
        write_reals_line(out, "texoff", offset, 2);
    }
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
    out.text("SURF 0x");
    out.hex_upper((unsigned)vorl_surface_get_flags(surface));
    out.ch('\n');
    write_int_line(out, "mat", file_material[surface->material]);
    write_int_line(out, "refs", writable);
    for (listitem *link = surface->corners; link && out.ok(); link = link->next) {
        svertex_t *corner = (svertex_t *)link->data;
        if (!corner_is_writable(corner, object, vertices))
            continue;
        out.integer((int)corner->vertex->index);
        out.ch(' ');
        out.g(corner->u);
        out.ch(' ');
        out.g(corner->v);
        out.ch('\n');
    }
}

// Writes the object's block up to its kids line. parent is the frame the
// reader builds for the parent from the file: the object's placement is
// written relative to it, and *frame receives the object's own, which its
// vertices and children are written in. The root is written with no
// placement, so its frame in the file is the identity.
void write_object(NativeWriter &out, VorlObject *object, const ReadFrame &parent, bool is_root,
                  const std::vector<int> &file_material, const char *model_path,
                  ReadFrame *frame)
{
    out.text("OBJECT ");
    out.text(objecttype_to_string(object->type));
    out.ch('\n');
    // An object without a name says so: read without a name line it would
    // be named after its class, and a file loaded and saved again would
    // differ from the one saved. The root is read into the scene's own.
    if (has_text(object->name) || !is_root)
        write_quoted_line(out, "name", object->name ? object->name : "");
    *frame = kIdentityFrame;
    if (!is_root) {
        const WantedFrame wanted = wanted_frame(object);
        if (!wanted.finite)
            out.count_non_finite();
        float R[9];
        point3_t t;
        file_frame_local_placement(parent, wanted.frame, R, &t);
        // What is not written reads as the identity and the origin.
        if (is_origin(t)) {
            t = {0, 0, 0};
        } else {
            const float loc[3] = {t.x, t.y, t.z};
            write_reals_line(out, "loc", loc, 3);
        }
        if (is_identity(R)) {
            std::copy(kIdentityFrame.R, kIdentityFrame.R + 9, R);
        } else {
            out.text("rot ");
            out.reals(R, 3);
            out.text("  ");
            out.reals(R + 3, 3);
            out.text("  ");
            out.reals(R + 6, 3);
            out.ch('\n');
        }
        file_frame_compose(parent, R, t, frame);
    }
    if (has_text(object->url))
        write_quoted_line(out, "url", object->url);
    if (has_text(object->data)) {
        std::string data = with_line_feeds(object->data);
        write_int_line(out, "data", (long)data.size());
        out.text(data.c_str());
        out.ch('\n');
    }
    write_texture(out, object, model_path);
    // A group that holds geometry keeps what a polygon object keeps.
    const bool polygons = object_is_polygon_like(object);
    if (polygons) {
        out.text("crease ");
        out.f(object->crease);
        out.ch('\n');
    }
    if (object->showname)
        write_int_line(out, "showname", object->showname);
    if (polygons && object->subdivision_level > 0)
        write_int_line(out, "subdiv", (int)object->subdivision_level);

    std::vector<Vertex *> vertices;
    for (listitem *link = object->vertexlist; link; link = link->next)
        vertices.push_back((Vertex *)link->data);
    if (!vertices.empty()) {
        vertexlist_set_index(object->vertexlist);
        write_int_line(out, "numvert", (int)vertices.size());
        for (size_t i = 0; i < vertices.size() && out.ok(); i++) {
            // Replaced before the frame is applied, which would spread a
            // nan over all three values.
            const point3_t &at = vertices[i]->position;
            const point3_t world_at = {out.finite(at.x, 0), out.finite(at.y, 0),
                                       out.finite(at.z, 0)};
            const point3_t p = file_frame_local_point(*frame, world_at);
            const float xyz[3] = {p.x, p.y, p.z};
            out.reals(xyz, 3);
            out.ch('\n');
        }
    }
    int surface_count = list_count(object->surfacelist);
    if (surface_count > 0) {
        write_int_line(out, "numsurf", surface_count);
        for (listitem *link = object->surfacelist; link && out.ok(); link = link->next)
            write_surface(out, (Surface *)link->data, object, vertices, file_material);
    }
    write_int_line(out, "kids", (int)written_children(object).size());
}

// Writes the blocks of root and its descendants, each followed by its
// children's (depth first, children in order). The objects still to write
// are kept on a stack of their own rather than the call stack: a tree of
// any depth is written, the emergency save's included.
void write_tree(NativeWriter &out, VorlObject *root, const std::vector<int> &file_material,
                const char *model_path)
{
    struct Pending {
        VorlObject *object;
        ReadFrame parent; // the frame the reader builds for its parent
        bool is_root;
    };
    std::vector<Pending> pending{{root, kIdentityFrame, true}};
    std::vector<VorlObject *> children;
    while (!pending.empty() && out.ok()) {
        Pending next = pending.back();
        pending.pop_back();
        ReadFrame frame;
        write_object(out, next.object, next.parent, next.is_root, file_material, model_path,
                     &frame);
        children = written_children(next.object);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.push_back({*child, frame, false});
    }
}

// The whole file, its texture names relative to model_path. Results: true
// when every write succeeded; else false with the failed step in
// *failed_step. *non_finite (may be NULL) counts the values that were not
// finite and were written as their fallback.
bool write_file(FILE *file, VorlObject *root, const char *model_path, WriteStep *failed_step,
                long *non_finite)
{
    // The numbers of the trace lines in the C locale too.
    CNumericLocale c_numbers;
    NativeWriter out(file);

    out.set_step(WriteStep::Header);
    out.text("Vorl");
    out.hex_lower(kFileVersion);
    out.ch('\n');

    out.set_step(WriteStep::Palette);
    std::vector<int> file_material(kMaterialIndexCount, 0);
    std::vector<int> materials = used_materials(root);
    for (size_t i = 0; i < materials.size(); i++) {
        file_material[materials[i]] = (int)i;
        write_material(out, materials[i]);
    }

    out.set_step(WriteStep::Objects);
    write_tree(out, root, file_material, model_path);
    out.finish();

    if (!out.ok() && failed_step)
        *failed_step = out.failed_step();
    if (non_finite)
        *non_finite = out.non_finite();
    return out.ok();
}

} // namespace

int output_string(FILE *file, const char *text)
{
    return put_quoted(text, [file](char c) { return putc(c, file) != EOF; }) ? 1 : 0;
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
    return write_file(file, root, current_file_path(), nullptr, nullptr) ? 1 : 0;
}

int write_vorl_object(const char *path, VorlObject *root)
{
    if (!path || !root)
        return 0;
    WriteStep failed_step = WriteStep::Objects;
    long non_finite = 0;
    SaveResult result = save_file_safely(path, [&](FILE *file) {
        return write_file(file, root, path, &failed_step, &non_finite);
    });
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
    // The file reads, but the user should know what it holds in their place.
    if (non_finite > 0)
        message_dialog("The .vorl file \"%s\" was written, but %ld values in the scene were "
                       "not numbers (nan or inf): they were written as 0 (a texture repeat as 1, "
                       "an object's placement as none).",
                       path, non_finite);
    return 1;
}

int write_vorl(const char *path)
{
    // A failed save leaves the previous file current.
    if (!write_vorl_object(path, world))
        return 0;
    set_current_file(path);
    return 1;
}

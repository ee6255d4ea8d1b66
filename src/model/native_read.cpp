// native_read.cpp: reading the native model file (version 11, and newer versions as 11).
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
#include "model/native_reader.h"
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

const int kFileVersion = 11;

// ---- surfaces ----

// Reads the corner lines of a refs line into the surface. Results: false
// when the file ends before the last corner or a corner line is faulty.
bool read_corners(Reader &r, Surface *surface, const std::deque<Vertex *> &vertices, int count)
{
    // The corners are linked behind a kept tail and handed to the surface
    // at the end, so that reading stays linear in the number of corners.
    listitem *corners = nullptr;
    listitem *tail = nullptr;
    int linked = 0;
    bool installed = false;
    bool complete = true;
    // The refs line was read by read_words: no line waits to be read again.
    for (int i = 0; i < count; i++) {
        if (!read_line(r)) {
            complete = false;
            break;
        }
        int index = 0;
        float u = 0, v = 0;
        int got = 3;
        if (!plain_corner(r.line, &index, &u, &v)) {
            split_words(r);
            // A keyword line where a corner is due: the count promised more
            // corners than the surface has, and the line is the block's.
            if (r.count > 0 && starts_block_line(r.words[0])) {
                lose_corners(r, count - i);
                r.again = true;
                break;
            }
            got = corner_words(r, &index, &u, &v);
        }
        if (got < 0) {
            complete = false;
            break;
        }
        if (got != 3)
            printf("expected <index> <tx> <ty> at line %d, but got %d tokens\n", r.line_number,
                   got);
        // Without a vertex number there is no corner; without texture
        // coordinates the corner gets (0, 0).
        if (got < 1) {
            lose_corners(r, 1);
            continue;
        }
        if (index < 0 || index >= (int)vertices.size()) {
            printf("ERROR in file line %d - surface's vertex index out of range (%d)\n",
                   r.line_number, index);
            lose_corners(r, count - i);
            break;
        }
        Vertex *vertex = vertices[index];
        if (!vertex) {
            printf("ERROR in file line %d - surface's vertex index invalid (%d)\n", r.line_number,
                   index);
            lose_corners(r, 1);
            continue;
        }
        if (linked == kMaxSurfaceCorners && !installed) {
            vorl_surface_replace_svlist(surface, corners);
            installed = true;
        }
        if (installed) {
            if (!surface_add_vertex(surface, vertex, u, v)) // refused with its own line
                lose_corners(r, 1);
            continue;
        }
        svertex_t *corner = new_svertex(vertex, u, v);
        listitem *link = corner ? list_add_item_fast(&corners, tail, corner) : nullptr;
        if (!link) {
            svertex_free(corner);
            continue;
        }
        tail = link;
        linked++;
    }
    if (!installed)
        vorl_surface_replace_svlist(surface, corners);
    return complete;
}

void set_surface_flags(Reader &r, Surface *surface, const char *word)
{
    char *end = nullptr;
    const long value = strtol(word, &end, 0);
    if (end == word || *end) {
        printf("line %d: SURF flags '%s' are not a number - line ignored\n", r.line_number, word);
        skip_line(r);
        return;
    }
    // The flags are one byte: bits above it have no place to go.
    if (value < 0 || value > 0xff) {
        printf("line %d: SURF flags '%s' hold bits above 0xFF - those left out\n", r.line_number,
               word);
        lose_words(r, 1);
    }
    int flags = (int)(value & 0xff);
    int type = flags & 7;
    // 3 is the triangle mesh of old files; anything above names no type
    // that the program draws.
    if (type > SURFACE_LINE && type != 3) {
        printf("line %d: unknown surface type %d - read as a polygon\n", r.line_number, type);
        lose_words(r, 1);
        flags &= ~7;
    }
    vorl_surface_set_flags(surface, flags);
}

} // namespace


// Reads one surface block: lines up to its refs line and the corners after
// it. Results: the new surface (not added to an object); NULL when the file
// ends first or a fault ends the read.
Surface *native_read_detail::read_surface(Reader &r, const std::deque<Vertex *> &vertices, SurfaceEnd *end)
{
    SurfaceMade surface(new_surface());
    while (surface.get() && read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        if (is_word(key, "SURF")) {
            if (r.result == 2)
                set_surface_flags(r, surface.get(), r.words[1]);
            else {
                printf("SURF should be followed by one flags argument\n");
                skip_line(r);
            }
        } else if (is_word(key, "mat")) {
            int index;
            if (file_material(r, true, &index))
                surface_set_col(surface.get(), r.materials[index]);
        } else if (is_word(key, "refs")) {
            if (!read_corners(r, surface.get(), vertices, count_at(r, 1)))
                break;
            *end = SurfaceEnd::Refs;
            return surface.release();
        } else if (is_word(key, "kids") || is_word(key, "OBJECT")) {
            printf("didn't expect '%s' before a surface had finished!\n"
                   "It looks like things may have gone a bit wrong here - giving up reading a "
                   "surface\nand going back to toplevel parsing.\n",
                   key);
            // The line is read again as the object level's: its kids
            // count or its object is not lost with the surface.
            r.again = true;
            *end = SurfaceEnd::Interrupted;
            return surface.release();
        } else {
            printf("ignoring unknown/unexpected token '%s' at line %d\n", key, r.line_number);
            skip_line(r);
        }
    }
    *end = SurfaceEnd::EndOfFile;
    return nullptr;
}

namespace {


// Reads the lines of one object block up to its kids line, whose words
// stay in r. Results: the current object (NULL when the block named none);
// NULL with the fault recorded when the read fails, the object freed.
VorlObject *read_block(Reader &r, BlockEnd *end)
{
    *end = BlockEnd::EndOfFile;
    VorlObject *object = nullptr;
    while (read_words(r)) {
        if (r.count == 0)
            continue;
        const char *key = r.words[0];
        // Lines that act on the object have nothing to act on before the
        // first OBJECT line; the kids line is one of them.
        if (is_word(key, "kids") && object) {
            *end = BlockEnd::Kids;
            set_file_subdivision(r, object);
            return object;
        }
        const Keyword *keyword = find_keyword(key);
        if (!keyword || (keyword->needs_object && !object)) {
            printf("ignoring %s\n", key);
            skip_line(r);
            continue;
        }
        if (keyword->words && r.result != keyword->words) {
            printf(keyword->wrong, r.line_number, r.result);
            skip_line(r);
            continue;
        }
        if (!keyword->handle(r, object))
            break;
    }
    if (failed(r) && object) {
        object_delete_nocleanup(object);
        return nullptr;
    }
    set_file_subdivision(r, object);
    return object;
}

// An object whose kids line has been read, with the children read so far.
struct OpenBlock {
    VorlObject *object;
    int count;       // children announced
    int read;        // children read
    listitem *tail;  // last link of the object's children
};

// Appends a finished child to the block that waits for it.
void append_child(OpenBlock &block, VorlObject *child)
{
    listitem *link = object_add_child_fast(block.object, child, block.tail);
    if (!link) {
        object_delete_nocleanup(child);
        return;
    }
    block.tail = link;
    if (object_is_light(child))
        register_light(child);
}

// Reads the top object block and, below it, every child block. The open
// blocks are kept on a stack of their own rather than the call stack, so
// that objects may nest as deep as the file says. A child joins its parent
// once its own children are read. Results: the top object (NULL when the
// file names none); NULL when the read fails, everything read freed.
VorlObject *read_tree(Reader &r)
{
    std::vector<OpenBlock> open;
    for (;;) {
        BlockEnd end;
        VorlObject *finished = read_block(r, &end);
        if (failed(r)) {
            // Open blocks are not linked to one another yet: each goes
            // with the children it holds (lights leave the registry).
            for (OpenBlock &block : open)
                object_delete_nocleanup(block.object);
            return nullptr;
        }
        // A block the end of the file cut before its kids line.
        if (finished && end == BlockEnd::EndOfFile) {
            r.losses.cut_objects.add(1, r.line_number);
        }
        if (finished && end == BlockEnd::Kids) {
            open.push_back({finished, count_at(r, 1), 0, list_end(finished->childrenlist)});
        } else {
            if (open.empty())
                return finished;
            OpenBlock &parent = open.back();
            if (finished) {
                append_child(parent, finished);
                parent.read++;
            } else {
                printf("error reading expected child object %d of %d at line: %d\n",
                       parent.read + 1, parent.count, r.line_number);
                r.losses.missing_objects.add(parent.count - parent.read, r.line_number);
                parent.count = parent.read; // no further children
            }
        }
        // Blocks whose children are all read are finished children of the
        // blocks below them.
        while (open.back().read >= open.back().count) {
            VorlObject *complete = open.back().object;
            open.pop_back();
            if (open.empty())
                return complete;
            append_child(open.back(), complete);
            open.back().read++;
        }
    }
}

// Counts the lines with words after the top object's block, which the
// read ends before.
void count_unread_lines(Reader &r)
{
    while (read_words(r))
        if (r.count > 0) {
            r.losses.unread_lines.add(1, r.line_number);
        }
}

// Turns one object from its parent's frame into world values; the parent
// must be done already. The arithmetic is file_frames.h's, which the writer
// inverts exactly.
void fix_frame(VorlObject *object)
{
    ReadFrame frame;
    if (VorlObject *parent = object->parent) {
        ReadFrame parent_frame;
        matrix_copy(parent->rot, parent_frame.R);
        parent_frame.t = parent->loc;
        file_frame_compose(parent_frame, object->rot, object->loc, &frame);
        matrix_copy(frame.R, object->rot);
        object->loc = frame.t;
    } else {
        matrix_copy(object->rot, frame.R);
        frame.t = object->loc;
    }
    for (listitem *link = object->vertexlist; link; link = link->next) {
        point3_t *p = &((Vertex *)link->data)->position;
        *p = file_frame_to_world(frame, *p);
    }
}

// The header's version: the hexadecimal number after "Vorl". Results: -1
// when the word does not start with "Vorl" and a hexadecimal digit.
long version_of_header(const char *word)
{
    if (strncmp(word, "Vorl", 4) || !isxdigit((unsigned char)word[4]))
        return -1;
    unsigned long version = strtoul(word + 4, nullptr, 16);
    return version > LONG_MAX ? LONG_MAX : (long)version;
}

} // namespace

FILE *native_file_open(const char *path, std::string *reason)
{
    // Only a regular file has an end to read up to: a device or a pipe
    // could feed one endless line.
    struct stat info;
    if (stat(path, &info) != 0) {
        *reason = strerror(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *reason = "it is not a regular file";
        return nullptr;
    }
    FILE *file = fopen(path, "r");
    if (!file)
        *reason = strerror(errno);
    return file;
}

void native_file_report_error(const char *path, const int line, const char *reason)
{
    message_dialog("Load Vorl file:\n\nThe file '%s' could not be loaded:\nline %d: %s", path, line,
                   reason);
}

namespace {

} // namespace

int string_to_objecttype(const char *word)
{
    static const struct {
        const char *word;
        int type;
    } kTypes[] = {
        {"world", OBJECT_WORLD},
        {"poly", OBJECT_NORMAL},
        {"group", OBJECT_GROUP},
        {"light", OBJECT_LIGHT},
        {"cube", 3},
        {"sphere", 4},
        {"joint", OBJECT_JOINT},
    };
    if (word)
        for (const auto &entry : kTypes)
            if (!strcmp(entry.word, word))
                return entry.type;
    return OBJECT_NORMAL;
}

void fix_trans(VorlObject *object)
{
    if (!object)
        return;
    // Preorder: parents before children.
    for (VorlObject *each : object_tree_preorder(object))
        fix_frame(each);
}

VorlObject *readfile_vorl2(const char *path)
{
    CNumericLocale c_numbers;
    std::string reason = "no file name";
    FILE *file = path ? native_file_open(path, &reason) : nullptr;
    if (!file) {
        message_dialog("Load Vorl file:\n\ncan't open file %s for reading\n(%s)", path ? path : "",
                       reason.c_str());
        return nullptr;
    }
    if (file_begins_utf16(file)) {
        fclose(file);
        message_dialog("Load Vorl file:\nThe file '%s' is not a valid Vorl file.\n\nline 1: %s",
                       path, kUtf16TextRefused);
        return nullptr;
    }

    Reader r(file);
    r.path = path;
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        r.size = info.st_size;

    // The first word of the file, blank lines before it skipped.
    const char *first = "";
    while (read_words(r))
        if (r.count > 0) {
            first = r.words[0];
            break;
        }
    long version = version_of_header(first);
    if (version < 0) {
        fclose(file);
        const char *why = failed(r) ? r.error.c_str()
                          : *first  ? "it does not begin with \"Vorl\" and a hexadecimal version"
                                    : "the file holds no words";
        message_dialog("Load Vorl file:\nThe file '%s' is not a valid Vorl file.\n\nline %d: %s",
                       path, r.line_number > 0 ? r.line_number : 1, why);
        return nullptr;
    }
    if (version < kFileVersion) {
        fclose(file);
        VorlObject *legacy = readfile_vorl_old2(path);
        // A file that yields nothing never becomes the current file.
        if (legacy)
            set_current_file(path);
        return legacy;
    }
    // Said once the file has loaded: a file that fails gets one dialog,
    // which says it too.
    const bool newer = version > kFileVersion;

    display_message("Loading Vorl file...");
    VorlObject *top = read_tree(r);
    if (top && !failed(r))
        count_unread_lines(r);
    fclose(file);
    if (!top && !failed(r)) {
        display_message("no objects loaded");
        fail_at(r, r.line_number, "the file names no object (no OBJECT line)");
    }
    if (top) {
        fix_trans(top);
        // Finite numbers may still add or multiply up to an infinity.
        if (VorlObject *faulty = object_tree_find_non_finite(top)) {
            fail_at(r, r.object_lines[faulty],
                    "the object's coordinates are beyond the range of numbers");
            object_delete_nocleanup(top);
            top = nullptr;
        }
    }
    if (!top) {
        if (newer)
            r.error += "\n\n(The file is from a newer version of Vorl.)";
        native_file_report_error(path, r.error_line, r.error.c_str());
        return nullptr;
    }
    vorl_object_place_joints(top);
    display_message("calculating normals...");
    object_calc_normals_force(top);
    release_normals_scratch();
    display_message("Done.");
    set_progress_bar(0);
    set_current_file(path);
    native_read_report_losses(r.losses);
    if (newer)
        message_dialog("Load Vorl file:\n\nThis Vorl file '%s' is from a newer version of "
                       "Vorl.\nIt will be loaded but some features may be unsupported.\n\nSee "
                       "'about' for details on how to get the latest version of Vorl.",
                       path);
    return top;
}

VorlObject *vorl_import_vorl(const char *path)
{
    return readfile_vorl2(path);
}

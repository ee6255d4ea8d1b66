// LightWave object files of the first generation: an IFF form "LWOB" of
// points, polygons, surface names and surface colours and flags.
#include "formats/formats.h"
#include "model/alloc.h"
#include "model/file_text.h"
#include "model/list.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "shell/program.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Surface names are kept to this many characters.
constexpr size_t kMaxSurfaceName = 79;

// What a SURF chunk says of one surface of the SRFS list.
struct SurfaceRecord {
    std::string name;
    long rgb = 0xFFFFFF;
    bool double_sided = false;
    bool smooth = false;
    int material = -1; // palette index, looked up once
};

// A name ended by a zero byte and padded with one more to an even length;
// a name the chunk ends first runs to its end.
std::string read_padded_name(ByteReader *chunk)
{
    const size_t left = chunk->left();
    if (left == 0)
        return std::string();
    const unsigned char *start = chunk->here();
    const void *zero = memchr(start, 0, left);
    const size_t length = zero ? size_t((const unsigned char *)zero - start) : left;
    size_t taken = zero ? length + 1 : length;
    if (taken % 2 && taken < left)
        taken++;
    chunk->skip(taken);
    return std::string((const char *)start, std::min(length, kMaxSurfaceName));
}

// The sub-chunks a first-generation SURF chunk may hold. Only COLR and
// FLAG are read; an id outside the list is damage, and is told.
bool is_surface_sub_chunk(const std::string &id)
{
    static const char *const kKnown[] = {
        "COLR", "FLAG", "LUMI", "DIFF", "SPEC", "REFL", "TRAN", "VLUM", "VDIF", "VSPC", "VRFL",
        "VTRN", "GLOS", "RFLT", "RIMG", "RSAN", "RIND", "EDGE", "SMAN", "CTEX", "DTEX", "STEX",
        "RTEX", "TTEX", "LTEX", "BTEX", "TFLG", "TSIZ", "TCTR", "TFAL", "TVEL", "TCLR", "TVAL",
        "TAMP", "TIMG", "TALP", "TWRP", "TAAS", "TOPC", "TFP0", "TFP1", "TFP2", "TFP3", "TIP0",
        "TIP1", "TIP2", "TSP0", "TSP1", "TSP2", "TFRQ", "TREF", "SHDR", "SDAT", "IMSQ", "FLYR",
        "IMCC", "ALPH", "ADTR", "LINE", "LCOL", "LSIZ", "AVAL", "GVAL"};
    for (const char *known : kKnown)
        if (id == known)
            return true;
    return false;
}

std::string chunk_id(const unsigned char *id)
{
    std::string text((const char *)id, 4);
    for (char &c : text)
        if (c < 0x20 || c > 0x7e)
            c = '?';
    return text;
}

class LightwaveObjectReader {
public:
    LightwaveObjectReader(const char *path, VorlObject *object)
        : path_(path), object_(object)
    {
    }

    // Reads the chunks of the form from reader's position up to form_end.
    bool read_chunks(ByteReader *reader, size_t form_end);
    // Gives the surfaces their materials and sides and puts the vertices in
    // the order of the file.
    void finish();

private:
    bool malformed(const std::string &id)
    {
        load_note("malformed %s chunk in '%s'\n", id.c_str(), path_);
        return false;
    }
    void read_points(ByteReader chunk, size_t at);
    bool read_polygons(ByteReader chunk, size_t at);
    void read_surface_names(ByteReader chunk, size_t at);
    bool read_surface(ByteReader chunk, size_t at);

    const char *path_;
    VorlObject *object_;
    // The vertex of each point, by its number in the file.
    std::vector<Vertex *> points_;
    // Each surface made, with its surface number.
    std::vector<std::pair<Surface *, int>> surfaces_;
    std::vector<SurfaceRecord> table_;
    std::unordered_map<std::string, size_t> by_name_;
    // The offset of the first PNTS, POLS and SRFS chunk.
    std::unordered_map<std::string, size_t> first_list_;
};

bool LightwaveObjectReader::read_chunks(ByteReader *reader, size_t form_end)
{
    while (reader->offset() < form_end) {
        unsigned char id[4];
        if (form_end - reader->offset() < 8 || !reader->bytes(id, 4)) {
            load_note("error reading Lightave IFF file chunk header\n");
            return false;
        }
        const uint32_t size = reader->u32be();
        const std::string name = chunk_id(id);
        debugf("type %s Size %u\n", name.c_str(), size);
        if (size > form_end - reader->offset() || !reader->has(size)) {
            load_note("error reading Lightave IFF file chunk contents (size %u bytes)\n", size);
            return false;
        }
        const size_t at = reader->offset() - 8;
        ByteReader chunk = reader->sub(size);
        // A chunk of an odd size is followed by a pad byte.
        if (size % 2 && reader->offset() < form_end)
            reader->skip(1);
        // An object has one list of points, of polygons and of names: a
        // second is read after the first, and told, since a whole file
        // never holds one.
        if (name == "PNTS" || name == "POLS" || name == "SRFS") {
            size_t &first = first_list_[name];
            if (first)
                load_note("LightWave object: a second %s chunk at offset %zu is read after the one "
                          "at offset %zu\n",
                          name.c_str(), at, first);
            else
                first = at;
        }
        if (name == "PNTS") {
            read_points(chunk, at);
        } else if (name == "POLS") {
            if (!read_polygons(chunk, at))
                return malformed(name);
        } else if (name == "SRFS") {
            read_surface_names(chunk, at);
        } else if (name == "SURF") {
            if (!read_surface(chunk, at))
                return malformed(name);
        } else {
            printf("Ignoring chunk type %s\n", name.c_str());
            load_note("LightWave object: the %s chunk at offset %zu is not read - left out\n",
                      name.c_str(), at);
        }
    }
    return true;
}

void LightwaveObjectReader::read_points(ByteReader chunk, size_t at)
{
    const size_t count = chunk.size() / 12;
    if (chunk.size() % 12)
        load_note("LightWave object: the PNTS chunk at offset %zu ends in %zu bytes that are not "
                  "a whole point - left out\n",
                  at, chunk.size() % 12);
    points_.reserve(points_.size() + count);
    for (size_t i = 0; i < count; i++) {
        point3_t position;
        position.x = chunk.f32be();
        position.y = chunk.f32be();
        position.z = chunk.f32be();
        // Every point is a vertex of its own, even where two coincide.
        points_.push_back(object_add_new_vertex_head(object_, &position));
    }
}

bool LightwaveObjectReader::read_polygons(ByteReader chunk, size_t at)
{
    // Corners naming points the file has not given (a PNTS chunk whose id
    // is damaged gives none), and polygons left with no corner at all.
    size_t missing_corners = 0, empty_polygons = 0;
    while (!chunk.at_end()) {
        const uint16_t count = chunk.u16be();
        // The corners and the surface number.
        if (!chunk.has(count + 1, 2))
            return false;
        Surface *surface = new_surface();
        if (!surface)
            return false;
        listitem *tail = nullptr;
        for (uint16_t i = 0; i < count; i++) {
            const uint16_t index = chunk.u16be();
            if (index < points_.size() && points_[index]) {
                if (listitem *link = surface_add_vertex_fast(surface, points_[index], 0, 0, tail))
                    tail = link;
            } else {
                missing_corners++;
            }
        }
        int number = chunk.i16be();
        if (number < 0) {
            // Detail polygons follow, counted here; they are read as the
            // ordinary polygons they are.
            number = -number;
            chunk.u16be();
        }
        if (chunk.failed()) {
            surface_free(surface);
            return false;
        }
        if (surface->corner_count == 0) {
            empty_polygons++;
            surface_free(surface);
            continue;
        }
        object_add_surface_head(object_, surface);
        surface_calc_normal(surface);
        surfaces_.emplace_back(surface, number);
    }
    if (missing_corners)
        load_geometry_note("LightWave object: %zu polygon corners of the POLS chunk at offset %zu name "
                  "points the file does not have (it has %zu) - left out\n",
                  missing_corners, at, points_.size());
    if (empty_polygons)
        load_geometry_note("LightWave object: %zu polygons of the POLS chunk at offset %zu have no "
                  "corners - left out\n",
                  empty_polygons, at);
    return true;
}

void LightwaveObjectReader::read_surface_names(ByteReader chunk, size_t at)
{
    while (!chunk.at_end()) {
        SurfaceRecord record;
        record.name = read_padded_name(&chunk);
        // SURF chunks find a surface by its name: only the first of a name
        // can be described.
        if (!by_name_.emplace(record.name, table_.size()).second)
            load_note("LightWave object: the SRFS chunk at offset %zu names surface '%s' twice - "
                      "SURF chunks describe only the first, the other keeps white, one-sided "
                      "and flat\n",
                      at, record.name.c_str());
        table_.push_back(std::move(record));
    }
}

bool LightwaveObjectReader::read_surface(ByteReader chunk, size_t at)
{
    const std::string name = read_padded_name(&chunk);
    auto found = by_name_.find(name);
    if (found == by_name_.end()) {
        printf("Surface name '%s' was not in SRFS chunk!\n", name.c_str());
        load_note("LightWave object: the SURF chunk at offset %zu describes surface '%s', which "
                  "the SRFS chunk does not list - left out\n",
                  at, name.c_str());
        return true;
    }
    SurfaceRecord &record = table_[found->second];
    while (!chunk.at_end()) {
        unsigned char id[4];
        chunk.bytes(id, 4);
        const uint16_t size = chunk.u16be();
        ByteReader data = chunk.sub(size);
        if (chunk.failed())
            return false;
        const std::string sub_name = chunk_id(id);
        if (sub_name == "COLR") {
            const long red = data.u8(), green = data.u8(), blue = data.u8();
            if (data.failed())
                return false;
            record.rgb = red << 16 | green << 8 | blue;
        } else if (sub_name == "FLAG") {
            const uint16_t flags = data.u16be();
            if (data.failed())
                return false;
            record.double_sided = flags & 0x100;
            record.smooth = flags & 4;
        } else {
            debugf("ignoring sub chunk %s\n", sub_name.c_str());
            if (!is_surface_sub_chunk(sub_name))
                load_note("LightWave object: surface '%s' of the SURF chunk at offset %zu holds a "
                          "%s sub-chunk, which is of no kind the format knows - left out\n",
                          name.c_str(), at, sub_name.c_str());
        }
    }
    return true;
}

void LightwaveObjectReader::finish()
{
    size_t unnamed = 0;
    for (auto &[surface, number] : surfaces_) {
        // A number that names no surface leaves the new surface's material
        // (1), a valid one.
        if (number < 1 || size_t(number) > table_.size()) {
            unnamed++;
            continue;
        }
        SurfaceRecord &record = table_[number - 1];
        if (record.material < 0)
            record.material = rgb_to_index(record.rgb);
        surface_set_col(surface, record.material);
        surface_set_twosided(surface, record.double_sided);
        surface_set_shading(surface, record.smooth);
    }
    if (unnamed)
        load_note("LightWave object: %zu polygons name surfaces the SRFS chunk does not list (it "
                  "lists %zu) - given the default material\n",
                  unnamed, table_.size());
    // Each new vertex went in front.
    list_reverse(&object_->vertexlist);
}

// What follows the form is no part of the object, as its size says: the
// chunks found there, or the bytes, are told as left out.
void tell_past_the_form(ByteReader &reader)
{
    const size_t form_end = reader.offset();
    if (reader.at_end())
        return;
    // A form's last chunk of an odd size may have its pad byte after it.
    if (reader.left() == 1 && form_end % 2 && *reader.here() == 0)
        return;
    size_t chunks = 0;
    std::string first;
    while (reader.left() >= 8) {
        unsigned char id[4];
        reader.bytes(id, 4);
        const uint32_t size = reader.u32be();
        if (!std::all_of(id, id + 4, [](unsigned char c) { return c >= 0x20 && c <= 0x7e; }) ||
            !reader.has(size))
            break;
        if (!chunks++)
            first = chunk_id(id);
        reader.skip(size + (size % 2 && reader.left() > size));
    }
    if (chunks)
        load_geometry_note("LightWave object: the form's size ends it at offset %zu, before %zu chunks "
                  "of the file (the first %s) - left out\n",
                  form_end, chunks, first.c_str());
    else
        load_note("LightWave object: %zu bytes follow the form's end at offset %zu - left out\n",
                  reader.size() - form_end, form_end);
}

// second_generation: NULL to refuse an LWO2 form with a dialog.
VorlObject *read_lightwave_object(const char *path, bool *second_generation)
{
    std::vector<unsigned char> bytes;
    if (!read_whole_file(path, &bytes)) {
        load_note("can't open file '%s'\n", path);
        return nullptr;
    }
    ByteReader reader(bytes);
    unsigned char id[4], type[4];
    reader.bytes(id, 4);
    const uint32_t form_size = reader.u32be();
    if (reader.failed()) {
        load_note("error reading start of file '%s'\n", path);
        return nullptr;
    }
    if (memcmp(id, "FORM", 4) != 0) {
        load_note("file '%s' is not an IFF \n", path);
        return nullptr;
    }
    if (!reader.bytes(type, 4)) {
        load_note("error reading IFF file type\n");
        return nullptr;
    }
    debugf("load lightwave object file header:");
    debugf("type %s Size %d\n", chunk_id(type).c_str(), (int)form_size);
    if (memcmp(type, "LWO2", 4) == 0) {
        // A scene names all its refused objects in one note of its own.
        if (second_generation) {
            *second_generation = true;
            return nullptr;
        }
        message_dialog("This Lightwave importer does not support Lightwave 6 objects\n"
                       "An importer plug-in for newer LightWave objects (a .p file in "
                       "%s/plugins) can read them.",
                       VORL_HOME ? VORL_HOME : ".");
        printf("Cannot import LightWave 6 object file\n");
        return nullptr;
    }
    if (memcmp(type, "LWOB", 4) != 0) {
        load_note("File is not a lightwave object IFF\n");
        return nullptr;
    }

    display_message("loading %s", path);
    VorlObject *object = vorl_new_object();
    if (!object)
        return nullptr;
    bool good;
    {
        LightwaveObjectReader lightwave(path, object);
        good = lightwave.read_chunks(&reader, size_t(8) + form_size);
        if (good)
            lightwave.finish();
    }
    if (good && object_tree_find_non_finite(object)) {
        load_note("LightWave object '%s': a position lies beyond the range of numbers\n", path);
        good = false;
    }
    if (!good) {
        object_free(object);
        return nullptr;
    }
    tell_past_the_form(reader);
    display_message("calculating normals for object");
    object_calc_normals_force(object);
    display_message("done");
    return object;
}

} // namespace

VorlObject *load_lightwave_object(const char *path)
{
    return read_lightwave_object(path, nullptr);
}

VorlObject *load_lightwave_scene_object(const char *path, bool *second_generation)
{
    return read_lightwave_object(path, second_generation);
}

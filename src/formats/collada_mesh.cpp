// collada_mesh.cpp: a COLLADA mesh into objects. Every primitive element
// becomes surfaces whose corners take positions and texture coordinates
// from the mesh's sources; elements of a textured material get an object
// of their own, all others share one. Vertices are shared within an object
// wherever positions are exactly equal, found through a hash.
#include "formats/collada_scene.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"

#include <cstdio>
#include <memory>

namespace collada {

namespace {

// Drops the first character, the '#' of a reference; an empty reference stays empty.
std::string without_first(const std::string &reference)
{
    return reference.empty() ? std::string() : reference.substr(1);
}

// The source of the POSITION input of the mesh's first vertices element
// (the last such input); "" when there is none.
std::string position_source_id(const Mesh &mesh)
{
    std::string id;
    if (mesh.vertices.empty())
        return id;
    for (const Input &input : mesh.vertices.front().inputs)
        if (input.semantic == "POSITION")
            id = without_first(input.source);
    return id;
}

const Source *find_source(const std::map<std::string, const Source *> &sources, const std::string &id)
{
    auto found = sources.find(id);
    return found == sources.end() ? nullptr : found->second;
}

}  // namespace

// Later inputs of the same semantic overwrite earlier ones. step counts every input, of any
// semantic, so all of a corner's indices are stepped over: VERTEX 0, NORMAL 1, TEXCOORD 2 gives
// step 3. Positions come from the mesh's POSITION source, not the VERTEX input's own source;
// normals get an offset but no source. A negative offset returns before step is set.
InputSemanticSource::InputSemanticSource(const std::vector<Input> &inputs,
                                         const std::map<std::string, const Source *> &sources,
                                         const std::string &position_source)
{
    for (const Input &input : inputs) {
        if (input.offset < 0) {
            problem = "an input with a negative offset";
            return;
        }
        size_t offset = size_t(input.offset);
        if (offset > highest_offset)
            highest_offset = offset;
        auto take = [&](bool &has, size_t &input_offset, std::string &source_id) {
            has = true;
            input_offset = offset;
            source_id = without_first(input.source);
        };
        if (input.semantic == "VERTEX")
            take(has_vertex, vertex_offset, vertex_source_id);
        else if (input.semantic == "NORMAL")
            take(has_normal, normal_offset, normal_source_id);
        else if (input.semantic == "TEXCOORD")
            take(has_texcoord, texcoord_offset, texcoord_source_id);
    }
    step = highest_offset + 1;
    // The values and stride of a source; false with the problem set when
    // there is no such source.
    auto take_source = [&](const std::string &id, const char *what, const std::vector<float> **values,
                           size_t *stride) {
        const Source *source = find_source(sources, id);
        // A stride below 1 counts as unknown, so process_plist never divides by zero.
        if (!source || source->stride < 1) {
            problem = std::string(what) + " from an unknown source '" + id + "'";
            return false;
        }
        *values = &source->values;
        *stride = size_t(source->stride);
        return true;
    };
    // Texture coordinates are checked first, so their problem is the one reported when both
    // sources are bad.
    if (has_texcoord &&
        !take_source(texcoord_source_id, "texture coordinates", &texcoord_values, &texcoord_stride))
        return;
    if (!has_vertex)
        problem = "no VERTEX input";
    else
        take_source(position_source, "positions", &position_values, &position_stride);
}

// One record per whole corner of step indices; a trailing partial corner is dropped, and
// convert_element notes it. A corner reaching past its source stays in the list marked invalid, so
// its surface is skipped without shifting later corners. Example: step 2, vertex offset 0, stride
// 3, indices 4 7 read positions[12..14].
std::vector<CornerRecord> process_plist(const std::vector<Index> &indices,
                                        const InputSemanticSource &inputs)
{
    std::vector<CornerRecord> records;
    const size_t n = indices.size();
    if (inputs.step == 0 || !inputs.position_values)
        return records;
    records.reserve(n / inputs.step);
    const std::vector<float> &positions = *inputs.position_values;
    // Testing n - i instead of i + step never reads past the index list and can't overflow.
    for (size_t i = 0; i < n && n - i >= inputs.step; i += inputs.step) {
        CornerRecord record;
        const size_t e = indices[i + inputs.vertex_offset];
        const size_t first = e * inputs.position_stride;
        // Dividing back catches e * stride overflowing size_t; the size tests then hold all three
        // values in range.
        if (first / inputs.position_stride == e && first < positions.size() &&
            positions.size() - first >= 3) {
            record.x = positions[first];
            record.y = positions[first + 1];
            record.z = positions[first + 2];
            record.position_index = long(e);
        } else {
            record.valid = false;
        }
        if (inputs.has_texcoord) {
            const std::vector<float> &texcoords = *inputs.texcoord_values;
            const size_t g = indices[i + inputs.texcoord_offset];
            const size_t at = g * inputs.texcoord_stride;
            if (at / inputs.texcoord_stride == g && at < texcoords.size() && texcoords.size() - at >= 2) {
                record.u = texcoords[at];
                record.v = texcoords[at + 1];
            } else {
                record.valid = false;
            }
        }
        records.push_back(record);
    }
    return records;
}

namespace {

// The surface type given to lines and linestrips; all other kinds leave the type as made.
constexpr int kLineType = 2;

// Builds the surfaces of one primitive element into its target object.
class SurfaceBuilder {
public:
    SurfaceBuilder(VorlObject *target, VertexAtPoint *vertices, int material, int type)
        : target_(target), vertices_(vertices), material_(material), type_(type)
    {
    }
    // The target's vertex at the record's position, found or made.
    Vertex *vertex_of(const CornerRecord &record)
    {
        point3_t position = {record.x, record.y, record.z};
        return vertices_->reuse(target_, position);
    }
    // Checks before any vertex is made for the surface.
    bool usable(const CornerRecord *const *records, size_t count)
    {
        // Over kMaxSurfaceCorners corners, or any invalid one, skips the whole surface and counts
        // it once.
        bool ok = count <= size_t(kMaxSurfaceCorners);
        for (size_t k = 0; ok && k < count; k++)
            ok = records[k]->valid;
        if (!ok)
            skipped_++;
        return ok;
    }
    void skip(size_t surfaces) { skipped_ += surfaces; }
    // Corners read that no surface takes.
    void leave(size_t corners) { unused_ += corners; }
    // A surface with these corners, in order, each at its vertex.
    void emit(const CornerRecord *const *records, Vertex *const *vertices, size_t count)
    {
        SurfaceMade surface(new_surface());
        if (!surface.get())
            return;
        surface_set_col(surface.get(), material_);
        if (type_)
            surface_set_type(surface.get(), type_);
        listitem *tail = nullptr;
        // Each call returns the new tail, passed back so the next corner is appended after it,
        // keeping corner order.
        for (size_t k = 0; k < count; k++)
            tail = surface_add_vertex_fast(surface.get(), vertices[k], records[k]->u,
                                           records[k]->v, tail);
        // The builder lets go of the surface only after it has been attached to the target.
        object_add_surface_head(target_, surface.get());
        surface.release();
    }
    // A surface whose vertices are looked up in corner order.
    void polygon(const CornerRecord *const *records, size_t count)
    {
        // An empty corner list makes nothing and counts no skip.
        if (count == 0 || !usable(records, count))
            return;
        std::vector<Vertex *> vertices(count);
        for (size_t k = 0; k < count; k++)
            vertices[k] = vertex_of(*records[k]);
        emit(records, vertices.data(), count);
    }
    size_t skipped() const { return skipped_; }
    size_t unused() const { return unused_; }

private:
    VorlObject *target_;
    VertexAtPoint *vertices_;
    int material_;
    int type_;
    size_t skipped_ = 0;
    size_t unused_ = 0;
};

enum class Kind { triangles, polylist, tristrips, trifans, polygons, linestrips, lines };

// Indexed by the enum's value, so this list keeps Kind's order.
const char *kind_name(Kind kind)
{
    static const char *const names[] = {"triangles", "polylist", "tristrips", "trifans",
                                        "polygons", "linestrips", "lines"};
    return names[int(kind)];
}

void build_surfaces(Kind kind, const Primitive &element, const std::vector<CornerRecord> &r,
                    SurfaceBuilder &builder)
{
    const size_t n = r.size();
    switch (kind) {
    case Kind::triangles: {
        // A negative count reads as 0; surfaces beyond the full triangles count as skipped,
        // leftover corners as unused. Example: count 4 with 10 records makes 3 triangles, skips 1,
        // leaves 1 corner.
        size_t wanted = element.count > 0 ? size_t(element.count) : 0;
        size_t made = wanted < n / 3 ? wanted : n / 3;
        for (size_t t = 0; t < made; t++) {
            const CornerRecord *corners[3] = {&r[3 * t], &r[3 * t + 1], &r[3 * t + 2]};
            builder.polygon(corners, 3);
        }
        builder.skip(wanted - made);
        builder.leave(n - 3 * made);
        break;
    }
    case Kind::polylist: {
        const std::vector<Index> &counts = static_cast<const Polylist &>(element).vcount;
        size_t next = 0;
        for (size_t k = 0; k < counts.size(); k++) {
            // next never exceeds n, so n - next can't wrap; the first polygon running past the
            // records skips itself and all later ones.
            if (counts[k] > n - next) {
                builder.skip(counts.size() - k);
                break;
            }
            std::vector<const CornerRecord *> corners(counts[k]);
            for (size_t c = 0; c < counts[k]; c++)
                corners[c] = &r[next + c];
            next += counts[k];
            builder.polygon(corners.data(), corners.size());
        }
        break;
    }
    case Kind::tristrips:
        // Fewer than three corners make no triangle and all count as unused.
        builder.leave(n < 3 ? n : 0);
        for (size_t c = 2; c < n; c++) {
            const CornerRecord *corners[3];
            // Triangle c takes corners c, c-1, c-2 reordered by parity: c = 3 gives 3, 2, 1; c = 4
            // gives 4, 2, 3.
            if (c == 2)
                corners[0] = &r[0], corners[1] = &r[1], corners[2] = &r[2];
            else if (c % 2 == 1)
                corners[0] = &r[c], corners[1] = &r[c - 1], corners[2] = &r[c - 2];
            else
                corners[0] = &r[c], corners[1] = &r[c - 2], corners[2] = &r[c - 1];
            if (!builder.usable(corners, 3))
                continue;
            // After the first triangle the vertices are looked up newest first.
            Vertex *vertices[3];
            // Lookups go c, c-1, c-2 in every case, so vertices made new are made in the same
            // order whatever the corner order.
            if (c == 2 || c % 2 == 1) {
                for (int k = 0; k < 3; k++)
                    vertices[k] = builder.vertex_of(*corners[k]);
            } else {
                vertices[0] = builder.vertex_of(r[c]);
                vertices[2] = builder.vertex_of(r[c - 1]);
                vertices[1] = builder.vertex_of(r[c - 2]);
            }
            builder.emit(corners, vertices, 3);
        }
        break;
    case Kind::trifans:
        builder.leave(n < 3 ? n : 0);
        // Each fan triangle is c, 0, c-1; looking the centre up first makes it the first vertex
        // made.
        if (n >= 3 && r[0].valid)
            builder.vertex_of(r[0]);  // the centre is looked up first
        for (size_t c = 2; c < n; c++) {
            const CornerRecord *corners[3] = {&r[c], &r[0], &r[c - 1]};
            builder.polygon(corners, 3);
        }
        break;
    case Kind::polygons:
    // Each index list is one surface of all its corners, skipped whole past kMaxSurfaceCorners.
    case Kind::linestrips: {
        std::vector<const CornerRecord *> corners(n);
        for (size_t c = 0; c < n; c++)
            corners[c] = &r[c];
        builder.polygon(corners.data(), n);
        break;
    }
    case Kind::lines:
        // Corners pair into two-corner surfaces; an odd last corner counts as one skipped surface.
        for (size_t i = 0; i + 1 < n; i += 2) {
            const CornerRecord *corners[2] = {&r[i], &r[i + 1]};
            builder.polygon(corners, 2);
        }
        builder.skip(n % 2);
        break;
    }
}

// One target object with its vertex table.
struct Target {
    VorlObject *object = nullptr;
    VertexAtPoint vertices;
    // The vertex table is bound to its object, so vertices are shared only within one object.
    explicit Target(VorlObject *o) : object(o), vertices(o) {}
};

// The element's own parse problem is reported before its input problem, and either skips it.
// Elements of a textured material get a new object with its own vertex table; lines and linestrips
// never do, and everything else goes into shared. Each index list is cut into corners and built
// separately, with one set of counts noted at the end.
void convert_element(Kind kind, const Primitive &element, const BindingMap &bindings,
                     const std::map<std::string, const Source *> &sources,
                     const std::string &position_source, Target &shared,
                     std::vector<VorlObject *> &result)
{
    InputSemanticSource inputs(element.inputs, sources, position_source);
    const std::string &problem = element.problem.empty() ? inputs.problem : element.problem;
    if (!problem.empty()) {
        note("COLLADA: %s element skipped: %s\n", kind_name(kind), problem.c_str());
        return;
    }
    if (!element.unread.empty())
        note("COLLADA: %s element: %s\n", kind_name(kind), element.unread.c_str());
    VorlMaterial *material = nullptr;
    int index = 1;  // unbound symbols keep the default material
    if (!get_vorl_material(element.material, bindings, &material, &index) &&
        !element.material.empty())
        note("COLLADA: %s element: material symbol %s is bound to no material, the default "
             "material given\n",
             kind_name(kind), element.material.c_str());
    bool lines = kind == Kind::linestrips || kind == Kind::lines;
    std::unique_ptr<Target> own;
    // A material without a texture leaves material->texture_id at -1, so its surfaces go into the
    // shared object.
    if (!lines && material && material->texture_id != -1) {
        VorlObject *object = vorl_new_object();
        if (!object)
            return;
        object_texture_set(object, material->texture_id);
        own.reset(new Target(object));
    }
    Target &target = own ? *own : shared;
    SurfaceBuilder builder(target.object, &target.vertices, index, lines ? kLineType : 0);
    size_t cut_short = 0;
    for (const P &list : element.index_lists) {
        // Counts index lists whose length isn't a multiple of step, i.e. ends in a dropped partial
        // corner.
        cut_short += list.indices.size() % inputs.step ? 1 : 0;
        build_surfaces(kind, element, process_plist(list.indices, inputs), builder);
    }
    if (cut_short)
        note("COLLADA: %s element: %zu index lists end in a corner cut short (not %zu indices), "
             "left out\n",
             kind_name(kind), cut_short, inputs.step);
    if (builder.unused())
        note("COLLADA: %s element: %zu corners that make no surface of its count left out\n",
             kind_name(kind), builder.unused());
    if (builder.skipped())
        note(
            "COLLADA: %s element: %zu surfaces with missing or out-of-range corners skipped\n",
            kind_name(kind), builder.skipped());
    // Only the element's own object is added here; the shared one is added by
    // convert_to_vorl_object.
    if (own)
        result.push_back(own->object);
}

template <typename T>
void convert_all(Kind kind, const element<T> &elements, const BindingMap &bindings,
                 const std::map<std::string, const Source *> &sources,
                 const std::string &position_source, Target &shared,
                 std::vector<VorlObject *> &result)
{
    for (const T &element : elements)
        convert_element(kind, element, bindings, sources, position_source, shared, result);
}

}  // namespace

// Elements are converted kind by kind in a fixed order, so objects of their own come first in the
// result and the shared object last. The shared object is kept only if some element gave it a
// surface, otherwise freed; if it can't be made the result is empty.
std::vector<VorlObject *> convert_to_vorl_object(const Mesh &mesh, const BindingMap &bindings)
{
    std::vector<VorlObject *> result;
    const std::string position_source = position_source_id(mesh);
    std::map<std::string, const Source *> sources;
    // Sources are looked up by id; of two with one id the later is kept.
    for (const Source &source : mesh.sources)
        sources[source.id] = &source;
    VorlObject *object = vorl_new_object();
    if (!object)
        return result;
    Target shared(object);
    convert_all(Kind::triangles, mesh.triangles, bindings, sources, position_source, shared, result);
    convert_all(Kind::polylist, mesh.polylists, bindings, sources, position_source, shared, result);
    convert_all(Kind::tristrips, mesh.tristrips, bindings, sources, position_source, shared, result);
    convert_all(Kind::trifans, mesh.trifans, bindings, sources, position_source, shared, result);
    convert_all(Kind::polygons, mesh.polygons, bindings, sources, position_source, shared, result);
    convert_all(Kind::linestrips, mesh.linestrips, bindings, sources, position_source, shared, result);
    convert_all(Kind::lines, mesh.lines, bindings, sources, position_source, shared, result);
    if (shared.object->surfacelist)
        result.push_back(shared.object);
    else
        object_free(shared.object);
    return result;
}

// Only the first geometry library is searched, and the first geometry with the id is returned.
const Geometry *find_geometry(const std::string &id)
{
    if (library_geometries.empty())
        return nullptr;
    for (const Geometry &geometry : library_geometries.front().geometries)
        if (geometry.id == id)
            return &geometry;
    return nullptr;
}

// An unknown id or a geometry without a mesh gives no objects after a note; only the first mesh is
// converted.
std::vector<VorlObject *> create_geometry_instance(const std::string &id, const BindingMap &bindings)
{
    const Geometry *geometry = find_geometry(id);
    if (!geometry) {
        note("ERROR: can't find geometry %s in library\n", id.c_str());
        return {};
    }
    if (geometry->meshes.empty()) {
        note("COLLADA: geometry %s holds no mesh that is read (convex meshes and splines are "
             "not), left out\n",
             id.c_str());
        return {};
    }
    if (geometry->meshes.size() > 1)
        note("COLLADA: geometry %s: only the first of its %zu meshes is read\n", id.c_str(),
             geometry->meshes.size());
    return convert_to_vorl_object(geometry->meshes.front(), bindings);
}

}  // namespace collada

// object_buffers.cpp: objects' meshes in GL vertex buffers, one set per group of sharing contexts.
//
// Each view has a GL context; contexts made to share their objects (Togl's
// -sharelist) form one group, found by a probe when a view first draws,
// and every other context is a group of its own. An object has one vertex
// and one index buffer in each group that draws it. The mesh is built once
// for all of them (and again when its key changes), its arrays kept until
// every group has its copy. A buffer is deleted only with a context of its
// group current: when its object goes, its names wait in the group's list
// until one of them is; when the last view of a group goes, the group's
// buffers go with it (deleted while its widget lives), and no other
// group's are touched.
//
// Where GL can draw from memory in place (GL_AMD_pinned_memory, which
// Mesa's software rasterisers have), a large mesh's vertex and index
// arrays become its buffers' storage: nothing is copied, and the arrays
// live as long as a buffer uses them. Elsewhere GL gets a copy, and the
// arrays go once every group has its own.
#define GL_GLEXT_PROTOTYPES 1

#include "view/object_buffers.h"
#include "model/alloc.h"
#include "model/object_class.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_set>

#include <unistd.h>

#ifndef GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD
#define GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD 0x9160
#endif

// A mesh's vertex and index arrays that buffers use in place.
struct PinnedArrays {
    MeshArray<MeshVertex> vertices;
    MeshArray<uint32_t> indices;
};

namespace {

// Contexts that share their buffers.
struct ShareGroup {
    unsigned id;
    int views;                       // views in it that have not gone
    bool pins;                       // its GL draws from memory in place
    std::vector<GLuint> garbage;     // names of objects gone, deleted when current
    // The arrays garbage buffers use in place, kept until they are deleted.
    std::vector<std::shared_ptr<const PinnedArrays>> garbage_arrays;
    std::unordered_set<GLuint> live; // every name made in it and not deleted
};

// A view's context, from its first frame.
struct ViewContext {
    VorlViewWin *view;
    bool usable;    // GL 1.5 or later: vertex buffers
    unsigned group; // its share group
};

std::vector<ShareGroup> groups;
std::vector<ViewContext> contexts;
unsigned next_group_id = 1;
unsigned long long next_generation = 1;
unsigned long builds = 0;
long held = 0;
// Frames still to be followed by giving the heap back (object_buffers_after_swap).
size_t trims_due = 0;
bool enabled = true;

ShareGroup *group_by_id(unsigned id)
{
    for (ShareGroup &group : groups)
        if (group.id == id)
            return &group;
    return nullptr;
}

size_t live_groups()
{
    size_t n = 0;
    for (const ShareGroup &group : groups)
        n += group.views > 0;
    return n;
}

ViewContext *context_of(const VorlViewWin *view)
{
    for (ViewContext &context : contexts)
        if (context.view == view)
            return &context;
    return nullptr;
}

bool gl_has_pinned_memory()
{
    const char *extensions = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    return extensions && strstr(extensions, "GL_AMD_pinned_memory");
}

bool gl_has_buffers()
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!version)
        return false;
    int major = 0, minor = 0;
    if (sscanf(version, "%d.%d", &major, &minor) < 2)
        return false;
    return major > 1 || (major == 1 && minor >= 5);
}

// Whether the contexts of other and of view (current, and holding no
// buffer of ours yet) share their objects: a buffer made in other's is
// known in view's. view is current again afterwards.
bool shares_with(VorlViewWin *other, VorlViewWin *view)
{
    other->set_current();
    GLuint probe = 0;
    glGenBuffers(1, &probe);
    glBindBuffer(GL_ARRAY_BUFFER, probe);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    view->set_current();
    const bool shared = probe && glIsBuffer(probe);
    other->set_current();
    glDeleteBuffers(1, &probe);
    view->set_current();
    return shared;
}

// The group of a view's context new to us: that of a context it shares
// with, else a new one.
unsigned group_for(VorlViewWin *view)
{
    for (const ViewContext &context : contexts) {
        const ShareGroup *group = group_by_id(context.group);
        if (context.usable && group && group->views > 0 && context.view->togl &&
            shares_with(context.view, view))
            return context.group;
    }
    groups.push_back({next_group_id++, 0, gl_has_pinned_memory(), {}, {}, {}});
    return groups.back().id;
}

// The names of objects gone, deleted in their group (a context of which is
// current now).
void delete_garbage(ShareGroup &group)
{
    if (group.garbage.empty())
        return;
    glDeleteBuffers((GLsizei)group.garbage.size(), group.garbage.data());
    for (GLuint name : group.garbage)
        group.live.erase(name);
    group.garbage.clear();
    group.garbage_arrays.clear();
    // The last meshes went (a cleared scene): what GL kept of their
    // buffers, and of the frames that drew them, is free only now and as
    // each view draws its first frame without them, after the clearing
    // gave memory back.
    if (held == 0)
        trims_due = std::max<size_t>(contexts.size(), 1);
}

size_t page_rounded(size_t bytes)
{
    static const size_t page = (size_t)sysconf(_SC_PAGESIZE);
    return (bytes + page - 1) / page * page;
}

// Makes the buffer use bytes at data in place. Results: false when GL
// refused.
bool pin_buffer(GLuint name, const void *data, size_t bytes)
{
    glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, name);
    glBufferData(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, (GLsizeiptr)page_rounded(bytes), data,
                 GL_STATIC_DRAW);
    glBindBuffer(GL_EXTERNAL_VIRTUAL_MEMORY_BUFFER_AMD, 0);
    return glGetError() == GL_NO_ERROR;
}

// Writes into the buffer through a mapping, in place: what write leaves
// alone stands. Results: false when GL could not map the buffer.
template <typename Write> bool write_mapped(GLenum target, GLuint buffer, Write write)
{
    glBindBuffer(target, buffer);
    void *data = glMapBuffer(target, GL_WRITE_ONLY);
    if (data)
        write(data);
    const bool written = data && glUnmapBuffer(target);
    glBindBuffer(target, 0);
    return written;
}

template <typename T> bool in_own_pages(const MeshArray<T> &array)
{
    return is_page_block(array.capacity() * sizeof(T));
}

// The share group of a view whose own context is current; NULL when the
// view cannot draw from buffers.
ShareGroup *current_group_of(VorlViewWin *view)
{
    if (!enabled || !view || !view->togl || VorlWin::get_current() != view ||
        render_mode != GL_RENDER || backbuffer_select || old_opengl)
        return nullptr;
    ViewContext *context = context_of(view);
    if (!context) {
        const bool usable = gl_has_buffers();
        const unsigned group = usable ? group_for(view) : 0;
        contexts.push_back({view, usable, group});
        context = &contexts.back();
        if (ShareGroup *g = group_by_id(group))
            g->views++;
    }
    ShareGroup *group = context->usable ? group_by_id(context->group) : nullptr;
    if (group)
        delete_garbage(*group);
    return group;
}

} // namespace

// One object's mesh and its copies in the share groups that draw it.
struct ObjectBuffers {
    ObjectBuffers() { held++; }
    ~ObjectBuffers() { held--; }
    ObjectBuffers(const ObjectBuffers &) = delete;
    ObjectBuffers &operator=(const ObjectBuffers &) = delete;

    struct Upload {
        unsigned group;
        GLuint vertex_buffer;
        GLuint index_buffer;
        GLuint extra_buffer; // texture coordinates, then edge flags
        unsigned long long generation;
        unsigned long long positions; // the positions_version it holds
        unsigned long long splits;    // the splits_version it holds
        std::shared_ptr<const PinnedArrays> pinned; // what the buffers use in place
    };

    MeshKey key;
    bool built = false;
    bool flags_applied = false;
    unsigned long long generation = 0; // changes with every new mesh
    // Changes with every move of the object's vertices that kept the mesh.
    unsigned long long positions_version = 0;
    // The positions_version the mesh's quads were split at, and what
    // changes whenever a quad's diagonal does (its indices then too).
    unsigned long long split_positions = 0;
    unsigned long long splits_version = 0;
    ObjectMesh mesh;
    bool arrays_held = false; // mesh's arrays still held for an upload
    unsigned long long arrays_positions = 0; // the positions_version they hold
    // The current mesh's vertex and index arrays, once buffers use them in
    // place (taken out of mesh).
    std::shared_ptr<PinnedArrays> pinned;
    size_t vertex_count = 0, texcoord_count = 0, edge_flag_count = 0, index_count = 0;
    std::vector<Upload> uploads;

    // Builds the mesh's arrays: for a new key (a new generation), or again
    // with the same key for a group that has no copy (same generation).
    // in_place: the group draws from the arrays in place, so that they stay
    // readable, and outlines may draw from the filled triangles' indices.
    void build(VorlObject *object, const MeshKey &new_key, bool apply_flags, bool new_mesh,
               bool in_place)
    {
        builds++;
        mesh.build(object, new_key, apply_flags, in_place);
        key = new_key;
        built = true;
        flags_applied = apply_flags;
        arrays_held = true;
        arrays_positions = positions_version;
        split_positions = positions_version;
        vertex_count = mesh.vertices.size();
        texcoord_count = mesh.texcoords.size();
        edge_flag_count = mesh.edge_flags.size();
        index_count = mesh.indices.size();
        if (new_mesh) {
            generation = next_generation++;
            pinned.reset();
        }
    }

    // The vertex and index arrays of the current mesh, wherever they are.
    const MeshVertex *vertex_data() const
    {
        return pinned ? pinned->vertices.data() : mesh.vertices.data();
    }
    const uint32_t *index_data() const
    {
        return pinned ? pinned->indices.data() : mesh.indices.data();
    }
    // The index array where the processor reads it: NULL once only GL
    // holds it.
    const uint32_t *readable_indices() const
    {
        return pinned || arrays_held ? index_data() : nullptr;
    }

    // Whether the group's buffers can use the arrays in place: large ones,
    // taken out of the mesh for it the first time.
    bool pinnable(const ShareGroup &group)
    {
        if (pinned)
            return true;
        if (!group.pins || !arrays_held || !in_own_pages(mesh.vertices) ||
            !in_own_pages(mesh.indices))
            return false;
        pinned = std::make_shared<PinnedArrays>();
        pinned->vertices.swap(mesh.vertices);
        pinned->indices.swap(mesh.indices);
        return true;
    }

    // The upload of a group, made when missing; uploads of groups whose
    // views are all gone are dropped (their names went with them).
    Upload &upload_for(const ShareGroup &group)
    {
        uploads.erase(std::remove_if(uploads.begin(), uploads.end(),
                                     [](const Upload &u) {
                                         const ShareGroup *g = group_by_id(u.group);
                                         return !g || g->views == 0;
                                     }),
                      uploads.end());
        for (Upload &upload : uploads)
            if (upload.group == group.id)
                return upload;
        uploads.push_back({group.id, 0, 0, 0, 0, 0, 0, nullptr});
        return uploads.back();
    }

    GLuint new_name(ShareGroup &group)
    {
        GLuint name = 0;
        glGenBuffers(1, &name);
        group.live.insert(name);
        return name;
    }

    // Gives the group's buffers the arrays: in place where it can, else as
    // a copy. Results: false when GL could not take them.
    bool copy_into(ShareGroup &group, Upload &upload)
    {
        if (!upload.vertex_buffer) {
            upload.vertex_buffer = new_name(group);
            upload.index_buffer = new_name(group);
        }
        const size_t texcoord_bytes = texcoord_count * sizeof(float);
        if (!upload.extra_buffer && texcoord_bytes + edge_flag_count > 0)
            upload.extra_buffer = new_name(group);
        // Errors queued before are not this copy's.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
        }
        const size_t vertex_bytes = vertex_count * sizeof(MeshVertex);
        const size_t index_bytes = index_count * sizeof(uint32_t);
        const bool in_place = pinnable(group) &&
                              pin_buffer(upload.vertex_buffer, vertex_data(), vertex_bytes) &&
                              pin_buffer(upload.index_buffer, index_data(), index_bytes);
        if (!in_place) {
            glBindBuffer(GL_ARRAY_BUFFER, upload.vertex_buffer);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertex_bytes, vertex_data(), GL_STATIC_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upload.index_buffer);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)index_bytes, index_data(),
                         GL_STATIC_DRAW);
        }
        if (upload.extra_buffer) {
            glBindBuffer(GL_ARRAY_BUFFER, upload.extra_buffer);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(texcoord_bytes + edge_flag_count), nullptr,
                         GL_STATIC_DRAW);
            glBufferSubData(GL_ARRAY_BUFFER, 0, (GLsizeiptr)texcoord_bytes, mesh.texcoords.data());
            glBufferSubData(GL_ARRAY_BUFFER, (GLintptr)texcoord_bytes, (GLsizeiptr)edge_flag_count,
                            mesh.edge_flags.data());
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // The arrays the buffers used in place before are free now.
        upload.pinned = in_place ? pinned : nullptr;
        if (glGetError() != GL_NO_ERROR) {
            upload.generation = 0;
            return false;
        }
        upload.generation = generation;
        upload.positions = arrays_positions;
        upload.splits = splits_version;
        return true;
    }

    // The held arrays take the vertices' positions now (in place arrays
    // too: the buffers drawing from them see the move at once).
    void move_array_positions(VorlObject *object)
    {
        MeshVertex *vertices = pinned ? pinned->vertices.data() : mesh.vertices.data();
        if (vertices)
            mesh.write_positions(object, vertices->position, sizeof(MeshVertex));
        arrays_positions = positions_version;
    }

    // The group's copy of the mesh takes the vertices' positions now, in
    // place: the rest of it stands. Results: false when GL could not map
    // the buffer (its copy is then made again).
    bool move_positions_in(VorlObject *object, Upload &upload)
    {
        const bool moved = write_mapped(GL_ARRAY_BUFFER, upload.vertex_buffer, [&](void *data) {
            MeshVertex *vertices = static_cast<MeshVertex *>(data);
            mesh.write_positions(object, vertices->position, sizeof(MeshVertex));
        });
        if (moved)
            upload.positions = positions_version;
        return moved;
    }

    // The quads' diagonals decided again after a move, once for every
    // group: the index array, while the processor holds it, takes the
    // quads that changed at once (buffers that use it in place with it).
    void resplit_quads(VorlObject *object)
    {
        uint32_t *indices = pinned        ? pinned->indices.data()
                            : arrays_held ? mesh.indices.data()
                                          : nullptr;
        if (mesh.resplit_quads(object, indices) > 0)
            splits_version++;
        split_positions = positions_version;
    }

    // The group's copy of the index array takes the quads' diagonals now.
    // Results: false when GL could not map the buffer.
    bool move_splits_in(Upload &upload)
    {
        const bool moved =
            upload.pinned || write_mapped(GL_ELEMENT_ARRAY_BUFFER, upload.index_buffer,
                                          [&](void *data) {
                                              mesh.write_quad_indices(static_cast<uint32_t *>(data));
                                          });
        if (moved)
            upload.splits = splits_version;
        return moved;
    }

    // Whether the group holds a copy of the current mesh.
    bool copied_in(unsigned group) const
    {
        for (const Upload &upload : uploads)
            if (upload.group == group && upload.generation == generation)
                return true;
        return false;
    }

    // Whether a view still to be drawn in this pass may want a copy: one
    // whose context is not known yet (views get theirs as they first draw)
    // or whose group has none.
    bool copy_awaited() const
    {
        for (listitem *link = view_list; link; link = link->next) {
            const VorlViewWin *view = static_cast<const VorlViewWin *>(link->data);
            if (!view->redraw_pending)
                continue;
            const ViewContext *context = context_of(view);
            if (!context || (context->usable && !copied_in(context->group)))
                return true;
        }
        return false;
    }

    // Once every group drawing now has its copy, and no view waiting to be
    // drawn may want another (the mesh would be built again for it), the
    // arrays the batches do not draw from are let go.
    void release_arrays_when_copied()
    {
        size_t copied = 0;
        for (const Upload &upload : uploads) {
            const ShareGroup *group = group_by_id(upload.group);
            if (upload.generation == generation && group && group->views > 0)
                copied++;
        }
        if (copied < live_groups() || copy_awaited())
            return;
        mesh.vertices = MeshArray<MeshVertex>();
        mesh.texcoords = MeshArray<float>();
        mesh.edge_flags = MeshArray<unsigned char>();
        mesh.indices = MeshArray<uint32_t>();
        arrays_held = false;
    }
};

void BoundMesh::normals() const
{
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(MeshVertex),
                    reinterpret_cast<const void *>(offsetof(MeshVertex, normal)));
}

// An array pointer takes the buffer bound when it is set: the vertex
// buffer is bound again for the pointers set after.
void BoundMesh::texcoords() const
{
    if (!has_texcoords)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, extra_buffer);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void *>(texcoord_offset));
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
}

void BoundMesh::edge_flags() const
{
    if (!has_edge_flags)
        return;
    glBindBuffer(GL_ARRAY_BUFFER, extra_buffer);
    glEnableClientState(GL_EDGE_FLAG_ARRAY);
    glEdgeFlagPointer(0, reinterpret_cast<const void *>(edge_flag_offset));
    glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
}

void BoundMesh::release() const
{
    glDisableClientState(GL_EDGE_FLAG_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

BoundMesh bind_object_mesh(VorlObject *object, VorlViewWin *view, bool proxy, bool filled)
{
    BoundMesh bound;
    ShareGroup *group = current_group_of(view);
    if (!object || !group)
        return bound;
    if (!object->draw_buffers)
        object->draw_buffers = new ObjectBuffers;
    ObjectBuffers &buffers = *object->draw_buffers;
    const MeshKey key = MeshKey::of(object, proxy);
    if (!buffers.built || !(buffers.key == key)) {
        buffers.build(object, key, filled, true, group->pins);
    } else if (filled && !buffers.flags_applied) {
        // The same mesh, built for a wireframe: filled drawing sets the flags.
        buffers.build(object, key, true, false, group->pins);
    }
    // Before any copy is made, so that the arrays copied hold the splits.
    if (buffers.split_positions != buffers.positions_version)
        buffers.resplit_quads(object);
    ObjectBuffers::Upload &upload = buffers.upload_for(*group);
    if (upload.generation == buffers.generation && upload.positions != buffers.positions_version &&
        !buffers.move_positions_in(object, upload))
        upload.generation = 0;
    if (upload.generation == buffers.generation && upload.splits != buffers.splits_version &&
        !buffers.move_splits_in(upload))
        upload.generation = 0;
    if (upload.generation != buffers.generation) {
        if (!buffers.arrays_held && !buffers.pinned)
            buffers.build(object, key, buffers.flags_applied, false, group->pins);
        else if (buffers.arrays_positions != buffers.positions_version)
            buffers.move_array_positions(object);
        if (!buffers.copy_into(*group, upload))
            return bound;
    }
    if (buffers.arrays_held)
        buffers.release_arrays_when_copied();
    // The views draw in turn: each gives back what it binned of a large
    // mesh for the next to reuse, instead of all holding theirs.
    if (drawn_in_parts(buffers.index_count))
        view->release_after_swap = true;
    bound.mesh = &buffers.mesh;
    bound.indices = buffers.readable_indices();
    bound.has_texcoords = buffers.texcoord_count > 0;
    bound.has_edge_flags = buffers.edge_flag_count > 0;
    bound.vertex_buffer = upload.vertex_buffer;
    bound.extra_buffer = upload.extra_buffer;
    bound.texcoord_offset = 0;
    bound.edge_flag_offset = buffers.texcoord_count * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, upload.vertex_buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, upload.index_buffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex),
                    reinterpret_cast<const void *>(offsetof(MeshVertex, position)));
    return bound;
}

void object_positions_moved(VorlObject *object, unsigned long long changes_before)
{
    ObjectBuffers *buffers = object ? object->draw_buffers : nullptr;
    // Only a mesh that was current before the move can follow it.
    if (!buffers || !buffers->built || buffers->key.changes != changes_before ||
        !buffers->mesh.positions_follow_vertices)
        return;
    buffers->key.changes = object->change_count;
    buffers->positions_version++;
}

void free_object_buffers(VorlObject *object)
{
    ObjectBuffers *buffers = object ? object->draw_buffers : nullptr;
    if (!buffers)
        return;
    for (const ObjectBuffers::Upload &upload : buffers->uploads) {
        ShareGroup *group = group_by_id(upload.group);
        if (group && group->views > 0 && upload.vertex_buffer) {
            group->garbage.push_back(upload.vertex_buffer);
            group->garbage.push_back(upload.index_buffer);
            if (upload.extra_buffer)
                group->garbage.push_back(upload.extra_buffer);
            if (upload.pinned)
                group->garbage_arrays.push_back(upload.pinned);
        }
    }
    delete buffers;
    object->draw_buffers = nullptr;
}

void delete_unused_buffers(VorlViewWin *view)
{
    const ViewContext *context = context_of(view);
    ShareGroup *group = context ? group_by_id(context->group) : nullptr;
    if (group && view->togl && VorlWin::get_current() == view)
        delete_garbage(*group);
}

void object_buffers_forget_view(VorlViewWin *view)
{
    const auto context = std::find_if(contexts.begin(), contexts.end(),
                                      [view](const ViewContext &c) { return c.view == view; });
    if (context == contexts.end())
        return;
    ShareGroup *group = group_by_id(context->group);
    contexts.erase(context);
    if (!group || --group->views > 0)
        return;
    // The group's last view: a widget that outlives it keeps its context,
    // and the buffers are deleted in it now.
    if (view->togl && !group->live.empty()) {
        view->set_current();
        const std::vector<GLuint> names(group->live.begin(), group->live.end());
        glDeleteBuffers((GLsizei)names.size(), names.data());
    }
    groups.erase(std::find_if(groups.begin(), groups.end(),
                              [group](const ShareGroup &g) { return &g == group; }));
}

GLuint object_vertex_buffer(VorlObject *object, VorlViewWin *view)
{
    if (!object || !object->draw_buffers)
        return 0;
    const ViewContext *context = context_of(view);
    for (const ObjectBuffers::Upload &upload : object->draw_buffers->uploads)
        if (context && upload.group == context->group)
            return upload.vertex_buffer;
    return 0;
}

void object_buffers_set_enabled(bool on)
{
    enabled = on;
}

unsigned long object_mesh_builds()
{
    return builds;
}

long object_buffers_held()
{
    return held;
}

void object_buffers_after_swap()
{
    if (trims_due == 0 || held != 0) {
        trims_due = 0;
        return;
    }
    trims_due--;
    glFinish();
    give_back_free_memory();
}

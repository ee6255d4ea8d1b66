// object_buffers.h: objects' meshes in GL vertex buffers, one set per group of sharing contexts.
#pragma once

#include "view/object_mesh.h"
#include "view/view.h"

// The object's mesh (built, or rebuilt when its key changed) bound in the
// view's context: its vertex and index buffers bound, vertex positions set
// as the vertex array, normals and texture coordinates ready to enable.
// filled: the caller draws filled surfaces, which set the surfaces'
// triangulation flags. Results: NULL when the view cannot draw from
// buffers now (no current context of its own, a pick frame, a GL without
// buffers): the caller then draws directly.
struct BoundMesh {
    const ObjectMesh *mesh = nullptr;
    // The mesh's index array as the processor reads it; NULL when only GL
    // holds it.
    const uint32_t *indices = nullptr;
    bool has_texcoords = false;
    bool has_edge_flags = false;
    // Turns on the arrays the caller draws with (positions always).
    void normals() const;
    void texcoords() const;
    void edge_flags() const;
    // Turns every array off and unbinds the buffers.
    void release() const;

    // Texture coordinates and edge flags are in a buffer of their own.
    GLuint vertex_buffer = 0;
    GLuint extra_buffer = 0;
    size_t texcoord_offset = 0;
    size_t edge_flag_offset = 0;
};
BoundMesh bind_object_mesh(VorlObject *object, VorlViewWin *view, bool proxy, bool filled);

// Deletes the buffers of objects gone since the view last drew, when its
// context is current (each frame starts with it).
void delete_unused_buffers(VorlViewWin *view);

// The view goes. When it was the last of its share group, the group's
// buffers are deleted while its widget lives (they go with the context
// otherwise) and nothing of them is kept; the other groups' stay.
void object_buffers_forget_view(VorlViewWin *view);
// Frees the views' vertex buffers of the object (the hook of
// notify_release_buffers).
void free_object_buffers(VorlObject *object);
// Only the object's vertex positions changed since its change count was
// changes_before (the hook of notify_positions_moved, model/positions_notice.h): buffers current
// then keep their mesh and take the new positions as each view draws.
void object_positions_moved(VorlObject *object, unsigned long long changes_before);
// After a view's frame is shown: once the scene's last meshes went, the
// first frame of each view without them is followed by giving the heap
// back, as GL frees what it held of them only as those frames are drawn.
void object_buffers_after_swap();

// For tests: drawing from buffers switched off (every object is then drawn
// surface by surface) or on again; the vertex buffer of the object in the
// view's context (0 when it has none); how often a mesh was built; how
// many objects hold meshes.
void object_buffers_set_enabled(bool on);
GLuint object_vertex_buffer(VorlObject *object, VorlViewWin *view);
unsigned long object_mesh_builds();
long object_buffers_held();

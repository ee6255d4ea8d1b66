// object_drawing.cpp: drawing one object and its surfaces.
//
// Objects are drawn from their meshes in GL vertex buffers (object_mesh.cpp,
// object_buffers.cpp), which give the picture the surface-by-surface
// drawing below gives; that drawing stands in where a view cannot draw from
// buffers (a GL without them, no context of the view current).
#define GL_GLEXT_PROTOTYPES 1

#include "model/corner_triangles.h"
#include "model/hidden_vertices.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/subdivision_level.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "view/client_primitives.h"
#include "view/drawn_subdivision.h"
#include "view/object_buffers.h"
#include "view/view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Texture placement of the object being drawn, copied when it is textured.
float repeat_u = 1.0f, repeat_v = 1.0f;
// Added after the repeat scale in texcoord_of: a corner at u 0.5 with repeat 2 and offset 0.25 is
// sent at 0.5 * 2 + 0.25 = 1.25. The values stay from the last textured object until the next one
// overwrites them.
float offset_u = 0.0f, offset_v = 0.0f;

// What the tessellator's vertex callback sends with each corner, and
// whether it reported an error for the polygon being fed.
int tess_texcoords = 0;
// Both flags are set by surface_render_triangulated before it feeds a polygon. They are read only
// when the corners go to GL: the tess_into path sends positions alone.
int tess_normals = 0;
// Set by tess_error_callback, or set up front when the outline crosses itself. Once it is set, no
// more corners are fed and the corner-triangle fill takes over.
int tess_failed = 0;
// Where the corners of the polygon being fed are shown.
const DisplayPositions *tess_shown = nullptr;
// Where the tessellator's triangles go instead of glBegin (a pick pass's
// primitives), or NULL.
ClientPrimitives *tess_into = nullptr;

// With no view, the global proj decides: the drawing counts as perspective when proj is zero.
int view_is_perspective(const VorlViewWin *view)
{
    return view ? view->is_3d() : !proj;
}

// Perspective views fill when prefs.view3dmode is 0; orthographic views follow prefs.filled_orth.
int view_draws_filled(const VorlViewWin *view)
{
    return view_is_perspective(view) ? prefs.view3dmode == 0 : prefs.filled_orth;
}

void vertex_at(const DisplayPositions &shown, const Vertex *vertex)
{
    // Sends the position DisplayPositions gives for the vertex, which can differ from its stored
    // one, so every path here draws where the vertex is shown.
    const point3_t p = shown.of(vertex);
    glVertex3f(p.x, p.y, p.z);
}

const svertex_t *corner_of(const listitem *link)
{
    // Each link of a surface's corner list carries an svertex_t.
    return static_cast<const svertex_t *>(link->data);
}

void texcoord_of(const svertex_t *corner)
{
    // Only meaningful while the placement globals hold the object being drawn, which
    // render_object_surfaces copies before any surface is drawn.
    glTexCoord2f(corner->u * repeat_u + offset_u, corner->v * repeat_v + offset_v);
}

// Lighting and texturing off for a flat-coloured line or point; the
// returned bits say what to switch on again.
int flat_colour_begin()
{
    int restore = 0;
    // Only state that was on is switched off and recorded, so flat_colour_end never enables
    // lighting or texturing the caller had off.
    if (glIsEnabled(GL_LIGHTING)) {
        restore |= 1;
        glDisable(GL_LIGHTING);
    }
    if (glIsEnabled(GL_TEXTURE_2D)) {
        restore |= 2;
        glDisable(GL_TEXTURE_2D);
    }
    return restore;
}

void flat_colour_end(int restore)
{
    if (restore & 1)
        glEnable(GL_LIGHTING);
    if (restore & 2)
        glEnable(GL_TEXTURE_2D);
}

void corners_as(GLenum primitive, const Surface *surface, int close_loop)
{
    // A surface with no corners still gets an empty glBegin/glEnd pair. close_loop repeats the
    // first corner so a GL_LINE_STRIP comes out closed.
    const DisplayPositions shown(surface->owner);
    glBegin(primitive);
    for (const listitem *l = surface->corners; l; l = l->next)
        vertex_at(shown, corner_of(l)->vertex);
    if (close_loop && surface->corners)
        vertex_at(shown, corner_of(surface->corners)->vertex);
    glEnd();
}

void set_culling(bool twosided)
{
    if (twosided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
}

void send_material(int index, int textured)
{
    // material_cache skips resending the material the last surface used; callers set it to -1 to
    // force the next send.
    if (index == material_cache)
        return;
    VorlMaterial *material = vorl_palette_get_material(index);
    if (material) {
        // Transparency 0.25 gives alpha 0.75, which turns blending on below. Emission and specular
        // keep alpha 1.
        const float alpha = 1.0f - material->transparency;
        const GLfloat diffuse[4] = {material->diffuse[0], material->diffuse[1],
                                    material->diffuse[2], alpha};
        const GLfloat ambient[4] = {material->ambient[0], material->ambient[1],
                                    material->ambient[2], alpha};
        const GLfloat emission[4] = {material->emissive[0], material->emissive[1],
                                     material->emissive[2], 1.0f};
        const GLfloat specular[4] = {material->specular[0], material->specular[1],
                                     material->specular[2], 1.0f};
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, material->shininess);
        if (textured || alpha < 1.0f) {
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
    } else {
        printf("col_set: material %d not found\n", index);
    }
    // Recorded even when the material was missing, so the message is printed once until the cache
    // is reset.
    material_cache = index;
}

// The colour of a line surface in filled drawing.
void line_surface_colour(int index, int selected)
{
    // With RGB colours, a missing material leaves the current colour as it was; otherwise the
    // palette colour depends only on selection.
    if (prefs.use_rgb_for_orth) {
        VorlMaterial *material = vorl_palette_get_material(index);
        if (material)
            glColor3fv(material->diffuse);
    } else {
        set_col(selected ? 3 : 2);
    }
}

// Triangles and quadrilaterals go straight to GL as one strip; a quad is
// sent 0, 1, 3, 2 so the strip covers it.
void render_strip(const Surface *surface, int textured)
{
    const svertex_t *c[4];
    int n = 0;
    // Takes at most four corners, the only counts render_surface sends here.
    for (const listitem *l = surface->corners; l && n < 4; l = l->next)
        c[n++] = corner_of(l);
    static const int kTriangleOrder[3] = {0, 1, 2};
    static const int kQuadOrder[4] = {0, 1, 3, 2};
    // Triangles 1 2 0 and 0 2 3, facing as the quadrilateral does.
    static const int kQuadOn02Order[4] = {1, 2, 0, 3};
    const DisplayPositions shown(surface->owner);
    const int *order = kTriangleOrder;
    // The default strip 0, 1, 3, 2 makes triangles (0, 1, 3) and (1, 3, 2), splitting on the 1–3
    // diagonal. quad_splits_on_02 picks the other diagonal from the shown positions.
    if (n == 4) {
        point3_t p[4];
        for (int i = 0; i < 4; i++)
            p[i] = shown.of(c[i]->vertex);
        order = quad_splits_on_02(&p[0].x, &p[1].x, &p[2].x, &p[3].x) ? kQuadOn02Order
                                                                      : kQuadOrder;
    }
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < n; i++) {
        const svertex_t *corner = c[order[i]];
        if (textured)
            texcoord_of(corner);
        // Flat surfaces get no per-corner normal: render_surface already sent the surface normal.
        if (surface->smooth)
            glNormal3fv(&corner->normal.x);
        vertex_at(shown, corner->vertex);
    }
    glEnd();
}

void render_failed_outline(const Surface *surface)
{
    const int restore = flat_colour_begin();
    glColor3ub(255, 0, 0);
    // Reset so the next send_material call sends its material again rather than trusting the cache
    // after this colour change.
    material_cache = -1;
    corners_as(GL_LINE_STRIP, surface, 1);
    flat_colour_end(restore);
}

int corner_count_of(const Surface *surface)
{
    int n = 0;
    // Walks the whole list; render_surface picks its drawing branch by this count.
    for (const listitem *l = surface->corners; l; l = l->next)
        n++;
    return n;
}

// As the mesh's points (object_mesh.cpp): none for a vertex that only
// hidden surfaces use.
void render_vertices_of(const VorlObject *object, int proxies_only)
{
    const DisplayPositions shown(object);
    HiddenVerticesByOwner hidden;
    glBegin(GL_POINTS);
    for (const listitem *l = object->vertexlist; l; l = l->next) {
        const Vertex *vertex = static_cast<const Vertex *>(l->data);
        // For a subdivision copy only vertices with a proxy are drawn, and hiding is judged on the
        // proxy, while the position comes from the copy's own vertex.
        const Vertex *item = proxies_only ? vertex->proxy : vertex;
        if (item && !hidden.holds(item))
            vertex_at(shown, vertex);
    }
    glEnd();
}

// ---- drawing from the mesh in buffers ----

GLenum strip_mode(MeshBatch::Kind kind)
{
    // Any other kind, open lines included, is drawn as a line strip.
    switch (kind) {
    case MeshBatch::LineLoops:
        return GL_LINE_LOOP;
    case MeshBatch::Points:
        return GL_POINTS;
    default:
        return GL_LINE_STRIP;
    }
}

void draw_strips(const ObjectMesh &mesh, GLenum mode, const MeshBatch &batch)
{
    // batch.first indexes the mesh's strip_first and strip_count arrays, so one call draws
    // batch.count strips.
    glMultiDrawArrays(mode, &mesh.strip_first[batch.first], &mesh.strip_count[batch.first],
                      (GLsizei)batch.count);
}

void draw_indexed(GLenum mode, const MeshBatch &batch)
{
    // Hands the batch's index count and first index to draw_elements_in_parts, which draws from
    // the buffers bind_object_mesh left bound.
    draw_elements_in_parts(mode, (GLsizei)batch.count, batch.first);
}

// render_surface for each batch of the filled mesh, with its state changes.
void filled_batches(const ObjectMesh &mesh, int textured, int selected)
{
    // Batches come in the mesh's order and mirror render_surface's branches: Triangles for
    // tessellated or strip surfaces, Failed for red outlines, and the rest for line surfaces and
    // cyan surfaces of fewer than three corners.
    for (const MeshBatch &batch : mesh.filled) {
        switch (batch.kind) {
        case MeshBatch::Triangles:
            set_culling(batch.twosided);
            send_material(batch.material, textured);
            draw_indexed(GL_TRIANGLES, batch);
            break;
        case MeshBatch::Failed: {
            set_culling(batch.twosided);
            send_material(batch.material, textured);
            const int restore = flat_colour_begin();
            glColor3ub(255, 0, 0);
            material_cache = -1;
            draw_strips(mesh, GL_LINE_STRIP, batch);
            flat_colour_end(restore);
            break;
        }
        default: {
            const int restore = flat_colour_begin();
            if (batch.colour == MeshBatch::Cyan)
                glColor3ub(0, 255, 255);
            else
                line_surface_colour(batch.material, selected);
            draw_strips(mesh, strip_mode(batch.kind), batch);
            flat_colour_end(restore);
            break;
        }
        }
    }
    // After the batches, culling and the current normal are left as the surface-by-surface loop
    // would leave them, so later drawing sees the same GL state either way.
    if (mesh.filled_sets_culling)
        set_culling(!mesh.filled_ends_culled);
    if (mesh.filled_sets_normal)
        glNormal3fv(&mesh.filled_end_normal.x);
}

// The filled surfaces from buffers. Results: false when the view cannot
// draw from them.
// An object of no vertices and no surfaces draws nothing either way: it
// gets no buffers.
bool nothing_to_draw(const VorlObject *object)
{
    return !object->vertexlist && !object->surfacelist;
}

bool surfaces_from_buffers(VorlObject *object, int selected, VorlViewWin *view, int textured,
                           int proxy)
{
    // True, not false, so the caller does not fall back to the loop for an empty object.
    if (nothing_to_draw(object))
        return true;
    const BoundMesh bound = bind_object_mesh(object, view, proxy != 0, true);
    if (!bound.mesh)
        return false;
    // Normals are always enabled for filled drawing; texture coordinates only when the object is
    // drawn textured.
    bound.normals();
    if (textured)
        bound.texcoords();
    filled_batches(*bound.mesh, textured, selected);
    bound.release();
    return true;
}

// render_object_wireframe's surfaces from buffers, GL state set.
bool wireframe_from_buffers(VorlViewWin *view, int material_colours, VorlObject *object)
{
    if (nothing_to_draw(object))
        return true;
    // Bound with filled false, so the surfaces' triangulation flags are left alone.
    const BoundMesh bound = bind_object_mesh(object, view, false, false);
    if (!bound.mesh)
        return false;
    const ObjectMesh &mesh = *bound.mesh;
    // TriangleEdges batches read the index array from the processor; when only GL holds it, the
    // buffers are released and the surface loop draws instead.
    if (mesh.outlines_read_indices && !bound.indices) {
        bound.release();
        return false;
    }
    bound.edge_flags();
    // The lambda skips repeats of the last colour; without material colours it never changes the
    // colour the caller set.
    int last_colour = -1;
    auto colour = [&](int index) {
        if (!material_colours || index == last_colour)
            return;
        VorlMaterial *material = vorl_palette_get_material(index);
        if (material)
            glColor3fv(material->diffuse);
        last_colour = index;
    };
    for (const MeshBatch &batch : mesh.wireframe) {
        colour(batch.material);
        switch (batch.kind) {
        case MeshBatch::Triangles:
            set_culling(batch.twosided);
            draw_indexed(GL_TRIANGLES, batch);
            break;
        case MeshBatch::EdgeLines:
            set_culling(batch.twosided);
            draw_indexed(GL_LINES, batch);
            break;
        case MeshBatch::TriangleEdges:
            set_culling(batch.twosided);
            // Unlike the other batches, this one walks bound.indices on the processor side to draw
            // each triangle's flagged edges.
            draw_triangle_edges_in_parts(bound.indices, (GLsizei)batch.count, batch.first);
            break;
        case MeshBatch::PolygonFans:
            set_culling(batch.twosided);
            draw_arrays_in_parts(GL_TRIANGLES, (GLsizei)batch.count, batch.first);
            break;
        default:
            draw_strips(mesh, strip_mode(batch.kind), batch);
            break;
        }
    }
    // Leaves the colour the surface loop would have ended on, so what follows sees the same
    // current colour.
    if (mesh.wireframe_end_material >= 0)
        colour(mesh.wireframe_end_material);
    if (mesh.wireframe_sets_culling)
        set_culling(!mesh.wireframe_ends_culled);
    bound.release();
    return true;
}

bool vertices_from_buffers(VorlObject *object, VorlViewWin *view, int proxy)
{
    if (nothing_to_draw(object))
        return true;
    const BoundMesh bound = bind_object_mesh(object, view, proxy != 0, false);
    if (!bound.mesh)
        return false;
    // A mesh with no points draws nothing, yet still counts as drawn from buffers.
    if (bound.mesh->points.count)
        draw_indexed(GL_POINTS, bound.mesh->points);
    bound.release();
    return true;
}

} // namespace

point3_t vertex_display_position(const Vertex *vertex)
{
    // Builds a DisplayPositions for the vertex's owner on each call; the tessellator callback uses
    // this only when no tess_shown is set.
    return DisplayPositions(vertex->owner).of(vertex);
}

int window_preview_subdivided_objects(VorlViewWin *view)
{
    return view_is_perspective(view) ? prefs.preview_subdivisions_3d
                                     : prefs.preview_subdivisions_orth;
}

VorlObject *previewed_subdivision(VorlObject *object, VorlViewWin *view)
{
    // Null unless the object is subdivided and the view's kind previews subdivisions; callers then
    // draw the object itself.
    if (!vorl_object_is_subdivided(object) || !window_preview_subdivided_objects(view))
        return nullptr;
    return subdivision_to_draw(object);
}

void render_object_or_subdivision(VorlObject *object, int selected, VorlViewWin *view,
                                  int filled)
{
    // Joints draw no surfaces here.
    if (object->type == OBJECT_JOINT)
        return;
    if (VorlObject *copy = previewed_subdivision(object, view))
        render_object_surfaces(copy, 0, view, filled, 1);
    else
        render_object_surfaces(object, selected, view, filled, 0);
}

void render_locked_object(VorlViewWin *view, VorlObject *object)
{
    glDisable(GL_LIGHTING);
    // Locked objects are drawn unlit in one palette colour, either as wireframe or as the view's
    // usual filled drawing.
    set_col(15);
    if (prefs.show_locked_objects_as_wireframe)
        render_object_wireframe(view, 0, 0, object, 0);
    else
        render_object_or_subdivision(object, 0, view, view_draws_filled(view));
}

void render_object_surfaces(VorlObject *object, int selected, VorlViewWin *view, int filled,
                            int proxy)
{
    // Reset for each object, so its first surface always sends its material.
    material_cache = -1;
    const int perspective = view_is_perspective(view);
    if (!filled) {
        glDisable(GL_LIGHTING);
        // Wireframe takes material colours in perspective views or when orthographic views use
        // RGB; otherwise one palette colour by selection.
        const int material_colours = perspective || prefs.use_rgb_for_orth;
        if (!material_colours)
            set_col(selected ? 3 : 2);
        render_object_wireframe(view, 0, material_colours, object, 0);
        return;
    }

    // Textured only when the object has a texture and the preference for this view's kind is on.
    const int textured =
        object->has_texture && (perspective ? prefs.view3dtextures : prefs.orth_textures);
    glEnable(GL_LIGHTING);
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        bind_texture_id(object->texture_index);
        repeat_u = object->texture_repeat_x;
        repeat_v = object->texture_repeat_y;
        offset_u = object->texture_offset_x;
        offset_v = object->texture_offset_y;
    }
    // Buffers are tried first; the surface loop below runs only when the view cannot draw from
    // them now.
    if (surfaces_from_buffers(object, selected, view, textured, proxy)) {
        if (textured) {
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_TEXTURE_2D);
        }
        return;
    }
    for (listitem *l = object->surfacelist; l; l = l->next) {
        Surface *surface = static_cast<Surface *>(l->data);
        // Surfaces with no corners are skipped.
        if (!surface->corners)
            continue;
        render_surface(surface, textured, selected, proxy);
    }
    // Texturing is switched off again on both paths, so the next object starts untextured.
    if (textured) {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
    }
}

void render_surface(Surface *surface, int textured, int selected, int proxy)
{
    // Hidden surfaces are skipped in both the strip and the triangulated paths.
    if (surface->hidden)
        return;
    if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE) {
        const int restore = flat_colour_begin();
        line_surface_colour(surface->material, selected);
        corners_as(surface->type == SURFACE_LINE ? GL_LINE_STRIP : GL_LINE_LOOP, surface, 0);
        flat_colour_end(restore);
        return;
    }

    const int corners = corner_count_of(surface);
    if (corners < 3) {
        const int restore = flat_colour_begin();
        glColor3ub(0, 255, 255);
        // Two corners draw a cyan line; one corner draws a cyan point, as do zero, though the
        // caller skips those.
        corners_as(corners == 2 ? GL_LINE_STRIP : GL_POINTS, surface, 0);
        flat_colour_end(restore);
        return;
    }

    set_culling(surface->twosided);
    if (!surface->smooth)
        glNormal3fv(&surface->normal.x);
    send_material(surface->material, textured);

    // Triangles always go as a strip. Quads do too unless prefs.triangulate_quads is on, and
    // proxies always do. Five corners or more, or a quad with the preference on, go through the
    // tessellator.
    if (corners == 3 || (corners == 4 && (!prefs.triangulate_quads || proxy))) {
        render_strip(surface, textured);
        surface->triangulation_failed = 0;
        return;
    }
    // The flag records the outcome for this surface: cleared on success, set when the tessellator
    // failed, even though the surface was still filled by corner triangles.
    if (surface_render_triangulated(surface, surface->smooth, textured)) {
        surface->triangulation_failed = 0;
        return;
    }
    surface->triangulation_failed = 1;
    render_failed_outline(surface);
}

void render_object_wireframe(VorlViewWin *view, int cull, int material_colours,
                             VorlObject *object, int lines_only)
{
    if (cull)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    if (prefs.smooth_surface_outlines) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_BLEND);
        glEnable(GL_LINE_SMOOTH);
    }
    // Polygon mode line makes GL_POLYGON draw outlines; it is restored to fill at the end.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(prefs.surface_line_width);
    int last_colour = -1;
    // lines_only skips the buffers, drawing every polygon surface as a line loop through the loop
    // below.
    const bool drawn = !lines_only && wireframe_from_buffers(view, material_colours, object);
    // The loop is skipped entirely when the buffers drew the surfaces.
    for (listitem *l = drawn ? nullptr : object->surfacelist; l; l = l->next) {
        const Surface *surface = static_cast<const Surface *>(l->data);
        if (material_colours && surface->material != last_colour) {
            VorlMaterial *material = vorl_palette_get_material(surface->material);
            if (material)
                glColor3fv(material->diffuse);
            last_colour = surface->material;
        }
        GLenum primitive;
        if (surface->type == SURFACE_LINE) {
            primitive = GL_LINE_STRIP;
        } else if (surface->type == SURFACE_CLOSEDLINE) {
            primitive = GL_LINE_LOOP;
        } else {
            set_culling(surface->twosided);
            glNormal3fv(&surface->normal.x);
            primitive = lines_only ? GL_LINE_LOOP : GL_POLYGON;
        }
        corners_as(primitive, surface, 0);
    }
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (prefs.smooth_surface_outlines) {
        glDisable(GL_BLEND);
        glDisable(GL_LINE_SMOOTH);
    }
}

void outline_colour(int selected)
{
    // Selected outlines are solid; others are translucent by prefs.edge_alpha with blending on,
    // which render_object_outline turns off afterwards.
    if (selected) {
        set_col(5);
        return;
    }
    set_col_alpha(14, prefs.edge_alpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void render_object_outline(VorlViewWin *view, VorlObject *object, int selected, int cull)
{
    outline_colour(selected);
    render_object_wireframe(view, cull, 0, object, 0);
    if (!selected)
        glDisable(GL_BLEND);
}

void render_selectable_surfaces(VorlViewWin *view, VorlObject *object, int selected, int a,
                                int b)
{
    // Draws the object's outline with culling off.
    render_object_outline(view, object, selected, 0);
}

void render_object_vertices_all(VorlObject *object, int selected, VorlViewWin *view)
{
    set_col(selected ? 5 : 4);
    glPointSize(prefs.vert_size);
    VorlObject *copy = previewed_subdivision(object, view);
    // A previewed subdivision copy is drawn showing only the vertices that have a proxy.
    VorlObject *shown = copy ? copy : object;
    if (!vertices_from_buffers(shown, view, copy != nullptr))
        render_vertices_of(shown, copy != nullptr);
}

int surface_render_triangulated(Surface *surface, int normals, int texcoords)
{
    // The tessellator is created on first use; when it cannot be made, the surface counts as
    // failed.
    if (!triob)
        init_triangulation();
    if (!triob)
        return 0;
    const DisplayPositions shown(surface->owner);
    std::vector<point3_t> at;
    std::vector<svertex_t *> corners;
    // Reserved for the full corner count; corners holds the same pointers, which go to the
    // tessellator as callback data.
    at.reserve((size_t)corner_count_of(surface));
    for (listitem *l = surface->corners; l; l = l->next) {
        corners.push_back(static_cast<svertex_t *>(l->data));
        at.push_back(shown.of(corners.back()->vertex));
        // GLU's tessellator crashes on a NaN or an infinity, and a drag
        // offset can overflow a huge position to one: such a polygon fails.
        if (!std::isfinite(at.back().x) || !std::isfinite(at.back().y) ||
            !std::isfinite(at.back().z))
            return 0;
    }
    // Globals read by the callbacks. tess_shown points at this local and is cleared at the end;
    // the early return above leaves it unset.
    tess_texcoords = texcoords;
    tess_normals = normals;
    tess_shown = &shown;
    // An outline that crosses itself the tessellator rejects, after a sweep
    // that grows with the crossings: it is not asked.
    tess_failed = tessellator_sees_crossing(at.data(), at.size());
    if (!tess_failed) {
        // GLU keeps pointers to the coordinates until the polygon ends.
        std::vector<GLdouble> coords(3 * at.size());
        for (size_t k = 0; k < at.size(); k++) {
            coords[3 * k] = at[k].x;
            coords[3 * k + 1] = at[k].y;
            coords[3 * k + 2] = at[k].z;
        }
        gluBeginPolygon(triob);
        // Feeding stops at the first error the callback reports.
        for (size_t k = 0; k < corners.size() && !tess_failed; k++)
            gluTessVertex(triob, &coords[3 * k], corners[k]);
        // Always ended, even after an error: a polygon left open would make
        // the next one fail with a missing-end error.
        gluEndPolygon(triob);
    }
    if (tess_failed) {
        // Filled all the same, cut at its own corners; the caller outlines
        // it in red as one the tessellator could not take.
        std::vector<uint32_t> places;
        // places holds corner indices, so each triangle goes through the same callbacks, to GL or
        // to the pick primitives.
        corner_triangles(polygon_in_plane(at.data(), at.size()), &places);
        tess_begin_callback(GL_TRIANGLES);
        for (uint32_t place : places)
            tess_vertex_callback(corners[place]);
        tess_end_callback();
    }
    tess_shown = nullptr;
    // 0 when the tessellator failed, even though the surface was filled, so render_surface marks
    // it and outlines it in red.
    return !tess_failed;
}

int surface_triangles_into(Surface *surface, ClientPrimitives &into)
{
    // Redirects the callbacks' triangles into the pick primitives for this one surface; no normals
    // or texture coordinates, as that path sends positions only.
    tess_into = &into;
    const int done = surface_render_triangulated(surface, 0, 0);
    tess_into = nullptr;
    return done;
}

int render_triangulated(Surface *surface, int normals, int texcoords)
{
    return surface_render_triangulated(surface, normals, texcoords);
}

void GLAPIENTRY tess_begin_callback(GLenum mode)
{
    // Each begin, vertex and end goes to tess_into when it is set, otherwise to immediate-mode GL.
    if (tess_into)
        tess_into->begin(mode);
    else
        glBegin(mode);
}

void GLAPIENTRY tess_vertex_callback(void *data)
{
    const svertex_t *corner = static_cast<const svertex_t *>(data);
    // Uses the positions of the polygon being fed when available; otherwise the corner's owner is
    // looked up for this vertex.
    const point3_t p =
        tess_shown ? tess_shown->of(corner->vertex) : vertex_display_position(corner->vertex);
    if (tess_into) {
        tess_into->vertex(p.x, p.y, p.z);
        return;
    }
    if (tess_texcoords)
        texcoord_of(corner);
    if (tess_normals)
        glNormal3fv(&corner->normal.x);
    glVertex3f(p.x, p.y, p.z);
}

void GLAPIENTRY tess_end_callback()
{
    if (tess_into)
        tess_into->end();
    else
        glEnd();
}

void GLAPIENTRY tess_error_callback(GLenum error)
{
    // Any error code marks the polygon as failed; the code itself is not kept.
    tess_failed = 1;
}

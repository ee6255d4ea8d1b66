// object_drawing.cpp: drawing one object and its surfaces.
#include "view/view.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Polygons longer than this are refused: the strip and tessellator paths
// keep per-corner storage, and such a surface is almost surely corrupt.
constexpr int kMaxPolygonCorners = 32768;

// Texture placement of the object being drawn, copied when it is textured.
float repeat_u = 1.0f, repeat_v = 1.0f;
float offset_u = 0.0f, offset_v = 0.0f;

// What the tessellator's vertex callback sends with each corner, and
// whether it reported an error for the polygon being fed.
int tess_texcoords = 0;
int tess_normals = 0;
int tess_failed = 0;

int view_is_perspective(const VorlViewWin *view)
{
    return view ? view->is_3d() : !proj;
}

int view_draws_filled(const VorlViewWin *view)
{
    return view_is_perspective(view) ? prefs.view3dmode == 0 : prefs.filled_orth;
}

void vertex_at_display_position(const Vertex *vertex)
{
    const point3_t p = vertex_display_position(vertex);
    glVertex3f(p.x, p.y, p.z);
}

const svertex_t *corner_of(const listitem *link)
{
    return static_cast<const svertex_t *>(link->data);
}

void texcoord_of(const svertex_t *corner)
{
    glTexCoord2f(corner->u * repeat_u + offset_u, corner->v * repeat_v + offset_v);
}

// Lighting and texturing off for a flat-coloured line or point; the
// returned bits say what to switch on again.
int flat_colour_begin()
{
    int restore = 0;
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
    glBegin(primitive);
    for (const listitem *l = surface->corners; l; l = l->next)
        vertex_at_display_position(corner_of(l)->vertex);
    if (close_loop && surface->corners)
        vertex_at_display_position(corner_of(surface->corners)->vertex);
    glEnd();
}

void send_material(const Surface *surface, int textured)
{
    if (surface->material == material_cache)
        return;
    VorlMaterial *material = vorl_palette_get_material(surface->material);
    if (material) {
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
        printf("col_set: material %d not found\n", surface->material);
    }
    material_cache = surface->material;
}

// Triangles and quadrilaterals go straight to GL as one strip; a quad is
// sent 0, 1, 3, 2 so the strip covers it.
void render_strip(const Surface *surface, int textured)
{
    const svertex_t *c[4];
    int n = 0;
    for (const listitem *l = surface->corners; l && n < 4; l = l->next)
        c[n++] = corner_of(l);
    static const int kTriangleOrder[3] = {0, 1, 2};
    static const int kQuadOrder[4] = {0, 1, 3, 2};
    const int *order = n == 3 ? kTriangleOrder : kQuadOrder;
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < n; i++) {
        const svertex_t *corner = c[order[i]];
        if (textured)
            texcoord_of(corner);
        if (surface->smooth)
            glNormal3fv(&corner->normal.x);
        vertex_at_display_position(corner->vertex);
    }
    glEnd();
}

void render_failed_outline(const Surface *surface)
{
    const int restore = flat_colour_begin();
    glColor3ub(255, 0, 0);
    material_cache = -1;
    corners_as(GL_LINE_STRIP, surface, 1);
    flat_colour_end(restore);
}

int corner_count_of(const Surface *surface)
{
    int n = 0;
    for (const listitem *l = surface->corners; l; l = l->next)
        n++;
    return n;
}

void render_vertices_of(const VorlObject *object, int proxies_only)
{
    glBegin(GL_POINTS);
    for (const listitem *l = object->vertexlist; l; l = l->next) {
        const Vertex *vertex = static_cast<const Vertex *>(l->data);
        if (!proxies_only || vertex->proxy)
            vertex_at_display_position(vertex);
    }
    glEnd();
}

} // namespace

point3_t vertex_display_position(const Vertex *vertex)
{
    const int dragged_mode = selectmode == kSelectSurface || selectmode == kSelectVertex ||
                             selectmode == kSelectLight;
    if (manipulation && dragged_mode && (draw_moving || draw_resizing || draw_rotating)) {
        const int flagged = selectmode == kSelectSurface ? vertex->marked : vertex->selected;
        if (flagged)
            return {vertex->position.x + vertex->offset.x, vertex->position.y + vertex->offset.y,
                    vertex->position.z + vertex->offset.z};
    }
    point3_t p = vertex->position;
    const VorlObject *owner = vertex->owner;
    // Equal transforms leave the point alone; the round trip through them
    // would cost precision for nothing.
    if (!owner || memcmp(owner->transform.m, owner->rest_transform.m, sizeof owner->transform.m) == 0)
        return p;
    const float *rest = owner->rest_transform.m;
    const float *now = owner->transform.m;
    const float d[3] = {p.x - rest[12], p.y - rest[13], p.z - rest[14]};
    // Column-major: element (row i, column j) is m[j * 4 + i]. The rest
    // rotation is undone by its transpose.
    float q[3];
    for (int i = 0; i < 3; i++)
        q[i] = rest[i * 4 + 0] * d[0] + rest[i * 4 + 1] * d[1] + rest[i * 4 + 2] * d[2];
    p.x = now[0] * q[0] + now[4] * q[1] + now[8] * q[2] + now[12];
    p.y = now[1] * q[0] + now[5] * q[1] + now[9] * q[2] + now[13];
    p.z = now[2] * q[0] + now[6] * q[1] + now[10] * q[2] + now[14];
    return p;
}

int window_preview_subdivided_objects(VorlViewWin *view)
{
    return view_is_perspective(view) ? prefs.preview_subdivisions_3d
                                     : prefs.preview_subdivisions_orth;
}

VorlObject *previewed_subdivision(VorlObject *object, VorlViewWin *view)
{
    if (!vorl_object_is_subdivided(object) || !window_preview_subdivided_objects(view))
        return nullptr;
    return vorl_object_get_subdivision(object);
}

void render_object_or_subdivision(VorlObject *object, int selected, VorlViewWin *view,
                                  int filled)
{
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
    set_col(15);
    if (prefs.show_locked_objects_as_wireframe)
        render_object_wireframe(view, 0, 0, object, 0);
    else
        render_object_or_subdivision(object, 0, view, view_draws_filled(view));
}

void render_object_surfaces(VorlObject *object, int selected, VorlViewWin *view, int filled,
                            int proxy)
{
    material_cache = -1;
    const int perspective = view_is_perspective(view);
    if (!filled) {
        glDisable(GL_LIGHTING);
        const int material_colours = perspective || prefs.use_rgb_for_orth;
        if (!material_colours)
            set_col(selected ? 3 : 2);
        render_object_wireframe(view, 0, material_colours, object, 0);
        return;
    }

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
    for (listitem *l = object->surfacelist; l; l = l->next) {
        Surface *surface = static_cast<Surface *>(l->data);
        if (surface->type == SURFACE_POLYGON && surface->corner_count > kMaxPolygonCorners) {
            printf("surface vertices exceed 32768\n");
            continue;
        }
        if (!surface->corners)
            continue;
        render_surface(surface, textured, selected, proxy);
    }
    if (textured) {
        glDisable(GL_ALPHA_TEST);
        glDisable(GL_TEXTURE_2D);
    }
}

void render_surface(Surface *surface, int textured, int selected, int proxy)
{
    if (surface->hidden)
        return;
    if (surface->type == SURFACE_LINE || surface->type == SURFACE_CLOSEDLINE) {
        const int restore = flat_colour_begin();
        if (prefs.use_rgb_for_orth) {
            VorlMaterial *material = vorl_palette_get_material(surface->material);
            if (material)
                glColor3fv(material->diffuse);
        } else {
            set_col(selected ? 3 : 2);
        }
        corners_as(surface->type == SURFACE_LINE ? GL_LINE_STRIP : GL_LINE_LOOP, surface, 0);
        flat_colour_end(restore);
        return;
    }

    const int corners = corner_count_of(surface);
    if (corners < 3) {
        const int restore = flat_colour_begin();
        glColor3ub(0, 255, 255);
        corners_as(corners == 2 ? GL_LINE_STRIP : GL_POINTS, surface, 0);
        flat_colour_end(restore);
        return;
    }

    if (surface->twosided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (!surface->smooth)
        glNormal3fv(&surface->normal.x);
    send_material(surface, textured);

    if (corners == 3 || (corners == 4 && (!prefs.triangulate_quads || proxy))) {
        render_strip(surface, textured);
        surface->triangulation_failed = 0;
        return;
    }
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
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(prefs.surface_line_width);
    int last_colour = -1;
    for (listitem *l = object->surfacelist; l; l = l->next) {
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
            if (surface->twosided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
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

void render_object_outline(VorlViewWin *view, VorlObject *object, int selected, int cull)
{
    if (selected) {
        set_col(5);
        render_object_wireframe(view, cull, 0, object, 0);
        return;
    }
    set_col_alpha(14, prefs.edge_alpha);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    render_object_wireframe(view, cull, 0, object, 0);
    glDisable(GL_BLEND);
}

void render_selectable_surfaces(VorlViewWin *view, VorlObject *object, int selected, int a,
                                int b)
{
    render_object_outline(view, object, selected, 0);
}

void render_object_vertices_all(VorlObject *object, int selected, VorlViewWin *view)
{
    set_col(selected ? 5 : 4);
    glPointSize(prefs.vert_size);
    if (VorlObject *copy = previewed_subdivision(object, view))
        render_vertices_of(copy, 1);
    else
        render_vertices_of(object, 0);
}

int surface_render_triangulated(Surface *surface, int normals, int texcoords)
{
    if (!triob)
        init_triangulation();
    if (!triob)
        return 0;
    // GLU keeps pointers to the coordinates until the polygon ends.
    std::vector<GLdouble> coords(3 * static_cast<size_t>(corner_count_of(surface)));
    size_t i = 0;
    for (listitem *l = surface->corners; l && i < coords.size(); l = l->next, i += 3) {
        svertex_t *corner = static_cast<svertex_t *>(l->data);
        const point3_t p = vertex_display_position(corner->vertex);
        // GLU's tessellator crashes on a NaN or an infinity, and a drag
        // offset can overflow a huge position to one: such a polygon fails.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return 0;
        coords[i] = p.x;
        coords[i + 1] = p.y;
        coords[i + 2] = p.z;
    }
    tess_texcoords = texcoords;
    tess_normals = normals;
    tess_failed = 0;
    gluBeginPolygon(triob);
    i = 0;
    for (listitem *l = surface->corners; l && i < coords.size() && !tess_failed;
         l = l->next, i += 3)
        gluTessVertex(triob, &coords[i], l->data);
    // Always ended, even after an error: a polygon left open would make
    // the next one fail with a missing-end error.
    gluEndPolygon(triob);
    return !tess_failed;
}

int render_triangulated(Surface *surface, int normals, int texcoords)
{
    return surface_render_triangulated(surface, normals, texcoords);
}

void GLAPIENTRY tess_vertex_callback(void *data)
{
    const svertex_t *corner = static_cast<const svertex_t *>(data);
    if (tess_texcoords)
        texcoord_of(corner);
    if (tess_normals)
        glNormal3fv(&corner->normal.x);
    vertex_at_display_position(corner->vertex);
}

void GLAPIENTRY tess_error_callback(GLenum error)
{
    tess_failed = 1;
}

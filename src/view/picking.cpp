// picking.cpp: picking items in a view, by GL_SELECT or by colour codes.
#include "view/picking.h"
#include "view/view.h"
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/hidden_vertices.h"
#include "model/object_class.h"
#include "model/polygon_like.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"

#include "view/client_primitives.h"
#include "view/object_mesh.h"
#include "view/scene_walk.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <vector>

namespace
{

// Bits per channel of the colour buffer, read at each colour-coded pick.
int num_red_bits = 0;
int num_green_bits = 0;
int num_blue_bits = 0;
int num_alpha_bits = 0;

// Codes are decoded from the top bits of 8-bit values, so a deeper channel
// carries no more than 8 bits of a code.
int code_bits(int bits)
{
    return bits > 8 ? 8 : bits;
}

// The items' primitives in a pick pass (see ClientPrimitives for why not
// glBegin): flushed before the name or colour code that picks them changes,
// and before anything else is drawn.
ClientPrimitives primitives;

void corners_as(GLenum mode, const Surface *surface)
{
    const DisplayPositions shown(surface->owner);
    primitives.begin(mode);
    for (const listitem *l = surface->corners; l; l = l->next) {
        const point3_t p = shown.of(static_cast<svertex_t *>(l->data)->vertex);
        primitives.vertex(p.x, p.y, p.z);
    }
    primitives.end();
}

// A polygon filled through the tessellator, or as one GL_POLYGON when it
// cannot be triangulated; a subdivided copy's quadrilaterals directly.
void fill_polygon(Surface *surface, int copy)
{
    if (copy) {
        corners_as(surface->corner_count == 4 ? GL_QUADS : GL_POLYGON, surface);
        return;
    }
    if (!surface_triangles_into(surface, primitives))
        corners_as(GL_POLYGON, surface);
}

void pickable_surface(Surface *surface, int copy)
{
    if (surface->type == SURFACE_LINE) {
        corners_as(GL_LINE_STRIP, surface);
    } else if (surface->type == SURFACE_CLOSEDLINE) {
        corners_as(GL_LINE_LOOP, surface);
    } else if (surface->corner_count < 3) {
        // Shown as a line or a point, so picked as one.
        corners_as(surface->corner_count == 2 ? GL_LINE_STRIP : GL_POINTS, surface);
    } else {
        fill_polygon(surface, copy);
    }
}

// The polygon offset units that push a surface behind the points on it.
// Depth is computed in single precision, which resolves about 2^-24 near
// the far end: a deeper buffer needs more of its own units to clear that.
GLfloat depth_fill_units()
{
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    if (bits <= 22)
        return 1.0f;
    return (GLfloat)(1u << (bits > 32 ? 10 : bits - 22));
}

// Filled in code 0 and pushed back, so that the surfaces hide the vertices
// behind them while the vertices on them stay in front.
void render_depth_fill(VorlObject *previewed, VorlObject *object)
{
    VorlObject *source = previewed ? previewed : object;
    glColor4f(0, 0, 0, 0);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, depth_fill_units());
    glDisable(GL_CULL_FACE);
    for (listitem *l = source->surfacelist; l; l = l->next) {
        Surface *surface = static_cast<Surface *>(l->data);
        if (surface->type == SURFACE_POLYGON && !surface->hidden && surface->corner_count >= 3)
            fill_polygon(surface, previewed != nullptr);
    }
    primitives.flush();
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void pickable_vertex(Vertex *item, const DisplayPositions &positions, const Vertex *shown)
{
    gl_load_name(item);
    const point3_t p = positions.of(shown);
    primitives.begin(GL_POINTS);
    primitives.vertex(p.x, p.y, p.z);
    primitives.end();
}

int gets_centre_mark(const VorlObject *object, int mode)
{
    if (mode == kSelectObject)
        return object_is_polygon_like(object);
    if (mode == kSelectGroup)
        return object->type == OBJECT_GROUP || object->parent == world;
    return 0;
}

void render_object_pickable(VorlObject *object, VorlViewWin *view)
{
    VorlObject *previewed = previewed_subdivision(object, view);
    const int mode = vorl_get_select_mode();

    if (mode == kSelectVertex) {
        // As large as the vertices are shown.
        glPointSize((GLfloat)prefs.vert_size);
        if (backbuffer_select)
            render_depth_fill(previewed, object);
        glPushName(0);
        const DisplayPositions positions(previewed ? previewed : object);
        // Vertices that only hidden surfaces use are neither drawn nor
        // picked, as the surfaces are not.
        const HiddenVertices hidden(object);
        if (previewed) {
            for (listitem *l = previewed->vertexlist; l; l = l->next) {
                Vertex *vertex = static_cast<Vertex *>(l->data);
                if (vertex->proxy && !hidden.holds(vertex->proxy))
                    pickable_vertex(vertex->proxy, positions, vertex);
            }
        } else {
            for (listitem *l = object->vertexlist; l; l = l->next) {
                Vertex *vertex = static_cast<Vertex *>(l->data);
                if (!hidden.holds(vertex))
                    pickable_vertex(vertex, positions, vertex);
            }
        }
        primitives.flush();
        glPopName();
    } else if (mode == kSelectSurface) {
        VorlObject *source = previewed ? previewed : object;
        for (listitem *l = source->surfacelist; l; l = l->next) {
            Surface *surface = static_cast<Surface *>(l->data);
            if (surface->hidden)
                continue;
            Surface *item = previewed ? surface->proxy : surface;
            if (!item)
                continue;
            glPushName(0);
            gl_load_name(item);
            pickable_surface(surface, previewed != nullptr);
            primitives.flush();
            glPopName();
        }
    } else if (mode == kSelectGroup || mode == kSelectObject) {
        glPushName(0);
        gl_load_name(object);
        if (object->type == OBJECT_LIGHT) {
            draw_light_marker(view, static_cast<VorlLightObject *>(object), 0, 1);
        } else {
            VorlObject *source = previewed ? previewed : object;
            for (listitem *l = source->surfacelist; l; l = l->next) {
                Surface *surface = static_cast<Surface *>(l->data);
                if (!surface->hidden)
                    pickable_surface(surface, previewed != nullptr);
            }
            primitives.flush();
            if (view->is_2d() && prefs.show_objectcentres && object != world &&
                gets_centre_mark(object, mode))
                draw_centre(object, view->scale);
        }
        glPopName();
    }
}

// The side of the square a click picks in: pick_pixel_range, at least one
// pixel (0 or less would be no rectangle at all, and GL_SELECT then picks
// in the whole view).
long long pick_range()
{
    return prefs.pick_pixel_range > 0 ? prefs.pick_pixel_range : 1;
}

// The words GL_SELECT may write in a pick of the scene in this select
// mode: one hit record (a name count, two depths and one name, as the name
// stack is never deeper than one) per change of the name stack, of which
// each object makes two and each vertex (vertex mode) one or each surface
// (surface mode) three. Sizing the buffer from it before the pick spares
// the pick drawn again and again as a buffer doubled from its small start
// overflows, which made the first pick of a large model cost several
// times the later ones.
size_t select_words_needed(int mode)
{
    size_t changes = 64; // room for anything drawn besides the scene's items
    if (world) {
        walk_scene(world, [&changes, mode](VorlObject *o) {
            changes += 2;
            if (mode == kSelectVertex)
                changes += (size_t)std::max(o->numvert, 0);
            else if (mode == kSelectSurface)
                changes += 3 * (size_t)std::max(o->numsurface, 0);
        });
    }
    return 4 * changes;
}

// Makes the select buffer hold at least words words.
bool reserve_select_buffer(size_t words)
{
    const size_t limit = (size_t)std::numeric_limits<int>::max() / sizeof(GLuint);
    words = std::min(words, limit);
    if (selectbuf && (size_t)selectbufsize >= words)
        return true;
    myfree(selectbuf);
    selectbuf = nullptr;
    selectbufsize = (int)std::max(words, (size_t)selectbufsize);
    debugf("select: allocating select buffer of %d words\n", selectbufsize);
    selectbuf = static_cast<GLuint *>(myalloc(selectbufsize * (int)sizeof(GLuint)));
    return selectbuf != nullptr;
}

void restore_after_opaque(int dither)
{
    backbuffer_select = 0;
    render_mode = GL_RENDER;
    if (dither)
        glEnable(GL_DITHER);
}

} // namespace

void do_pick_projection_matrix(GLint *)
{
    // Colour-coded picking draws the whole view: no pick matrix then.
    if (render_mode != GL_SELECT || backbuffer_select)
        return;
    gluPickMatrix(pick_matrix_info.x, pick_matrix_info.y, pick_matrix_info.width,
                  pick_matrix_info.height, pick_matrix_info.viewport);
}

void gl_load_name(void *item)
{
    if (render_mode != GL_SELECT)
        return;
    primitives.flush();
    const unsigned n = pick_items_add(item);
    if (backbuffer_select) {
        float rgb[3];
        pick_code_colour(n, num_red_bits, num_green_bits, num_blue_bits, rgb);
        glColor4f(rgb[0], rgb[1], rgb[2], 0.0f);
    } else {
        glLoadName(n);
    }
}

void render_pickables(VorlObject *object, VorlViewWin *view)
{
    if (!object)
        return;
    if (object == world) {
        // Nothing may blend or smear a colour code, and a surface is
        // pickable from either side.
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_POINT_SMOOTH);
        glDisable(GL_POLYGON_STIPPLE);
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    walk_scene(object, [view](VorlObject *o) {
        if (o->visible && !o->locked)
            render_object_pickable(o, view);
    });
}

void window_select_transparent(int x1, int y1, int x2, int y2, VorlViewWin *view, int add,
                               int remove, int nearest)
{
    if (!view)
        return;
    // The pick frame takes sizes from the matrices of the view's last
    // picture: the one asked for is drawn first.
    view->flush_redraw();
    // In 64 bits: corners at the ends of the int range overflow an int.
    const long long w = std::llabs((long long)x1 - x2);
    const long long h = std::llabs((long long)y1 - y2);
    GLint hits;
    size_t words = select_words_needed(vorl_get_select_mode());
    for (;;) {
        if (!reserve_select_buffer(words))
            return;
        view->set_current();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        debugf("viewport %d %d %d %d\n", viewport[0], viewport[1], viewport[2], viewport[3]);
        render_mode = GL_SELECT;
        pick_matrix_info.x = double(std::min(x1, x2) + w / 2);
        pick_matrix_info.y = double((long long)viewport[3] - std::min(y1, y2) - h / 2);
        pick_matrix_info.width = double(w ? w : pick_range());
        pick_matrix_info.height = double(h ? h : pick_range());
        for (int i = 0; i < 4; i++)
            pick_matrix_info.viewport[i] = viewport[i];
        // Names are numbers in this frame's item table.
        pick_items_reset();
        view->redraw();
        render_mode = GL_RENDER;
        hits = glRenderMode(GL_RENDER);
        debugf("hits %d\n", hits);
        if (hits != -1)
            break;
        // Not foreseen (the handles?): twice the room, and again.
        if ((size_t)selectbufsize >= (size_t)std::numeric_limits<int>::max() / sizeof(GLuint))
            return;
        words = 2 * (size_t)selectbufsize;
        debugf("doubling select buffer to %zu\n", words);
    }
    processHits(hits, selectbuf, add, remove, nearest);
}

void window_select_opaque(int x1, int y1, int x2, int y2, VorlViewWin *view, int add, int remove)
{
    if (!view)
        return;
    view->flush_redraw();
    view->set_current();
    const int dither = glIsEnabled(GL_DITHER);
    glGetIntegerv(GL_RED_BITS, &num_red_bits);
    glGetIntegerv(GL_GREEN_BITS, &num_green_bits);
    glGetIntegerv(GL_BLUE_BITS, &num_blue_bits);
    glGetIntegerv(GL_ALPHA_BITS, &num_alpha_bits);
    num_alpha_bits = 0;
    if (!pick_colour_depth_usable(num_red_bits, num_green_bits, num_blue_bits))
        return;
    const int red_8bit = num_red_bits == 8;
    num_red_bits = code_bits(num_red_bits);
    num_green_bits = code_bits(num_green_bits);
    num_blue_bits = code_bits(num_blue_bits);

    glDisable(GL_DITHER);
    debugf("r %d   g %d   b %d   a %d\n", num_red_bits, num_green_bits, num_blue_bits,
           num_alpha_bits);

    backbuffer_select = 1;
    pick_items_reset();
    render_mode = GL_SELECT;
    view->draw_to_back();
    glDisable(GL_LIGHTING);

    // In 64 bits until clipped to the window: corners at the ends of the
    // int range overflow an int.
    const long long range = pick_range();
    long long left = std::min(x1, x2);
    long long top = std::min(y1, y2);
    long long width = std::llabs((long long)x1 - x2);
    long long height = std::llabs((long long)y1 - y2);
    if (width < range) {
        width = range;
        left -= range / 2;
    }
    if (height < range) {
        height = range;
        top -= range / 2;
    }
    debugf("total bits %d, p=%d\n", num_red_bits + num_green_bits + num_blue_bits, 1);

    int window_w = 0, window_h = 0;
    view->get_size(&window_w, &window_h);
    const long long right = std::min(left + width, (long long)window_w);
    const long long bottom = std::min(top + height, (long long)window_h);
    left = std::max(left, 0LL);
    top = std::max(top, 0LL);
    if (left >= right || top >= bottom) {
        restore_after_opaque(dither);
        request_redraw_all();
        return;
    }
    const int x = (int)left, y = (int)top;
    const int w = (int)(right - left), h = (int)(bottom - top);

    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFlush();
    // Drawn without a swap: the codes are read from the back buffer.
    view->redraw_noswap();
    glFlush();
    glReadBuffer(GL_BACK);
    glFinish();
    glFlush();

    const size_t count = (size_t)w * (size_t)h;
    std::vector<unsigned> codes(count, 0);
    const int row = window_h - y - h;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (red_8bit) {
        std::vector<unsigned char> pixels(count * 4);
        glReadPixels(x, row, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        for (size_t i = 0; i < count; i++)
            codes[i] =
                pick_decode_bytes(&pixels[i * 4], num_red_bits, num_green_bits, num_blue_bits);
    } else {
        std::vector<float> pixels(count * 4);
        glReadPixels(x, row, w, h, GL_RGBA, GL_FLOAT, pixels.data());
        for (size_t i = 0; i < count; i++)
            codes[i] =
                pick_decode_floats(&pixels[i * 4], num_red_bits, num_green_bits, num_blue_bits);
    }

    listitem *list = nullptr;
    unsigned last = 0;
    for (size_t i = 0; i < count; i++) {
        const unsigned code = codes[i];
        if (code != 0 && code != last) {
            if (void *item = pick_items_get(code))
                list_add_item_head(&list, item);
        }
        last = code;
    }

    backbuffer_select = 0;
    render_mode = GL_RENDER;
    pick_apply(&list, add, remove);
    if (dither)
        glEnable(GL_DITHER);
}

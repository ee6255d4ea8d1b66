// xor_overlay.cpp: XOR feedback shapes shown over a saved copy of a window's scene.
//
// XOR drawn into the front buffer needs the front buffer's pixels, and Mesa's
// software renderer (vorl-sw, Xvfb) reads them back black: the shapes blanked
// the view and drawing them twice did not restore it. Instead a window keeps
// the shapes it shows. To show them it restores its scene into the back
// buffer from a copy it saved, XORs every shape over it and swaps; the copy
// is taken once, by drawing the scene afresh, and serves until the next new
// frame. XOR being its own inverse and order-free, the picture is the one
// front-buffer XOR would give, and a shape drawn twice leaves the scene.
#include "view/view.h"

#include <tcl.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

// One shape with the GL state it is drawn through, stored as it was given,
// so that the same call again finds it by its bytes.
struct XorShape {
    GLenum primitive = GL_LINES;
    int stippled = 0;
    GLfloat colour[4] = {1, 1, 1, 1};
    GLdouble projection[16] = {};
    GLdouble modelview[16] = {};
    std::vector<point3_t> vertices;

    std::string key() const
    {
        std::string bytes;
        auto put = [&bytes](const void *data, size_t size) {
            bytes.append(static_cast<const char *>(data), size);
        };
        put(&primitive, sizeof primitive);
        put(&stippled, sizeof stippled);
        put(colour, sizeof colour);
        put(projection, sizeof projection);
        put(modelview, sizeof modelview);
        put(vertices.data(), vertices.size() * sizeof(point3_t));
        return bytes;
    }
};

// The GL state the overlay changes, put back as it was found.
class GlStateGuard
{
  public:
    GlStateGuard()
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glGetIntegerv(GL_MATRIX_MODE, &matrix_mode_);
        // Saved by value: the projection stack may be only two deep.
        glGetDoublev(GL_PROJECTION_MATRIX, projection_);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview_);
        glGetFloatv(GL_CURRENT_COLOR, colour_);
    }
    ~GlStateGuard()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(projection_);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(modelview_);
        glMatrixMode((GLenum)matrix_mode_);
        glPopClientAttrib();
        glPopAttrib();
        // Mesa's software renderer does not give back the current colour
        // with the attributes after a whole frame was drawn.
        glColor4fv(colour_);
    }
    GlStateGuard(const GlStateGuard &) = delete;
    GlStateGuard &operator=(const GlStateGuard &) = delete;

  private:
    GLint matrix_mode_ = GL_MODELVIEW;
    GLdouble projection_[16];
    GLdouble modelview_[16];
    GLfloat colour_[4];
};

// Nothing but the pixels themselves may reach the buffer.
void plain_fragments()
{
    static const GLenum kOff[] = {GL_DEPTH_TEST,  GL_STENCIL_TEST, GL_ALPHA_TEST,     GL_BLEND,
                                  GL_DITHER,      GL_FOG,          GL_TEXTURE_2D,     GL_LIGHTING,
                                  GL_CULL_FACE,   GL_LINE_SMOOTH,  GL_POLYGON_STIPPLE, GL_SCISSOR_TEST,
                                  GL_COLOR_LOGIC_OP, GL_LINE_STIPPLE, GL_POLYGON_SMOOTH};
    for (GLenum cap : kOff)
        glDisable(cap);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glLineWidth(1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Window pixels with the origin at the bottom-left, for whole-buffer copies.
void bottom_up_pixels(int width, int height)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void pixel_packing()
{
    for (GLenum name : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_PIXELS, GL_PACK_SKIP_ROWS,
                        GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_PIXELS, GL_UNPACK_SKIP_ROWS})
        glPixelStorei(name, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelZoom(1, 1);
}

} // namespace

struct VorlWin::XorOverlay {
    // Keyed by the shape's bytes: toggling one is a lookup, not a search.
    std::unordered_map<std::string, XorShape> shapes;
    // The scene as RGBA rows from the bottom; empty until saved.
    std::vector<unsigned char> scene;
    int width = 0, height = 0;
    int present_pending = 0;
};

void VorlWin::xor_vertices(GLenum primitive, const point3_t *vertices, int count,
                           int stippled)
{
    if (!togl || !vertices || count <= 0)
        return;
    set_current();
    if (redraw_pending) {
        // The shape goes over the picture asked for: drawn later, that
        // picture would wipe it. The caller's GL state is kept for the
        // shape and for what it draws next.
        GlStateGuard guard;
        flush_redraw();
    }
    XorShape shape;
    shape.primitive = primitive;
    shape.stippled = stippled ? 1 : 0;
    glGetFloatv(GL_CURRENT_COLOR, shape.colour);
    glGetDoublev(GL_PROJECTION_MATRIX, shape.projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, shape.modelview);
    shape.vertices.assign(vertices, vertices + count);

    if (!xor_overlay)
        xor_overlay = new XorOverlay;
    std::string key = shape.key();
    auto found = xor_overlay->shapes.find(key);
    if (found != xor_overlay->shapes.end())
        xor_overlay->shapes.erase(found);
    else
        xor_overlay->shapes.emplace(std::move(key), std::move(shape));
    // Shown once the caller is done: an erase and a draw in one event make
    // one new picture.
    if (!xor_overlay->present_pending) {
        xor_overlay->present_pending = 1;
        Tcl_DoWhenIdle(xor_present_when_idle, this);
    }
}

void VorlWin::xor_present_when_idle(void *window)
{
    VorlWin *win = static_cast<VorlWin *>(window);
    if (win->xor_overlay)
        win->xor_overlay->present_pending = 0;
    VorlWin *was_current = current;
    win->xor_present();
    if (was_current && was_current != win)
        was_current->set_current();
}

void VorlWin::xor_present()
{
    XorOverlay *overlay = xor_overlay;
    if (!overlay || !togl || !is_mapped())
        return;
    // No shapes and no saved scene: a new frame has already replaced them.
    if (overlay->shapes.empty() && overlay->scene.empty())
        return;
    set_current();
    GlStateGuard guard;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int width = viewport[2], height = viewport[3];
    if (width <= 0 || height <= 0)
        return;
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    pixel_packing();

    const size_t bytes = (size_t)width * (size_t)height * 4;
    if (overlay->scene.size() != bytes || overlay->width != width ||
        overlay->height != height) {
        // What the window shows cannot be read: draw it again and keep it.
        redraw_noswap();
        plain_fragments();
        pixel_packing();
        overlay->scene.resize(bytes);
        overlay->width = width;
        overlay->height = height;
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, overlay->scene.data());
    } else {
        plain_fragments();
        bottom_up_pixels(width, height);
        glRasterPos2i(0, 0);
        glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, overlay->scene.data());
    }

    plain_fragments();
    for (const auto &entry : overlay->shapes) {
        const XorShape &shape = entry.second;
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixd(shape.projection);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixd(shape.modelview);
        glColor4fv(shape.colour);
        if (shape.stippled)
            xor_mode_stipple(1);
        else
            xor_mode(1);
        glBegin(shape.primitive);
        for (const point3_t &p : shape.vertices)
            glVertex3f(p.x, p.y, p.z);
        glEnd();
        if (shape.stippled)
            xor_mode_stipple(0);
        else
            xor_mode(0);
    }
    swap_now();
}

void VorlWin::xor_forget()
{
    if (!xor_overlay)
        return;
    xor_overlay->shapes.clear();
    xor_overlay->scene.clear();
    xor_overlay->scene.shrink_to_fit();
    xor_overlay->width = xor_overlay->height = 0;
}

void VorlWin::xor_release()
{
    if (!xor_overlay)
        return;
    if (xor_overlay->present_pending)
        Tcl_CancelIdleCall(xor_present_when_idle, this);
    delete xor_overlay;
    xor_overlay = nullptr;
}

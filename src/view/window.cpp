// window.cpp: drawing windows, their pixel primitives and the "window" class.
#include "view/view.h"
#include "model/entity.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// The default constructor sets this back to null.
VorlWin *VorlWin::current = nullptr;

namespace
{

// Set by init_and_register_class_window; a window built before that gets a null class.
VorlClass *window_class = nullptr;

// Shared by ellipse_points and the arrays of its callers, so their sizes always agree.
const int kXorEllipseVertices = 50;

// Corner (x, y) with signed extents: a negative extent moves the corner so
// that the extents become positive.
void normalise_rect(int &x, int &y, int &w, int &h)
{
    // For example x 10 and w -4 become x 6 and w 4, covering the same span 6..10.
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
}

// The corners of the normalised rectangle, in the order they are drawn.
void rect_corners(int x, int y, int w, int h, point3_t out[4])
{
    // Traced as a closed loop, so draw_rect, fill_rect and xor_rect all outline the same four
    // corners.
    normalise_rect(x, y, w, h);
    out[0] = {(float)x, (float)y, 0};
    out[1] = {(float)x, (float)(y + h), 0};
    out[2] = {(float)(x + w), (float)(y + h), 0};
    out[3] = {(float)(x + w), (float)y, 0};
}

void rect_vertices(int x, int y, int w, int h)
{
    point3_t corners[4];
    rect_corners(x, y, w, h, corners);
    for (const point3_t &p : corners)
        glVertex2f(p.x, p.y);
}

// Point i lies at angle 2*pi*i/n, so i 0 is (cx + rx, cy) and i 1 of 4 is (cx, cy + ry).
point3_t ellipse_point(float cx, float cy, float rx, float ry, int i, int n)
{
    const double a = 2.0 * M_PI * i / n;
    return {(float)(cx + rx * cos(a)), (float)(cy + ry * sin(a)), 0};
}

// Emits the n points only; the caller's GL_LINE_LOOP closes the ring.
void ellipse_vertices(float cx, float cy, float rx, float ry, int n)
{
    for (int i = 0; i < n; i++) {
        const point3_t p = ellipse_point(cx, cy, rx, ry, i, n);
        glVertex2f(p.x, p.y);
    }
}

// out must hold kXorEllipseVertices points.
void ellipse_points(float cx, float cy, float rx, float ry, point3_t out[kXorEllipseVertices])
{
    for (int i = 0; i < kXorEllipseVertices; i++)
        out[i] = ellipse_point(cx, cy, rx, ry, i, kXorEllipseVertices);
}

} // namespace

VorlWin::VorlWin() : VorlGlobalEntity(window_class)
{
    current = nullptr;
}

// A second XOR draw of the same shape restores the pixels underneath. When old_opengl is set, a
// blend that inverts the destination colour is used instead of the logic op. Depth testing is
// turned off so the model cannot hide the overlay.
void VorlWin::xor_mode(int on)
{
    glDisable(GL_DEPTH_TEST);
    if (on) {
        if (!old_opengl) {
            glEnable(GL_COLOR_LOGIC_OP);
            glLogicOp(GL_XOR);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        }
    } else {
        // Depth testing stays off: the callers restore their own state.
        if (!old_opengl)
            glDisable(GL_COLOR_LOGIC_OP);
        else
            glDisable(GL_BLEND);
    }
}

// Stipple is enabled only while XOR mode is on, and dropped with it.
void VorlWin::xor_mode_stipple(int on)
{
    xor_mode(on);
    if (on) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(2, 0xAAAA);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

void VorlWin::draw_to_front()
{
    glDrawBuffer(GL_FRONT);
}

void VorlWin::draw_to_back()
{
    glDrawBuffer(GL_BACK);
}

// The base class draws nothing; subclasses such as VorlViewWin override it.
void VorlWin::redraw_noswap()
{
    printf("virtual function VorlWin::redraw_noswap() must be overridden\n");
}

// Maps pixels with 0,0 at the top-left corner. With a height of 600, y 0 ends up at GL's 600 (the
// top) and y 600 at 0 (the bottom).
void VorlWin::prepare_opengl_mouse()
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0, w, 0, h);
    // Flip so that y grows downwards like the X event coordinates.
    glScalef(1, -1, 1);
    glTranslatef(0, (GLfloat)-h, 0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void VorlWin::draw_line_width(int x1, int y1, int x2, int y2, int width)
{
    // Afterwards the width is reset to 1, not to whatever it was before.
    glLineWidth((GLfloat)width);
    draw_line(x1, y1, x2, y2);
    glLineWidth(1.0f);
}

void VorlWin::draw_line(int x1, int y1, int x2, int y2)
{
    glBegin(GL_LINES);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glEnd();
}

void VorlWin::draw_rect(int x, int y, int w, int h)
{
    glBegin(GL_LINE_LOOP);
    rect_vertices(x, y, w, h);
    glEnd();
}

void VorlWin::rect_stipple(int x, int y, int w, int h)
{
    // Stippling is on only for this rectangle.
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0xAAAA);
    draw_rect(x, y, w, h);
    glDisable(GL_LINE_STIPPLE);
}

void VorlWin::fill_rect(int x, int y, int w, int h)
{
    // Polygon mode is left at fill afterwards.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBegin(GL_POLYGON);
    rect_vertices(x, y, w, h);
    glEnd();
}

void VorlWin::draw_point(int x, int y)
{
    glBegin(GL_POINTS);
    glVertex2i(x, y);
    glEnd();
}

void VorlWin::xor_fill_rect(int x, int y, int w, int h)
{
    normalise_rect(x, y, w, h);
    // A zero width is widened to 1 so that a collapsed drag still shows; a zero height is not
    // widened.
    if (w == 0)
        w = 1;
    // The polygon glRecti would draw.
    const point3_t corners[4] = {{(float)x, (float)y, 0},
                                 {(float)(x + w), (float)y, 0},
                                 {(float)(x + w), (float)(y + h), 0},
                                 {(float)x, (float)(y + h), 0}};
    // The last argument selects stippling, as the _stipple variants pass 1.
    xor_vertices(GL_POLYGON, corners, 4, 0);
}

void VorlWin::xor_line(int x1, int y1, int x2, int y2)
{
    const point3_t ends[2] = {{(float)x1, (float)y1, 0}, {(float)x2, (float)y2, 0}};
    xor_vertices(GL_LINES, ends, 2, 0);
}

void VorlWin::xor_line_stipple(int x1, int y1, int x2, int y2)
{
    const point3_t ends[2] = {{(float)x1, (float)y1, 0}, {(float)x2, (float)y2, 0}};
    xor_vertices(GL_LINES, ends, 2, 1);
}

void VorlWin::xor_rect(int x, int y, int w, int h)
{
    point3_t corners[4];
    rect_corners(x, y, w, h, corners);
    xor_vertices(GL_LINE_LOOP, corners, 4, 0);
}

void VorlWin::xor_rect_stipple(int x, int y, int w, int h)
{
    point3_t corners[4];
    rect_corners(x, y, w, h, corners);
    xor_vertices(GL_LINE_LOOP, corners, 4, 1);
}

// Always 50 vertices, whatever the radii.
void VorlWin::xor_ellipse(int cx, int cy, int rx, int ry)
{
    point3_t points[kXorEllipseVertices];
    ellipse_points((float)cx, (float)cy, (float)rx, (float)ry, points);
    xor_vertices(GL_LINE_LOOP, points, kXorEllipseVertices, 0);
}

void VorlWin::xor_ellipse_stipple(int cx, int cy, int rx, int ry)
{
    point3_t points[kXorEllipseVertices];
    ellipse_points((float)cx, (float)cy, (float)rx, (float)ry, points);
    xor_vertices(GL_LINE_LOOP, points, kXorEllipseVertices, 1);
}

void VorlWin::draw_ellipse(float cx, float cy, float rx, float ry, int n)
{
    // A zero or negative vertex count draws nothing.
    if (n <= 0)
        return;
    glBegin(GL_LINE_LOOP);
    ellipse_vertices(cx, cy, rx, ry, n);
    glEnd();
}

void VorlWin::draw_text(int x, int y, const char *text)
{
    draw_text((float)x, (float)y, 0.0f, text);
}

void VorlWin::draw_text(float x, float y, float z, const char *text)
{
    if (!text)
        return;
    // The font is loaded at most once per window. With no togl, font_base stays 0 and text is
    // never drawn.
    if (!font_loaded) {
        // The font's display lists belong to this window's context. A font
        // that cannot be had is not asked for again.
        set_current();
        font_base = togl ? bitmap_font_load(togl) : 0;
        font_loaded = 1;
    }
    if (!font_base)
        return;
    glRasterPos3f(x, y, z);
    glListBase(font_base);
    // Each byte calls list font_base + byte, so "AB" calls font_base+65 and font_base+66.
    glCallLists((GLsizei)strlen(text), GL_UNSIGNED_BYTE, text);
}

void VorlWin::copy_to_clipboard()
{
    // Only prints a message; nothing is copied.
    printf("copy_to_clipboard: not on this platform\n");
}

void VorlWin::copy_section_to_clipboard(int x, int y, int w, int h)
{
    printf("copy_to_clipboard: not on this platform\n");
}

VorlClass *init_and_register_class_window()
{
    // The probe is constructed after window_class is set, so it gets a real class.
    window_class = new VorlClass("window", nullptr);
    // Offsets are measured on an instance (offsetof is not defined for a
    // class with virtual functions): an unbound window, gone again at once.
    struct Probe : VorlWin {
    } probe;
    const char *base = reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe));
    auto offset = [base](const void *field) {
        return static_cast<int>(static_cast<const char *>(field) - base);
    };
    // Both are 4-byte ints at offsets taken from the probe, and both pass flag 1.
    window_class->add_resource("window_width", "int", offset(&probe.window_width), 4, 1);
    window_class->add_resource("window_height", "int", offset(&probe.window_height), 4, 1);
    vorl_register_class(window_class);
    return window_class;
}

void vorl_win_render_noswap(VorlWin *win)
{
    // A null window is ignored.
    if (win)
        win->redraw_noswap();
}

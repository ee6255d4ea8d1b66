// window.cpp: drawing windows, their pixel primitives and the "window" class.
#include "view/view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

VorlWin *VorlWin::current = nullptr;

namespace
{

VorlClass *window_class = nullptr;

const int kXorEllipseVertices = 50;

// Corner (x, y) with signed extents: a negative extent moves the corner so
// that the extents become positive.
void normalise_rect(int &x, int &y, int &w, int &h)
{
    if (w < 0) {
        x += w;
        w = -w;
    }
    if (h < 0) {
        y += h;
        h = -h;
    }
}

void rect_vertices(int x, int y, int w, int h)
{
    glVertex2i(x, y);
    glVertex2i(x, y + h);
    glVertex2i(x + w, y + h);
    glVertex2i(x + w, y);
}

void ellipse_vertices(float cx, float cy, float rx, float ry, int n)
{
    for (int i = 0; i < n; i++) {
        const double a = 2.0 * M_PI * i / n;
        glVertex2f((float)(cx + rx * cos(a)), (float)(cy + ry * sin(a)));
    }
}

} // namespace

VorlWin::VorlWin() : VorlGlobalEntity(window_class)
{
    current = nullptr;
}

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

void VorlWin::redraw_noswap()
{
    printf("virtual function VorlWin::redraw_noswap() must be overridden\n");
}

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
    normalise_rect(x, y, w, h);
    glBegin(GL_LINE_LOOP);
    rect_vertices(x, y, w, h);
    glEnd();
}

void VorlWin::rect_stipple(int x, int y, int w, int h)
{
    glEnable(GL_LINE_STIPPLE);
    glLineStipple(2, 0xAAAA);
    draw_rect(x, y, w, h);
    glDisable(GL_LINE_STIPPLE);
}

void VorlWin::fill_rect(int x, int y, int w, int h)
{
    normalise_rect(x, y, w, h);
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

// Each XOR shape is flushed: drawn to the front buffer it must show now.
void VorlWin::xor_fill_rect(int x, int y, int w, int h)
{
    normalise_rect(x, y, w, h);
    if (w == 0)
        w = 1;
    xor_mode(1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glRecti(x, y, x + w, y + h);
    xor_mode(0);
    glFlush();
}

void VorlWin::xor_line(int x1, int y1, int x2, int y2)
{
    xor_mode(1);
    glBegin(GL_LINES);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glEnd();
    xor_mode(0);
    glFlush();
}

void VorlWin::xor_line_stipple(int x1, int y1, int x2, int y2)
{
    xor_mode_stipple(1);
    glBegin(GL_LINES);
    glVertex2i(x1, y1);
    glVertex2i(x2, y2);
    glEnd();
    xor_mode_stipple(0);
    glFlush();
}

void VorlWin::xor_rect(int x, int y, int w, int h)
{
    normalise_rect(x, y, w, h);
    xor_mode(1);
    glBegin(GL_LINE_LOOP);
    rect_vertices(x, y, w, h);
    glEnd();
    xor_mode(0);
    glFlush();
}

void VorlWin::xor_rect_stipple(int x, int y, int w, int h)
{
    normalise_rect(x, y, w, h);
    xor_mode_stipple(1);
    glBegin(GL_LINE_LOOP);
    rect_vertices(x, y, w, h);
    glEnd();
    xor_mode_stipple(0);
    glFlush();
}

void VorlWin::xor_ellipse(int cx, int cy, int rx, int ry)
{
    xor_mode(1);
    glBegin(GL_LINE_LOOP);
    ellipse_vertices((float)cx, (float)cy, (float)rx, (float)ry, kXorEllipseVertices);
    glEnd();
    xor_mode(0);
    glFlush();
}

void VorlWin::xor_ellipse_stipple(int cx, int cy, int rx, int ry)
{
    xor_mode_stipple(1);
    glBegin(GL_LINE_LOOP);
    ellipse_vertices((float)cx, (float)cy, (float)rx, (float)ry, kXorEllipseVertices);
    glEnd();
    xor_mode_stipple(0);
    glFlush();
}

void VorlWin::draw_ellipse(float cx, float cy, float rx, float ry, int n)
{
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
    glCallLists((GLsizei)strlen(text), GL_UNSIGNED_BYTE, text);
}

void VorlWin::copy_to_clipboard()
{
    printf("copy_to_clipboard: not on this platform\n");
}

void VorlWin::copy_section_to_clipboard(int x, int y, int w, int h)
{
    printf("copy_to_clipboard: not on this platform\n");
}

VorlClass *init_and_register_class_window()
{
    window_class = new VorlClass("window", nullptr);
    // Offsets are measured on an instance (offsetof is not defined for a
    // class with virtual functions): an unbound window, gone again at once.
    struct Probe : VorlWin {
    } probe;
    const char *base = reinterpret_cast<const char *>(static_cast<VorlEntity *>(&probe));
    auto offset = [base](const void *field) {
        return static_cast<int>(static_cast<const char *>(field) - base);
    };
    window_class->add_resource("window_width", "int", offset(&probe.window_width), 4, 1);
    window_class->add_resource("window_height", "int", offset(&probe.window_height), 4, 1);
    vorl_register_class(window_class);
    return window_class;
}

void vorl_win_render_noswap(VorlWin *win)
{
    if (win)
        win->redraw_noswap();
}

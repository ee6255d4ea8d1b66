// overlays.cpp: the 3D cursor, crosses and XOR lines drawn over the views.
#include "view/view.h"
#include "model/vertex.h"
#include "shell/scene_commands.h"

int cursorsize = 12;

namespace {

// One model-space XOR line p-q in every view; the window current on entry
// is current again afterwards.
void xor_line_all_views(const point3_t *p, const point3_t *q, int stippled)
{
    VorlWin *was_current = VorlWin::get_current();
    const point3_t ends[2] = {*p, *q};
    for (listitem *item = view_list; item; item = item->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(item->data);
        view->set_current();
        view->opengl_set_projection_and_position();
        set_col(0);
        view->xor_vertices(GL_LINES, ends, 2, stippled);
    }
    if (was_current)
        was_current->set_current();
}

} // namespace

void draw_3d_cursor(VorlViewWin *view)
{
    float h = 0, v = 0;
    view->pixels_to_world(&cursor, float(cursorsize), &h, &v);
    const float g = (h + v) * 0.5f;
    const point3_t &c = cursor;
    glDisable(GL_LIGHTING);
    glColor3ub(170, 170, 170);
    glBegin(GL_LINES);
    glVertex3f(c.x - g, c.y, c.z);
    glVertex3f(c.x + g, c.y, c.z);
    glVertex3f(c.x, c.y - g, c.z);
    glVertex3f(c.x, c.y + g, c.z);
    glVertex3f(c.x, c.y, c.z - g);
    glVertex3f(c.x, c.y, c.z + g);
    glEnd();
}

void draw_vert_line(Vertex *a, Vertex *b, VorlViewWin *, int)
{
    glBegin(GL_LINES);
    glVertex3f(a->position.x, a->position.y, a->position.z);
    glVertex3f(b->position.x, b->position.y, b->position.z);
    glEnd();
}

void draw_cross(VorlViewWin *view, const point3_t *p, int a)
{
    int x = 0, y = 0;
    view->point2xy(p, &x, &y);
    view->draw_line(x - a, y, x + a, y);
    view->draw_line(x, y - a, x, y + a);
}

void xor_3dline(point3_t *p, point3_t *q)
{
    xor_line_all_views(p, q, 0);
}

void xor_3dline_stipple(point3_t *p, point3_t *q)
{
    xor_line_all_views(p, q, 1);
}

void xor_cross_all(point3_t *p, int a)
{
    VorlWin *was_current = VorlWin::get_current();
    for (listitem *item = view_list; item; item = item->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(item->data);
        if (!view->is_2d())
            continue;
        view->set_current();
        // The cross is placed in window pixels: make sure the view is set
        // up for them whatever it drew last.
        view->prepare_opengl_mouse();
        set_col(0);
        int x = 0, y = 0;
        view->point2xy(p, &x, &y);
        view->xor_line(x - a, y, x + a, y);
        view->xor_line(x, y - a, x, y + a);
    }
    if (was_current)
        was_current->set_current();
}

void xor_cursor_all(void)
{
    xor_cross_all(&cursor, cursorsize);
}

// gl_fixture.cpp: views in real Togl widgets for the tests that draw.
#include "view_gl/gl_fixture.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "shell/dispatcher.h"
#include "shell/prefs.h"
#include "shell/tcl_bridge.h"

#include "support/fixtures.h"
#include "support/ui_sink.h"
#include "support/window_pixels.h"

#include <tcl.h>
#include <tk.h>

#include <cstdlib>
#include <initializer_list>
#include <ostream>

namespace {

// The interpreter with Tk and Togl, made once: Tk cannot be started twice in
// one process.
Tcl_Interp *gl_interp()
{
    // The interpreter lives in a function-local static, so every test in the process shares it. A
    // failed start resets it to null, and the next call then runs the whole start again.
    static Tcl_Interp *tcl = nullptr;
    if (tcl)
        return tcl;
    // When DISPLAY is unset or empty, the test fails and null is returned before any class, Tcl or
    // Tk call is made.
    if (!getenv("DISPLAY") || !*getenv("DISPLAY")) {
        ADD_FAILURE() << "the GL tests need an X server: run them under tests/support/with_xvfb.sh";
        return nullptr;
    }
    init_classes();
    // Tcl_FindExecutable sets up the Tcl library and must come before the first Tcl_CreateInterp.
    Tcl_FindExecutable(nullptr);
    tcl = Tcl_CreateInterp();
    // The three starts short-circuit, so the first failure stops the rest. The failure message is
    // the interpreter's result from that step.
    if (Tcl_Init(tcl) != TCL_OK || Tk_Init(tcl) != TCL_OK || vorl_views_init_tcl(tcl) != TCL_OK) {
        ADD_FAILURE() << "Tcl, Tk or Togl did not start: " << Tcl_GetStringResult(tcl);
        return tcl = nullptr;
    }
    // The vorl command and the UI recorders are registered only after Tcl, Tk and Togl have all
    // started.
    register_vorl_command(tcl);
    install_ui_recorders(tcl);
    // Every packed Togl widget goes into this main window, which gets a fixed 1000x800 size at the
    // screen's top-left corner.
    Tcl_Eval(tcl, "wm geometry . 1000x800+0+0");
    // init_prefs runs at most once per process, on the first start that succeeds. Later tests
    // reset preferences in SetUp with prefs_set_defaults.
    static bool prefs_made = false;
    if (!prefs_made) {
        init_prefs();
        prefs_made = true;
    }
    return tcl;
}

} // namespace

void set_flat_material(int index, float r, float g, float b)
{
    VorlMaterial *m = vorl_palette_get_material(index);
    // ASSERT_NE in a void function fails the test and returns, so a missing material is left
    // untouched.
    ASSERT_NE(m, nullptr);
    m->diffuse[0] = r;
    m->diffuse[1] = g;
    m->diffuse[2] = b;
    // With ambient, specular and emissive at zero and transparency 0, diffuse is the only colour
    // term left in the material.
    for (int i = 0; i < 3; i++)
        m->ambient[i] = m->specular[i] = m->emissive[i] = 0;
    m->transparency = 0;
}

VorlObject *polygon(const char *name, const std::vector<point3_t> &points, int material,
                    VorlObject *parent)
{
    // Each point becomes a new vertex that is put into both the object and the surface. The tail
    // returned by each surface_add_vertex_fast call is passed to the next one, starting from null.
    VorlObject *object = vorl_new_object();
    vorl_object_set_name(object, name);
    Surface *surface = new_surface();
    listitem *tail = nullptr;
    for (const point3_t &p : points) {
        Vertex *v = new_vertex_set(p.x, p.y, p.z);
        object_add_vertex_head(object, v);
        tail = surface_add_vertex_fast(surface, v, 0, 0, tail);
    }
    surface_set_col(surface, material);
    object_add_surface_head(object, surface);
    // Normals are computed after the surface is attached, so the new surface is among those
    // computed.
    object_calc_normals_force(object);
    if (parent)
        return fixture::add(parent, object);
    return fixture::add_to_world(object);
}

VorlObject *square(const char *name, point3_t c, VorlObject *parent, float half)
{
    // The corners run counter-clockwise seen from +z. For example, c = (0, 0, 0) with half 0.5
    // gives (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5), always with material 1.
    return polygon(name,
                   {{c.x - half, c.y - half, c.z},
                    {c.x + half, c.y - half, c.z},
                    {c.x + half, c.y + half, c.z},
                    {c.x - half, c.y + half, c.z}},
                   1, parent);
}

Rgb Frame::at(int x, int y) const
{
    // Out-of-range positions answer black instead of reading outside rgb, so callers may probe
    // neighbours across the frame's edge.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return {0, 0, 0};
    // Rows are stored from the top with 3 bytes per pixel. In a 64-wide frame, pixel (2, 1) starts
    // at (1 * 64 + 2) * 3 = 198. The size_t cast makes the product in that wider type.
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
}

int Frame::count(Rgb colour, int tolerance) const
{
    int found = 0;
    // count calls at for every pixel, so it costs width * height colour comparisons.
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            if (near_colour(at(x, y), colour, tolerance))
                found++;
    return found;
}

bool near_colour(Rgb a, Rgb b, int tolerance)
{
    // Each channel is compared on its own, by absolute difference. With tolerance 2, (253, 0, 2)
    // matches (255, 0, 0).
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

Rgb rgb_of(int colour)
{
    // For example, 0x0080FF gives (0, 128, 255).
    return {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
}

std::ostream &operator<<(std::ostream &out, Rgb colour)
{
    return out << "rgb(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

void GlTest::SetUp()
{
    // If the interpreter could not start, the ASSERT ends SetUp and gtest does not run the test
    // body.
    Tcl_Interp *tcl = gl_interp();
    ASSERT_NE(tcl, nullptr);
    interp = tcl;
    fixture::reset_scene();
    prefs_set_defaults();
    // This needs interp, which is set above. It empties the UI record that earlier tests left.
    clear_ui_calls();
}

void GlTest::TearDown()
{
    // Copy: destroy_view edits the list.
    std::vector<VorlViewWin *> views;
    // Every view in view_list is collected, including views made by the code under test and not by
    // make_view. Views are deleted before the widgets that held them.
    for (listitem *link = view_list; link; link = link->next)
        views.push_back(static_cast<VorlViewWin *>(link->data));
    for (VorlViewWin *view : views)
        delete view;
    for (const std::string &widget : widgets_)
        eval(("destroy " + widget).c_str());
    widgets_.clear();
    // update processes the pending destroy events before the next test starts.
    update();
}

VorlViewWin *GlTest::make_view(int id, int projection, int width, int height)
{
    // serial is never reset, so widget paths stay unique across the tests of one process:
    // .glview1, then .glview2, and so on.
    static int serial = 0;
    std::string path = ".glview" + std::to_string(++serial);
    // For 64 x 48 the script is "togl .glview1 -rgba true ... -width 64 -height 48; pack .glview1;
    // update". The trailing update maps the widget before make_tcl_window uses it.
    std::string script = "togl " + path +
                         " -rgba true -double true -depth true -accum true -width " +
                         std::to_string(width) + " -height " + std::to_string(height) +
                         "; pack " + path + "; update";
    if (Tcl_Eval(interp, script.c_str()) != TCL_OK) {
        ADD_FAILURE() << script << ": " << Tcl_GetStringResult(interp);
        return nullptr;
    }
    // The path is recorded as soon as the widget exists, so TearDown destroys it even if
    // make_tcl_window returns null.
    widgets_.push_back(path);
    VorlViewWin *view = make_tcl_window(path.c_str(), id, projection);
    update();
    return view;
}

void GlTest::destroy_view(VorlViewWin *view)
{
    if (!view)
        return;
    // The name is copied before the delete, because the view cannot be read afterwards.
    std::string path = view->name ? view->name : "";
    delete view;
    if (!path.empty())
        eval(("destroy " + path).c_str());
    update();
}

std::string GlTest::eval(const char *script)
{
    // The status of Tcl_Eval is ignored. On an error, the error message comes back as the result
    // text.
    Tcl_Eval(interp, script);
    return Tcl_GetStringResult(interp);
}

void GlTest::update()
{
    Tcl_Eval(interp, "update");
}

std::vector<std::string> GlTest::ui_calls(const char *proc)
{
    return recorded_ui_calls(interp, proc);
}

void GlTest::clear_ui_calls()
{
    ::clear_ui_calls(interp);
}

Frame read_back(VorlViewWin *view)
{
    Frame frame;
    // An empty Frame (0 x 0, no bytes) comes back for a null view or a non-positive size.
    if (!view)
        return frame;
    // The view's context is made current first, so the reads below take this view's buffers.
    view->set_current();
    view->get_size(&frame.width, &frame.height);
    if (frame.width <= 0 || frame.height <= 0)
        return frame;
    // glFinish waits for drawing that is still queued. The back buffer is read because
    // draw_and_read draws without a swap.
    glFinish();
    glReadBuffer(GL_BACK);
    // Alignment 1 packs rows with no padding. A 5-wide row is 15 bytes, which the default
    // alignment of 4 would pad to 16, shifting every later row.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> bottom_up(static_cast<size_t>(frame.width) * frame.height * 3);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, bottom_up.data());
    frame.rgb.resize(bottom_up.size());
    const size_t row = static_cast<size_t>(frame.width) * 3;
    // GL returns the bottom row first, so frame row y takes GL row height - 1 - y. With height 48,
    // frame row 0 is GL row 47.
    for (int y = 0; y < frame.height; y++)
        std::copy_n(&bottom_up[(frame.height - 1 - y) * row], row, &frame.rgb[y * row]);
    return frame;
}

Frame draw_and_read(VorlViewWin *view)
{
    if (!view)
        return Frame();
    // redraw_noswap leaves the new frame in the back buffer, where read_back reads it.
    view->redraw_noswap();
    return read_back(view);
}

Frame read_window(VorlViewWin *view)
{
    Frame frame;
    if (!view || !view->tkwin)
        return frame;
    // Pending Tk events are processed first, so the window holds what has already been drawn and
    // exposed.
    Tcl_Eval(interp, "update");
    frame.width = Tk_Width(view->tkwin);
    frame.height = Tk_Height(view->tkwin);
    // On a failed read the frame is reset to empty, so a 0 x 0 frame signals failure.
    if (!read_window_rgb(Tk_Display(view->tkwin), Tk_WindowId(view->tkwin), frame.width,
                         frame.height, &frame.rgb))
        frame = Frame();
    return frame;
}

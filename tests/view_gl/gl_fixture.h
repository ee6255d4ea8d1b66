// gl_fixture.h: views in real Togl widgets for the tests that draw.
#pragma once

#include "view/view.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

struct Rgb {
    int r, g, b;
};

// A whole frame read back from a view's back buffer.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb; // rows from the top, 3 bytes per pixel

    // The pixel at window position (x, y), y from the top; black outside.
    Rgb at(int x, int y) const;
    // How many pixels have that colour (each channel within tolerance).
    int count(Rgb colour, int tolerance = 0) const;
};

// 1 when every channel of a is within tolerance of b's.
bool near_colour(Rgb a, Rgb b, int tolerance = 2);
// A display colour (0xRRGGBB) as Rgb.
Rgb rgb_of(int colour);
std::ostream &operator<<(std::ostream &out, Rgb colour);

// An unlit-looking material: only diffuse, so a face lit head-on shows the
// diffuse colour itself.
void set_flat_material(int index, float r, float g, float b);
// One polygon over new vertices, corners in the given order, in the world
// (or under parent), its normals computed.
VorlObject *polygon(const char *name, const std::vector<point3_t> &points, int material = 1,
                    VorlObject *parent = nullptr);
// A square centred on c, facing +z. With the default half side its edges
// fall on pixel boundaries at scale 100, where the fill and its outline
// share pixels.
VorlObject *square(const char *name, point3_t c, VorlObject *parent = nullptr,
                   float half = 0.5f);

// One Tk main window with Togl, the core's vorl command and recording UI
// procedures (display_message, tk_messageBox, ... append their words to a
// list, as tests/support/ui_sink.h) per process, made on first use under the
// X server of $DISPLAY. Each test starts from an empty scene, default
// preferences and no views; the views a test makes are destroyed after it.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A Togl widget (-rgba -double -depth -accum) of that size, packed and
    // mapped, made a view. NULL when that failed.
    VorlViewWin *make_view(int id, int projection, int width = 200, int height = 200);
    // Destroys the view, then its widget.
    void destroy_view(VorlViewWin *view);
    // Evaluates a script in the test interpreter. Results: its result text.
    std::string eval(const char *script);
    // Processes every pending Tk event (idle callbacks included).
    void update();
    // The recorded calls of one procedure, oldest first, each as its words
    // after the name joined by blanks (tk_messageBox: the -message text).
    std::vector<std::string> ui_calls(const char *proc);
    void clear_ui_calls();

private:
    std::vector<std::string> widgets_;
};

// Draws the view now into its back buffer (redraw_noswap) and reads the
// whole frame back.
Frame draw_and_read(VorlViewWin *view);
// Reads the view's back buffer as it is (after drawing of one's own).
Frame read_back(VorlViewWin *view);
// The view's window as the X server holds it: what the user sees, whatever
// the GL buffers hold (pending Tk events, idle callbacks among them, are
// processed first).
Frame read_window(VorlViewWin *view);

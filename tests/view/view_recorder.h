// view_recorder.h: an unbound view that logs what it is asked to draw, for headless tests.
#pragma once

#include "view/view.h"

#include <tcl.h>

#include <string>
#include <vector>

// Tk's idle time: the repaints asked for are drawn. With an interpreter
// only (a UiSink makes one); without, requests draw at once.
inline void run_idle()
{
    while (Tcl_DoOneEvent(TCL_IDLE_EVENTS | TCL_DONT_WAIT)) {
    }
}

// One drawing call: kind "line", "line_width", "text", "xor_line",
// "set_current", "prepare" or "redraw"; coordinates in window pixels.
struct DrawCall {
    std::string kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int width = 0;
    std::string text;
};

// An unbound view of that projection and size with its centre at half the
// size, in the view list until destroyed. Logs lines, texts, XOR lines,
// set_current, prepare_opengl_mouse and redraws instead of drawing.
class RecordingView : public VorlViewWin {
public:
    RecordingView(int id, int projection, int width = 400, int height = 300)
        : VorlViewWin(id, projection, width, height)
    {
        window_width = width;
        window_height = height;
        centre_x = width / 2;
        centre_y = height / 2;
    }

    std::vector<DrawCall> calls;

    void log(const char *kind, int x1 = 0, int y1 = 0, int x2 = 0, int y2 = 0, int width = 0,
             const char *text = "")
    {
        DrawCall call;
        call.kind = kind;
        call.x1 = x1;
        call.y1 = y1;
        call.x2 = x2;
        call.y2 = y2;
        call.width = width;
        call.text = text;
        calls.push_back(call);
    }

    void draw_line(int x1, int y1, int x2, int y2) override
    {
        log("line", x1, y1, x2, y2);
    }
    void draw_line_width(int x1, int y1, int x2, int y2, int width) override
    {
        log("line_width", x1, y1, x2, y2, width);
    }
    void draw_text(int x, int y, const char *text) override
    {
        log("text", x, y, 0, 0, 0, text);
    }
    void xor_line(int x1, int y1, int x2, int y2) override
    {
        log("xor_line", x1, y1, x2, y2);
    }
    void set_current() override
    {
        log("set_current");
        VorlWin::current = this;
    }
    void prepare_opengl_mouse() override { log("prepare"); }
    void redraw_noswap() override { log("redraw"); }

    // The calls of one kind, in order.
    std::vector<DrawCall> of(const char *kind) const
    {
        std::vector<DrawCall> out;
        for (const DrawCall &call : calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }
};

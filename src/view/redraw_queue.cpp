// redraw_queue.cpp: repaints asked for now and drawn once, when Tk is idle.
//
// A command often asks for several redraws: a load adds the objects (one
// redraw), fits every view (two per orthographic view) and redraws all
// again. On a large model each frame takes a good part of a second, so a
// request only marks the view and one idle callback draws every marked view
// once. Whatever needs the new picture at once (a pixel readback, a pick,
// an XOR shape drawn over the picture) draws the pending repaint first.
#include "view/view.h"
#include "model/plugin_api.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>

namespace
{

// The idle callback is queued (one for every view).
bool pass_queued = false;

void draw_when_idle(ClientData)
{
    pass_queued = false;
    redraw_pending_views();
}

} // namespace

void VorlViewWin::request_redraw()
{
    // Without an interpreter there is no event loop to be idle in.
    if (!interp) {
        redraw();
        return;
    }
    redraw_pending = 1;
    if (pass_queued)
        return;
    pass_queued = true;
    Tcl_DoWhenIdle(draw_when_idle, nullptr);
}

void redraw_pending_views()
{
    // A view not on screen yet keeps its repaint for its first Expose.
    for (listitem *link = view_list; link; link = link->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(link->data);
        if (!view->awaiting_exposure())
            view->flush_redraw();
    }
}

int VorlWin::draw_pending_redraw()
{
    if (!redraw_pending)
        return 0;
    // Cleared first: a request made while drawing asks for another frame.
    redraw_pending = 0;
    redraw_noswap();
    return 1;
}

int VorlWin::flush_redraw()
{
    if (!draw_pending_redraw())
        return 0;
    swap_buffers();
    return 1;
}

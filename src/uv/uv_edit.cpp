// uv_edit.cpp: the texture-coordinate editor's window: construction on a
// Togl widget, the widget's callbacks and its destruction, and inituv.
#include "uv/uv_edit.h"
#include "model/alloc.h"
#include "model/texture.h"

#include <tcl.h>
#include <tk.h>

#include <cstring>

UVEdit::UVEdit(const char *tk_path) : VorlWin(tk_path)
{
    get_size(&window_width, &window_height);
    centre_x = window_width * 0.5f;
    centre_y = window_height * 0.5f;
    show_selection = 1;
    show_texture = 1;
    // The editor goes with its widget: scripts may destroy the toplevel
    // without closeuv.
    if (tkwin)
        Tk_CreateEventHandler(tkwin, StructureNotifyMask, on_structure, this);
    vorl_selection_changed();
}

UVEdit::~UVEdit()
{
    debugf("UVEdit::destructor\n");
    if (delete_pending)
        Tcl_CancelIdleCall(delete_when_idle, this);
    if (tkwin)
        Tk_DeleteEventHandler(tkwin, StructureNotifyMask, on_structure, this);
}

void UVEdit::on_structure(void *data, XEvent *event)
{
    UVEdit *editor = static_cast<UVEdit *>(data);
    if (event->type != DestroyNotify || editor->delete_pending)
        return;
    // Other handlers of this event may still name the editor: it goes once
    // Tk is done with the event.
    editor->delete_pending = 1;
    Tcl_DoWhenIdle(delete_when_idle, editor);
}

void UVEdit::delete_when_idle(void *data)
{
    UVEdit *editor = static_cast<UVEdit *>(data);
    editor->delete_pending = 0;
    delete editor;
}

void UVEdit::event_resize_window(int width, int height)
{
    centre_x = width * 0.5f;
    centre_y = height * 0.5f;
}

void UVEdit::event_redisplay()
{
    event_resize_window(window_width, window_height);
    redisplay();
}

void UVEdit::texture_loaded(VorlImage *image)
{
    if (!togl || !image)
        return;
    set_current();
    texture_build(image);
}

void init_uv_editor(const char *tk_path)
{
    // The editor on this very widget goes first, or the widget would count
    // as taken.
    UVEdit *old = dynamic_cast<UVEdit *>(current_uveditor);
    if (old && tk_path && old->name && strcmp(old->name, tk_path) == 0) {
        delete old;
        old = nullptr;
    }
    if (!VorlWin::can_bind(tk_path))
        return;
    delete current_uveditor;
    new UVEdit(tk_path);
}

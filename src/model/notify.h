// notify.h: how the lower layers reach the user interface and the views.
//
// The model, the shell and the modelling operations tell the user things
// and ask for redraws without knowing who listens: the Tcl bridge installs
// the interface hooks, the view list the view hooks. A hook that is not
// installed gives the headless behaviour: a dialog's text is printed, every
// other notice does nothing.
#pragma once

#include "model/plugin_api.h"

class VorlCamera;

// What the user interface does with a notice.
struct UiHooks {
    void (*message)(const char *text);        // the status line
    void (*dialog)(const char *text);         // a message box
    void (*status)();                         // refresh every status field
    void (*progress)(int percent);            // the progress bar
    // Calls a script procedure with the words verbatim. Results: the
    // interpreter's result text.
    const char *(*call)(const char *proc, int count, const char *const *words);
    void (*linked_var_changed)(void *address); // a core variable the scripts read
    void (*texture_listed)(const char *label, int index); // the texture menu's new entry
    bool (*question)(const char *text);       // a box that asks yes or no: true for yes
};

// What the views do with a notice.
struct ViewHooks {
    void (*redraw)();                         // every view, when allowed
    void (*object_forgotten)(VorlObject *);   // deleted: no view may name it
    void (*release_buffers)(VorlObject *);    // out of the scene or gone: its GL buffers go
    void (*texture_added)(VorlImage *);       // upload to every view
    void (*cancel_drawing)();                 // drop an object being drawn
    void (*fit_selection)();                  // every view frames the selection
    VorlCamera *(*default_camera)();          // the camera exporters write
    bool (*default_size)(int *width, int *height); // that view's size in pixels
    void (*register_classes)();               // the window and view classes
    float (*pointer_distance)(int pixels);    // pixels of the view under the pointer
};

// Installs the hooks (copied); NULL restores the headless behaviour.
void install_ui_hooks(const UiHooks *hooks);
void install_view_hooks(const ViewHooks *hooks);

// tcl_call, message_dialog, display_message, display_status,
// set_progress_bar and redraw_all are in vorl_plugin.h.

// The last percentage sent to the progress bar.
extern int current_progress;
// How many message dialogs have been shown (or printed, headless) so far:
// a caller tells whether a step it ran said anything.
long message_dialog_count();
// How many messages (status line and dialogs) have been said so far, and
// the line of the newest dialog when nothing was said after it and
// something was said since the count "since" (else NULL): a refusal told
// only in a box leaves the status line naming the step before. The line is
// the box's first; a heading (a first line ending in ':', as "Load
// file:") is joined to the first line of text below it, so that the line
// says more than the heading.
long messages_said_count();
const char *dialog_said_last_since(long since);
// After a step that did not happen: the status line gives the cause that a
// box told since the count "since", else the text otherwise (the user
// broke the step off).
void display_refusal_or(long since, const char *otherwise);
// While one lives, message_dialog shows, prints and counts nothing: for a
// step whose failures the caller reports in its own words.
class MutedMessageDialogs {
public:
    MutedMessageDialogs();
    ~MutedMessageDialogs();
    MutedMessageDialogs(const MutedMessageDialogs &) = delete;
    MutedMessageDialogs &operator=(const MutedMessageDialogs &) = delete;
};
// Asks the user a question that a yes or a no answers, in a box. Without
// the hook (headless) the text is printed and the answer is no, so that
// what asks before it destroys something never goes on unasked.
// Results: true for yes.
bool question_dialog(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The common pair: redraw_all, then display_status.
void redraw_and_show_status();
// Tells the scripts that the linked core variable at address changed.
void ui_update_linked_var(void *address);
// Adds label to the texture menu as entry index.
void create_texture_menubutton(const char *label, int index);

// The view notices.
void notify_object_forgotten(VorlObject *object);
void notify_release_buffers(VorlObject *object);
void notify_texture_added(VorlImage *image);
void cancel_draw_object();
// The scene is about to change (a step is pushed, undone or redone, or the
// undo history goes): every gesture in progress lets go of what it took at
// its press, which the change may move or free, unless the change is the
// gesture's own (model/gesture_hold.h).
void notify_scene_changing();
void fit_selected_all();
// The camera of the first 3D view, or NULL.
VorlCamera *vorl_views_get_default_camera(void);
// The size in pixels of the first 3D view. Results: 0, leaving width and
// height alone, when there is none.
int default_view_size(int *width, int *height);
// Registers the views' entity classes (init_classes, after the model's).
void notify_register_view_classes();
// The scene distance that many pixels span in the view under the pointer;
// 0 when it is in none.
float pointer_view_distance(int pixels);

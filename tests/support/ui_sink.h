// ui_sink.h: a Tcl interpreter without Tk whose script procedures only record their calls.
#pragma once

#include <string>
#include <vector>

// While it lives, the core's interpreter is a fresh Tcl interpreter in which
// the procedures the core calls (display_message, sync_ui, set_undo_string,
// set_redo_string, set_select_mode_ui, set_draw_mode_ui, set_progress_bar,
// ui_view_camera_set_walk, tk_messageBox, ...) append their words to a
// list. The destructor deletes it and puts the previous interpreter back.
class UiSink {
public:
    UiSink();
    ~UiSink();
    UiSink(const UiSink &) = delete;
    UiSink &operator=(const UiSink &) = delete;

    // The calls of one procedure, oldest first, each as its words after the
    // procedure name joined by single blanks (tk_messageBox: the -message
    // text only).
    std::vector<std::string> calls(const char *proc) const;
    // calls("display_message").
    std::vector<std::string> messages() const { return calls("display_message"); }
    // Forgets every call recorded so far.
    void clear();
    // Evaluates a script. Results: its result text.
    std::string eval(const char *script);

private:
    struct Tcl_Interp *previous_;
    struct Tcl_Interp *mine_;
};

// The same recording procedures in an interpreter of one's own (one with
// Tk, for instance), and the calls they recorded there, as UiSink::calls.
void install_ui_recorders(struct Tcl_Interp *tcl);
std::vector<std::string> recorded_ui_calls(struct Tcl_Interp *tcl, const char *proc);
void clear_ui_calls(struct Tcl_Interp *tcl);

// ui_sink.cpp: a Tcl interpreter without Tk whose script procedures only record their calls.
#include "support/ui_sink.h"

#include "model/plugin_api.h"
#include "shell/tcl_bridge.h"

#include <tcl.h>

#include <string>
#include <vector>

namespace {

// Resets the global ::ui_calls and defines each listed procedure to append its own name followed
// by its arguments; for example, set_progress_bar 3 10 appends {set_progress_bar 3 10}.
// tk_messageBox keeps only its -message value and answers ok.
const char kRecorders[] = R"tcl(
    set ::ui_calls {}
    foreach name {
        display_message sync_ui set_progress_bar set_undo_string set_redo_string
        set_select_mode_ui set_draw_mode_ui ui_view_camera_set_walk add_palette_button
        remove_palette_button edit_colour_ui update_savefile_name
    } {
        proc $name {args} [format {lappend ::ui_calls [linsert $args 0 %s]} $name]
    }
    proc tk_messageBox {args} {
        lappend ::ui_calls [list tk_messageBox [dict get $args -message]]
        return ok
    }
)tcl";

} // namespace

// previous_ is declared before mine_, so it saves the global interp before this constructor
// replaces it.
UiSink::UiSink() : previous_(interp), mine_(Tcl_CreateInterp())
{
    install_ui_recorders(mine_);
    interp = mine_;
}

UiSink::~UiSink()
{
    // The previous interpreter is put back before mine_ is deleted, so the global never names a
    // deleted interpreter.
    interp = previous_;
    Tcl_DeleteInterp(mine_);
}

std::vector<std::string> UiSink::calls(const char *proc) const
{
    return recorded_ui_calls(mine_, proc);
}

void UiSink::clear()
{
    clear_ui_calls(mine_);
}

std::string UiSink::eval(const char *script)
{
    // The evaluation's code is ignored; after an error, the result text is the error message.
    Tcl_Eval(mine_, script);
    return Tcl_GetStringResult(mine_);
}

void install_ui_recorders(Tcl_Interp *tcl)
{
    Tcl_Eval(tcl, kRecorders);
}

std::vector<std::string> recorded_ui_calls(Tcl_Interp *tcl, const char *proc)
{
    std::vector<std::string> found;
    Tcl_Obj *list = Tcl_GetVar2Ex(tcl, "ui_calls", nullptr, TCL_GLOBAL_ONLY);
    int count = 0;
    Tcl_Obj **calls = nullptr;
    // If the recorders were never installed, there is no ::ui_calls variable and the answer is
    // empty.
    if (!list || Tcl_ListObjGetElements(nullptr, list, &count, &calls) != TCL_OK)
        return found;
    for (int i = 0; i < count; i++) {
        int words = 0;
        Tcl_Obj **word = nullptr;
        Tcl_ListObjGetElements(nullptr, calls[i], &words, &word);
        // An entry that fails to parse as a list leaves words at 0 and is skipped, as are calls of
        // other procedures.
        if (words == 0 || std::string(Tcl_GetString(word[0])) != proc)
            continue;
        std::string text;
        // Words after the name are joined with single blanks; for example, {set_progress_bar 3 10}
        // gives "3 10".
        for (int w = 1; w < words; w++)
            text += (w > 1 ? " " : "") + std::string(Tcl_GetString(word[w]));
        found.push_back(text);
    }
    return found;
}

void clear_ui_calls(Tcl_Interp *tcl)
{
    Tcl_Eval(tcl, "set ::ui_calls {}");
}

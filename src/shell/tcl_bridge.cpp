// tcl_bridge.cpp: how the core talks to the scripts (evaluation, messages, progress).
#include "shell/tcl_bridge.h"

#include "model/alloc.h"

#include "model/formatted_text.h"
#include "model/notify.h"

#include <tcl.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

Tcl_Interp *interp = nullptr;

namespace {

// Evaluates the words as one command, each word verbatim, in the global
// frame. Returns the Tcl completion code; errors are reported here.
int eval_words(int count, const char *const *words)
{
    // Each word becomes a Tcl object that holds its own reference, so it outlives the evaluation;
    // the decrements at the end free it.
    Tcl_Obj **objv = reinterpret_cast<Tcl_Obj **>(Tcl_Alloc(count * sizeof(Tcl_Obj *)));
    for (int i = 0; i < count; i++) {
        objv[i] = Tcl_NewStringObj(words[i], -1);
        Tcl_IncrRefCount(objv[i]);
    }
    Tcl_Obj *command = nullptr;
    // The joined command text is built only when it is needed: for the debug trace, or below for
    // the error report.
    if (debug) {
        command = Tcl_NewListObj(count, objv);
        Tcl_IncrRefCount(command);
        debugf("sending command to TCL: %s\n", Tcl_GetString(command));
    }
    // Tcl_EvalObjv runs the words as they are, with no substitution, so spaces, brackets or dollar
    // signs inside a word are never interpreted. The result stays in the interpreter for callers
    // to read.
    int code = Tcl_EvalObjv(interp, count, objv, TCL_EVAL_GLOBAL);
    if (code == TCL_ERROR) {
        if (!command) {
            command = Tcl_NewListObj(count, objv);
            Tcl_IncrRefCount(command);
        }
        tcl_trace_error(Tcl_GetString(command));
    }
    if (command)
        Tcl_DecrRefCount(command);
    for (int i = 0; i < count; i++)
        Tcl_DecrRefCount(objv[i]);
    Tcl_Free(reinterpret_cast<char *>(objv));
    return code;
}

// Calls proc with the words of args up to nullptr (see tcl_call).
// Results: the Tcl completion code.
int call_words(const char *proc, va_list args)
{
    va_list counting;
    va_copy(counting, args);
    // The count starts at 1 for proc itself and walks a copy of the arguments up to the nullptr
    // sentinel, which leaves args unread for the fill below. tcl_call("popup_3d_menu", "10", "20",
    // nullptr) gives 3 words.
    int count = 1;
    while (va_arg(counting, const char *))
        count++;
    va_end(counting);

    const char **words = reinterpret_cast<const char **>(Tcl_Alloc(count * sizeof(char *)));
    words[0] = proc;
    for (int i = 1; i < count; i++)
        words[i] = va_arg(args, const char *);
    int code = eval_words(count, words);
    Tcl_Free(reinterpret_cast<char *>(words));
    return code;
}

} // namespace

void tcl_trace_error(const char *where)
{
    if (!interp)
        return;
    printf("TCL ERROR IN Vorl in %s:\n%s\n", where, Tcl_GetStringResult(interp));
    const char *stack = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
    if (stack)
        printf("Stack Trace:\n%s\n\n", stack);
    else
        printf("NO Stack Trace\n");
}

const char *tcl_call_answer(const char *proc, ...)
{
    if (!interp)
        return nullptr;
    va_list args;
    va_start(args, proc);
    int code = call_words(proc, args);
    va_end(args);
    // The result text belongs to the interpreter and lasts only until its next evaluation.
    return code == TCL_OK ? Tcl_GetStringResult(interp) : nullptr;
}

const char *tcl_command(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText script(format, args);
    va_end(args);
    debugf("sending command to TCL: %s\n", script.text());
    // Without an interpreter the script text is printed and "" is returned, so callers still get a
    // string to read.
    if (!interp) {
        printf("%s\n", script.text());
        return "";
    }
    if (Tcl_EvalEx(interp, script.text(), -1, 0) == TCL_ERROR)
        tcl_trace_error(script.text());
    return Tcl_GetStringResult(interp);
}

void set_progress_bar_tick(int total, int done)
{
    if (total <= 0)
        return;
    // Example: total 250 and done 50 give 20.0 percent, which is sent unless current_progress is
    // already 20. done 30 gives 12, not a multiple of ten, so nothing is sent. 0 percent is never
    // sent.
    double percent = done / (total / 100.0);
    // Converting a value outside int's range is undefined; such a step is
    // no percentage anyway.
    if (!(percent > INT_MIN - 1.0 && percent < INT_MAX + 1.0))
        return;
    int whole = (int)percent;
    if (whole != 0 && whole % 10 == 0 && whole != current_progress)
        set_progress_bar(whole);
}

int check_escape_pressed()
{
    return 0;
}

void set_undo_string(const char *name)
{
    tcl_call("set_undo_string", name ? name : "", nullptr);
}

void set_redo_string(const char *name)
{
    tcl_call("set_redo_string", name ? name : "", nullptr);
}

void popup_3d_menu(int x, int y)
{
    char x_word[16], y_word[16];
    // 16 characters hold any int's decimal text with its sign and terminator.
    snprintf(x_word, sizeof x_word, "%d", x);
    snprintf(y_word, sizeof y_word, "%d", y);
    tcl_call("popup_3d_menu", x_word, y_word, nullptr);
}

// ---------------------------------------------------------------------------
// The interface hooks of the notices (model/notify.h)
// ---------------------------------------------------------------------------

namespace {

void show_dialog(const char *text)
{
    if (!interp) {
        printf("%s\n", text);
        return;
    }
    const char *words[] = {"tk_messageBox", "-title", "Vorl message", "-message", text,
                           "-type",        "ok",     "-icon",        "info",     "-parent",
                           "."};
    if (eval_words(sizeof words / sizeof words[0], words) == TCL_OK) {
        // The scripts read the button pressed from ::tkms.
        Tcl_Obj *answer = Tcl_GetObjResult(interp);
        // The reference held across Tcl_SetVar2Ex keeps the result object alive while ::tkms takes
        // it over.
        Tcl_IncrRefCount(answer);
        Tcl_SetVar2Ex(interp, "tkms", nullptr, answer, TCL_GLOBAL_ONLY);
        Tcl_DecrRefCount(answer);
    }
}

bool ask_question(const char *text)
{
    if (!interp) {
        printf("%s\n", text);
        return false;
    }
    const char *words[] = {"tk_messageBox", "-title", "Vorl",  "-message", text,    "-type",
                           "yesno",         "-icon",  "warning", "-default", "no", "-parent",
                           "."};
    // True only when the dialog ran and was answered "yes". An error, the default "no" or no
    // interpreter all give false.
    return eval_words(sizeof words / sizeof words[0], words) == TCL_OK &&
           std::string(Tcl_GetStringResult(interp)) == "yes";
}

void show_message(const char *text)
{
    tcl_call("display_message", text, nullptr);
}

void show_progress(int percent)
{
    char word[16];
    snprintf(word, sizeof word, "%d", percent);
    tcl_call("set_progress_bar", word, nullptr);
}

// Calls proc with the words verbatim. Results: the interpreter's result
// text; "" without an interpreter.
const char *call_procedure(const char *proc, int count, const char *const *words)
{
    if (!interp)
        return "";
    // few holds proc plus up to 16 words without allocating; 17 words or more take count + 1 slots
    // from Tcl_Alloc. Example: count 16 fills all 17 slots of few, while count 17 allocates 18.
    const char *few[17];
    const char **all = count < 17 ? few
                                  : reinterpret_cast<const char **>(
                                        Tcl_Alloc((count + 1) * sizeof(char *)));
    all[0] = proc;
    for (int i = 0; i < count; i++)
        all[i + 1] = words[i];
    eval_words(count + 1, all);
    if (all != few)
        Tcl_Free(reinterpret_cast<char *>(all));
    // The result is returned even when evaluation failed, so it may be an error message.
    return Tcl_GetStringResult(interp);
}

void list_texture(const char *label, int index)
{
    const char menu[] = ".mbar.object.menu.texture";
    // Index 0 opens the texture list, so a separator goes in before its first entry.
    if (index == 0)
        tcl_call(menu, "add", "separator", nullptr);
    char command[40];
    // "vorl set_texture " is 17 characters, so 40 leaves room for any int index and the
    // terminator.
    snprintf(command, sizeof command, "vorl set_texture %d", index);
    tcl_call(menu, "add", "command", "-label", label ? label : "", "-command", command, nullptr);
}

// The status refresh is the status area's (shell/status.h): the app wires
// it in beside these.
const UiHooks kTclHooks = {show_message,   show_dialog,           nullptr,      show_progress,
                           call_procedure, tcl_update_linked_var, list_texture, ask_question};

} // namespace

const UiHooks *tcl_ui_hooks()
{
    // The table is static, so the pointer stays valid for the whole run.
    return &kTclHooks;
}

// tcl_startup.cpp: starting Tcl and Tk, the core variables linked to Tcl, and the UI scripts.
#include "model/alloc.h"
#include "model/object.h"
#include "shell/dispatcher.h"
#include "shell/prefs.h"
#include "shell/program.h"
#include "shell/tcl_bridge.h"
#include "shell/read_in_part.h"
#include "shell/undo.h"

#include <tcl.h>
#include <tk.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// Set by init_tcl_stuff. It stays NULL when Tk gives no main window.
Tk_Window tkmainwindow = nullptr;
_XDisplay *display = nullptr;
// link_c_and_ui_vars replaces the NULL with a Tcl-allocated "" before linking it.
char *viewsetting = nullptr;
int unsaved_changes = 0;
int escape_pressed = 0;
int drawmode_preserve = 0;

namespace {

// A core variable shared with the scripts under the same name.
struct LinkVar {
    const char *name;
    void *address;
    // An int rather than a Tcl enum because the TCL_LINK_* type and the read-only flag are or-ed
    // together.
    int type; // TCL_LINK_* with TCL_LINK_READ_ONLY where scripts may not write
};

// link_c_and_ui_vars links these rows in order, and tcl_update_linked_var searches them by
// address, where the first matching row wins. Rows marked TCL_LINK_READ_ONLY make a script's
// assignment to that variable fail.
const LinkVar kLinkVars[] = {
    {"vorl_version_string", &vorl_version_string, TCL_LINK_STRING | TCL_LINK_READ_ONLY},
    {"vorl_version_number", &version_number, TCL_LINK_DOUBLE | TCL_LINK_READ_ONLY},
    {"vorl_version_revision", &version_revision, TCL_LINK_DOUBLE | TCL_LINK_READ_ONLY},
    {"vorl_platform", &vorl_platform, TCL_LINK_STRING | TCL_LINK_READ_ONLY},
    {"VORL_HOME", &VORL_HOME, TCL_LINK_STRING},
    {"viewsetting", &viewsetting, TCL_LINK_STRING},
    {"undo_count", &undo_count, TCL_LINK_INT | TCL_LINK_READ_ONLY},
    {"words_refused", &words_refused, TCL_LINK_INT | TCL_LINK_READ_ONLY},
    {"objects_are_hidden", &objects_are_hidden, TCL_LINK_BOOLEAN | TCL_LINK_READ_ONLY},
    {"objects_are_locked", &objects_are_locked, TCL_LINK_BOOLEAN | TCL_LINK_READ_ONLY},
    {"unsaved_changes", &unsaved_changes, TCL_LINK_BOOLEAN},
    {"escape_pressed", &escape_pressed, TCL_LINK_INT},
    {"drawmode_preserve", &drawmode_preserve, TCL_LINK_BOOLEAN},
    {"scene_read_in_part", &scene_read_in_part, TCL_LINK_BOOLEAN | TCL_LINK_READ_ONLY},
};

// The UI scripts in the order they build on one another.
const char *const kScriptFiles[] = {
    "tcl/vorlutil.tcl",    "tcl/vorlkeys.tcl", "tcl/combobox.tcl",    "tcl/vorlops.tcl",
    "tcl/vorlobject.tcl",  "tcl/vorlhier.tcl", "tcl/vorlpalette.tcl", "tcl/vorlprefs.tcl",
    "tcl/vorlfsbox.tcl",   "tcl/vorlview.tcl", "tcl/vorl.tcl",        "tcl/vorluvedit.tcl",
    "tcl/vorlplugins.tcl", "tcl/vorltips.tcl", "tcl/vorlrender.tcl",  "tcl/vorlobjlib.tcl",
    "tcl/vorlttfont.tcl",
};

// Whether this one script exists decides if the UI scripts count as installed.
const char kMainScript[] = "tcl/vorl.tcl";

bool exists(const std::string &path)
{
    // F_OK tests only that the path exists, not that it can be read.
    return access(path.c_str(), F_OK) == 0;
}

bool is_directory(const std::string &path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The library directory of this Tcl (or Tk) version under VORL_HOME, when
// the installation carries its own; "" means the system's library.
std::string own_library(const char *name, const char *version)
{
    // Example: VORL_HOME "home", name "tcl" and version "8.6" look for "home/lib/tcl8.6". A NULL
    // VORL_HOME is replaced by ".".
    std::string dir = std::string(VORL_HOME ? VORL_HOME : ".") + "/lib/" + name + version;
    return is_directory(dir) ? dir : std::string();
}

int read_script_file(const char *path)
{
    debugf("eval_tcl_file %s\n", path);
    std::string found = path;
    // The path is first tried against the working directory, which is VORL_HOME after
    // init_tcl_stuff's chdir succeeds, then with VORL_HOME put in front.
    if (!exists(found)) {
        std::string other = std::string(VORL_HOME ? VORL_HOME : ".") + "/" + path;
        if (!exists(other)) {
            printf("can't eval TCL file '%s', tried %s too - file not found\nVorl may have been "
                   "installed incorectly.\n",
                   path, other.c_str());
            return 0;
        }
        found = other;
    }
    if (Tcl_EvalFile(interp, found.c_str()) == TCL_ERROR) {
        // The error is reported under the path as given, not the one that was found.
        tcl_trace_error(path);
        return 0;
    }
    return 1;
}

} // namespace

void print_vorl_home_message(const char *path)
{
    printf("\nCan't find %s.  Please set the environment variable VORL_HOME\nto the directory that "
           "contains Vorl.\n  e.g.  (tcsh and csh) setenv VORL_HOME /home/me/vorl\n        (bash "
           "and sh)  export VORL_HOME=/home/me/vorl\n\n",
           path);
}

int init_tcl_stuff(int argc, char **argv)
{
    debugf("initializing TCL stuff\n");
    char *old_dir = getcwd(nullptr, 0);
    const char *tcl_library = getenv("TCL_LIBRARY");
    debugf("old dir %s, changing to %s TCL_LIBRARY=%s\n", old_dir ? old_dir : "", VORL_HOME,
           tcl_library ? tcl_library : "(null)");
    free(old_dir);
    // A failed chdir is only reported; start-up continues in the current directory, and relative
    // script paths then resolve there.
    if (chdir(VORL_HOME) != 0)
        print_vorl_home_message(VORL_HOME);

    // Tcl_FindExecutable sets up Tcl's library state and must come before the interpreter is
    // created.
    Tcl_FindExecutable(nullptr);
    interp = Tcl_CreateInterp();
    if (!interp) {
        printf("unable to create TCL interpreter\n");
        exit(1);
    }
    std::string tcl_dir = own_library("tcl", TCL_VERSION);
    std::string tk_dir = own_library("tk", TK_VERSION);
    // These are set before Tcl_Init and Tk_Init so that their search for start-up scripts begins
    // in the installation's own library.
    if (!tcl_dir.empty())
        Tcl_SetVar(interp, "tcl_library", tcl_dir.c_str(), TCL_GLOBAL_ONLY);
    if (!tk_dir.empty())
        Tcl_SetVar(interp, "tk_library", tk_dir.c_str(), TCL_GLOBAL_ONLY);

    // Without use_dynamic_tcl, neither Tcl_Init nor Tk_Init runs here, and Tk_MainWindow may then
    // give NULL.
    if (use_dynamic_tcl) {
        debugf("Initializing dynamic TCL\n");
        if (Tcl_Init(interp) == TCL_ERROR) {
            printf("TCL failed\n");
            tcl_trace_error("initing dynamic TCL");
            if (!tcl_dir.empty())
                print_vorl_home_message(tcl_dir.c_str());
            return 0;
        }
    }
    Tcl_SetVar(interp, "tcl_interactive", "0", TCL_GLOBAL_ONLY);
    // Registers Tk_Init as the initialiser of a static package named vorl, so that "load {} vorl"
    // in a script, for example into a child interpreter, runs it there.
    Tcl_StaticPackage(interp, "vorl", Tk_Init, nullptr);
    if (use_dynamic_tcl) {
        if (Tk_Init(interp) == TCL_ERROR) {
            printf("TK failed\n");
            tcl_trace_error("initing dynamic TK");
            if (!tk_dir.empty())
                print_vorl_home_message(tk_dir.c_str());
            return 0;
        }
    }
    tkmainwindow = Tk_MainWindow(interp);
    display = tkmainwindow ? Tk_Display(tkmainwindow) : nullptr;
    // PNG images are built into Tk 8.6; scripts written for the separate
    // extension still find it.
    Tcl_PkgProvide(interp, "tkpng", "0.9");
    register_vorl_command(interp);
    return 1;
}

void link_c_and_ui_vars()
{
    // A linked string Tcl reads as "NULL" when the pointer is NULL, and
    // frees with its own allocator when a script assigns it.
    if (!viewsetting) {
        viewsetting = Tcl_Alloc(1);
        viewsetting[0] = '\0';
    }
    if (interp) {
        for (const LinkVar &row : kLinkVars) {
            // A failed link is reported, and the remaining rows are still linked.
            if (Tcl_LinkVar(interp, row.name, static_cast<char *>(row.address), row.type) != TCL_OK)
                tcl_trace_error(row.name);
        }
    }
    // Runs even when there is no interpreter.
    prefs_link_to_tcl();
}

void tcl_update_linked_var(void *address)
{
    debugf("ui_update_linked_var at %lx\n", (unsigned long)(uintptr_t)address);
    for (const LinkVar &row : kLinkVars) {
        if (row.address == address) {
            debugf("updating linked_var %s\n", row.name);
            // A matching row ends the search even without an interpreter, so a core variable is
            // never taken for a preference.
            if (interp)
                Tcl_UpdateLinkedVar(interp, row.name);
            return;
        }
    }
    for (int i = 0; i < pref_array.count; i++) {
        prefspec *spec = pref_array.items[i];
        if (spec->value == address) {
            // Preferences are linked under "prefs_" plus their name, so a preference foo updates
            // ::prefs_foo.
            std::string name = std::string("prefs_") + spec->name;
            debugf("updating linked_var %s\n", name.c_str());
            if (interp)
                Tcl_UpdateLinkedVar(interp, name.c_str());
            return;
        }
    }
    // Reached only when the address matches neither table.
    printf("ui_update_linked_var - variable not found\n");
}

void ui_update_linked_vars()
{
    for (const LinkVar &row : kLinkVars) {
        printf("%s\n", row.name);
        if (interp)
            Tcl_UpdateLinkedVar(interp, row.name);
    }
}

int ui_scripts_installed()
{
    return exists(kMainScript);
}

int ui_has_window()
{
    if (!interp || !tkmainwindow)
        return 0;
    // lmap keeps each child of "." that is its own top-level and drops the rest with [continue];
    // the length of that list is the count. "." is not its own child, so it never counts.
    static const char kCountTopLevels[] =
        "llength [lmap w [winfo children .] {expr {[winfo toplevel $w] eq $w ? $w : [continue]}}]";
    // The interpreter's state is saved and restored so that the caller's result and error
    // information survive this query.
    Tcl_InterpState state = Tcl_SaveInterpState(interp, TCL_OK);
    int count = 0;
    // With a NULL interpreter, Tcl_GetIntFromObj leaves no error message behind; any failure
    // counts as no window.
    if (Tcl_EvalEx(interp, kCountTopLevels, -1, TCL_EVAL_GLOBAL) != TCL_OK ||
        Tcl_GetIntFromObj(nullptr, Tcl_GetObjResult(interp), &count) != TCL_OK)
        count = 0;
    Tcl_RestoreInterpState(interp, state);
    return count > 0;
}

int read_vorltcl_files()
{
    // Without dynamic Tcl no script is loaded, and the result is 1 as if all had run.
    if (!use_dynamic_tcl)
        return 1;
    // The installation check comes before the interpreter check, so its message is printed even
    // with no interpreter.
    if (!ui_scripts_installed()) {
        print_vorl_home_message(kMainScript);
        return 0;
    }
    if (!interp)
        return 0;
    // Stops at the first failure; later scripts build on earlier ones and are not run.
    for (const char *path : kScriptFiles) {
        if (!read_script_file(path))
            return 0;
    }
    return 1;
}

const char *tcl_eval_file(const char *path)
{
    if (!interp)
        return "";
    if (Tcl_EvalFile(interp, path) == TCL_ERROR)
        tcl_trace_error(path);
    return Tcl_GetStringResult(interp);
}

int process_user_tcl_scripts()
{
    // Returns 1 whatever the procedure's outcome, since tcl_call's result is not checked.
    tcl_call("process_user_scripts", nullptr);
    return 1;
}

void create_ui(int argc, char **argv) {}

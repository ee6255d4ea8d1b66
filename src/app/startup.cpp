// startup.cpp: the program's start-up: options, installation directory and the start-up order.
#include "app/app.h"
#include "formats/formats.h"
#include "formats/format_table.h"
#include "model/alloc.h"
#include "model/entity.h"
#include "model/file_names.h"
#include "model/material.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/world.h"
#include "shell/all_or_nothing.h"
#include "shell/file_registry.h"
#include "shell/plugin_host.h"
#include "shell/prefs.h"
#include "shell/program.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/tcl_bridge.h"
#include "view/view.h"

#include <tcl.h>

#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kNotice[] = "A 3D polygon modeller for X11. It comes with no warranty of any kind.";

void print_banner()
{
    printf("%s\n%s\n", vorl_version_string, kNotice);
}

// The usage line, then every option and the environment the program reads.
const char kUsage[] =
    "usage: %s [-debug] [-debugmem] [-dynamic] [file ...] \n"
    "\n"
    "  -debug            trace what the program does on standard output\n"
    "  -debugmem         guard and count every block of memory the program allocates\n"
    "  -dynamic          start Tcl and Tk from their library directories (always so)\n"
    "  -help, -h, --help print this text and exit\n"
    "  file ...          model files to import at start-up; a relative name is found\n"
    "                    from the directory the program was started in\n"
    "\n"
    "Environment:\n"
    "  VORL_HOME         the installation directory, which holds tcl/, plugins/ and\n"
    "                    lib/ (default: the current directory)\n"
    "  VORL_SCRIPTS      Tcl script files, separated by colons, that the user\n"
    "                    interface runs once it is up\n"
    "  HOME              the directory of the preferences file .vorlprefs\n";

bool is_help(const char *word)
{
    return strcmp(word, "-help") == 0 || strcmp(word, "-h") == 0 || strcmp(word, "--help") == 0;
}

// The first scan: options only, wherever they stand among the file names.
// A request for help ends the program where the scan reaches it (status
// 0), and so does an unknown option (status 2), before anything starts.
void scan_options(int argc, char **argv)
{
    const char *program = argc > 0 && argv[0] ? argv[0] : "vorl";
    for (int i = 1; i < argc; i++) {
        const char *word = argv[i];
        if (word[0] != '-')
            continue;
        if (strcmp(word, "-debug") == 0) {
            debug = 1;
            printf("DEBUG mode enabled\n");
        } else if (strcmp(word, "-debugmem") == 0) {
            debugmem = 1;
            printf("DEBUG MEMORY mode enabled\n");
        } else if (strcmp(word, "-dynamic") == 0) {
            use_dynamic_tcl = 1;
            printf("DYNAMIC TCL enabled\n");
        } else if (is_help(word)) {
            print_banner();
            printf("Build %s %s\n\n", build_date, build_time);
            printf(kUsage, program);
            printf("\n");
            exit(0);
        } else {
            fflush(stdout);
            fprintf(stderr, "unknown argument '%s'\n", word);
            fprintf(stderr, kUsage, program);
            exit(2);
        }
    }
}

char *tcl_copy(const std::string &text)
{
    char *copy = Tcl_Alloc(text.size() + 1);
    memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// VORL_HOME from the environment, else the current directory, made absolute
// before anything changes directory: the plug-in and script paths are built
// on it after the working directory has become VORL_HOME.
void find_vorl_home()
{
    std::string home;
    const char *from_environment = getenv("VORL_HOME");
    if (from_environment && *from_environment) {
        home = from_environment;
    } else if (char *cwd = getcwd(nullptr, 0)) {
        home = cwd;
        free(cwd);
    } else {
        printf("can't get current working directory \n");
        home = ".";
    }
    if (char *absolute = realpath(home.c_str(), nullptr)) {
        home = absolute;
        free(absolute);
    }
    VORL_HOME = tcl_copy(home);
    printf("VORL_HOME is %s\n", VORL_HOME);
}

void file_size_limit_reached(int) {}

// A write past the file-size limit (ulimit -f) would end the process with
// SIGXFSZ; caught, the signal only makes that write fail, and the save
// that made it says so and leaves the old file. A handler rather than
// SIG_IGN, so that programs the user starts get the default back.
void survive_file_size_limit()
{
    struct sigaction action = {};
    action.sa_handler = file_size_limit_reached;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

// The second scan: every word that is no option names a model file. A
// relative name is joined to start_dir, the directory the program was
// started in; with that unknown, it is left out with a message.
std::vector<std::string> model_files(int argc, char **argv, const std::string &start_dir)
{
    std::vector<std::string> paths;
    for (int i = 1; i < argc; i++) {
        if (argv[i][0] == '-')
            continue;
        if (vorl_filename_has_abs_path(argv[i])) {
            paths.push_back(argv[i]);
        } else if (start_dir.empty()) {
            printf("can't find %s: the current directory is unknown\n", argv[i]);
        } else {
            std::vector<char> joined(start_dir.size() + strlen(argv[i]) + 2);
            paths.push_back(vorl_filename_concat_path_file(start_dir.c_str(), argv[i],
                                                           joined.data()));
        }
    }
    return paths;
}

void tcl_exit_handler(ClientData)
{
    exiting();
}

} // namespace

void vorl_main(int argc, char **argv)
{
    uint16_t one = 1;
    BigEndianSystem = *reinterpret_cast<unsigned char *>(&one) == 0;
    char *cwd = getcwd(nullptr, 0);
    std::string start_dir = cwd ? cwd : "";
    free(cwd);

    scan_options(argc, argv);
    // Before the working directory becomes VORL_HOME: a relative name is
    // the caller's.
    std::vector<std::string> model_paths = model_files(argc, argv, start_dir);
    survive_file_size_limit();
    find_vorl_home();

    init_classes();
    world = new_world();
    atexit(exiting);
    keep_crash_signals_off_new_threads();

    if (!init_tcl_stuff(argc, argv)) {
        printf("failed to start TCL/TK - exiting\n");
        exit(1);
    }
    int togl_code = vorl_views_init_tcl(interp);
    debugf("togl code %d  %s\n", togl_code, Tcl_GetStringResult(interp));
    // A script's exit runs this before Tcl shuts down, so plug-ins' exit
    // functions may still use Tcl; atexit stays for exit() from C.
    Tcl_CreateExitHandler(tcl_exit_handler, nullptr);
    // The scripts build their own top-level windows.
    tcl_command("wm withdraw .");
    print_banner();

    std::string prefs_path = prefs_get_prefs_filename(false);
    printf("Loading settings from %s.\n",
           prefs_path.empty() ? "(HOME is not set)" : prefs_path.c_str());
    init_prefs();
    // What the reads refuse is shown once the window is up.
    prefs_hold_refusals();
    load_prefs_file(1);
    set_info_precision();
    link_c_and_ui_vars();
    // The scripts' file dialogs open where the user started the program.
    tcl_set_string("vorl_start_directory", start_dir.c_str());
    // A script that is missing or fails before the main window exists
    // leaves no window, and nothing could ever end the process; a later
    // script's failure still leaves one.
    if (!read_vorltcl_files() && !ui_has_window())
        exit(1);
    // Without HOME there is no preferences file. The user hears it once,
    // now that the scripts can show it; the loads keep quiet.
    if (prefs_path.empty())
        prefs_get_prefs_filename(true);

    create_ui(argc, argv);
    init_view3d();
    create_palette();
    set_new_select_mode(0);
    set_new_draw_mode(0);

    // Registration order is search order: the built-in entries come before
    // any plug-in's.
    vorl_register_builtin_texture_loaders();
    vorl_register_internal_file_importers();
    vorl_register_internal_file_exporters();
    // Plug-ins, user scripts and importers are outside code: a fault in
    // any of them, or in the callbacks they leave for the update below,
    // saves the scene as one in the main loop does.
    arm_crash_save();
    load_all_plugins();
    process_user_tcl_scripts();

    // Plug-ins and scripts have registered their preferences by now.
    debugf("reloading prefs file to see if there are any prefs that may have been added by "
           "plugins or scripts\n");
    load_prefs_file(1);

    // The last file that loads becomes the current file.
    for (const std::string &path : model_paths) {
        printf("importing %s\n", path.c_str());
        // As the word load_file: a load that runs out of memory leaves the
        // scene as it was and says so, rather than ending the program.
        int loaded = 0;
        run_all_or_nothing("load_file", [&] { loaded = vorl_world_import_file(path.c_str()); });
        if (loaded)
            string_set_value(&filename, path.c_str());
    }

    // Backslashes stay: on Linux they are ordinary characters of a file name.
    if (filename)
        tcl_call("update_savefile_name", filename, nullptr);
    if (!prefs.use_system_dialogs)
        tcl_call("bypass_system_dialogs", nullptr);
    display_status();
    tcl_update();
    prefs_show_held_refusals();
    if (prefs.show_startup_tips)
        tcl_call("show_tip", nullptr);

    vorl_mainloop();
}

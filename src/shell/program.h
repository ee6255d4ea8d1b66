// program.h: the program: version and installation, the main loop and exit, the emergency save, the web browser
#pragma once

#include <cstddef>

// ===========================================================================
// program_info.cpp: version and platform, the installation directory and the
// current file, small diagnostics
// ===========================================================================

// Set by -dynamic, and 1 from the start: Tcl and Tk always start from their
// libraries and the UI scripts are always read.
extern int use_dynamic_tcl;
// The installation directory, absolute. Tcl-allocated, since it is linked
// to ::VORL_HOME, which a script may assign.
extern char *VORL_HOME;
// The current model file (a copy owned here), or NULL.
extern char *filename;
extern int BigEndianSystem; // 1 on a big-endian host
extern double version_number;   // 6.0
extern double version_revision; // 8.14
extern char *vorl_platform;       // "Linux"
extern char *vorl_version_string; // "Vorl 6.8.14 "
extern const char *build_date;    // as __DATE__ gave it
extern const char *build_time;    // as __TIME__ gave it

// The version getters and the diagnostics report_mem, print_time, printp,
// calc_size and calc_centre are in vorl_plugin.h. got_signal prints "got
// signal".
void got_signal(int signal_number);

// ===========================================================================
// main_loop.cpp: the main loop and the exit handler
// ===========================================================================

// Installs the emergency save when start-up has not (arm_crash_save) and
// runs Tk's event loop. An std::exception that leaves the loop is
// reported ("Exception in the mainloop code of Vorl") and the loop goes on.
// Side effects: once Tk has no main window left (a script destroyed "."),
// the process ends with status 0 through Tcl_Exit, so the exit handler runs.
[[noreturn]] void vorl_mainloop();
// One run of Tk's main loop; returns when Tk has no main window left.
void win_mainloop();
// The exit handler (Tcl's exit handler, and atexit): the first call traces
// "exiting" and calls unload_plugins; later calls do nothing.
void exiting();

// ===========================================================================
// crash_save.cpp: the emergency save after a fatal signal
// ===========================================================================

// Makes crash_save_handler the handler of SIGSEGV and SIGBUS, run on an
// alternate stack of its own with an inaccessible guard page below it.
// Results: 1, or 0 when the stack or the handler could not be set up.
int install_crash_handler();
// Blocks SIGSEGV and SIGBUS in the calling thread, before the GL driver
// starts its threads, which inherit the block: a crash signal sent to the
// process then reaches the main thread alone (arm_crash_save unblocks it
// there), so the emergency save never runs on a driver thread.
void keep_crash_signals_off_new_threads();
void let_crash_signals_reach_this_thread();
// Once per process (later calls do nothing): install_crash_handler when the
// preference unix_save_on_crash is on, then let_crash_signals_reach_this_thread.
// Start-up calls it before the first outside code runs, vorl_mainloop on entry.
void arm_crash_save();
// The SIGSEGV / SIGBUS handler: saves the scene to an emergency file as a
// native model file (write_vorl_stream), prints on standard error where it
// went, or that it could not be written, and ends the process with status
// 1 (_exit). It runs no Tcl or Tk; a save that has not finished after a
// minute ends the process all the same.
void crash_save_handler(int signal_number);
// Creates the emergency file: path itself when it does not exist yet (never
// through a symbolic link, never over an earlier file), else a new file
// from fallback_template (mkstemps: "XXXXXX" followed by ".vorl").
// Results: the descriptor, open for writing, with the name used copied into
// chosen (size bytes); -1 when neither could be created.
int crash_file_open(const char *path, const char *fallback_template, char *chosen, size_t size);

// ===========================================================================
// web_browser.cpp: starting the web browser
// ===========================================================================

// vorl start_web_browser url: runs the preference web_browser (a Tcl list:
// the program and its options) with url as one more word, else
// /usr/bin/firefox when it exists, else shows a dialog saying that no
// browser is set. The browser runs detached, without a shell, so no part of
// url is ever interpreted.
void start_web_browser(const char *url);

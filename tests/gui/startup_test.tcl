# startup_test.tcl: run inside vorl through VORL_SCRIPTS while it starts.
# Once the program is up, checks what it shows and how it answers; exits
# with 7 when every check passed (a status nothing else gives), else 1.
# Failures are written to standard error: standard output belongs to the
# core's trace, which the driver reads.

set ::failures 0

proc check {what condition} {
    if {![uplevel 1 [list expr $condition]]} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

# Registered before the preferences file is read the second time, which
# gives it its saved value.
vorl add_pref test_script_pref "the default"

proc run_checks {} {
    check "the main window is shown" {[winfo ismapped .main]}
    foreach view {front top right 3d} {
        set w .main.views.$view
        check "$w is a Togl widget" {[winfo exists $w] && [winfo class $w] eq "Togl"}
        check "$w is shown" {[winfo exists $w] && [winfo ismapped $w]}
    }

    # Linked variables of the core.
    check "VORL_HOME is the installation directory" \
        {$::VORL_HOME eq [file normalize $::env(VORL_HOME)]}
    check "the version text" {$::vorl_version_string eq "Vorl 6.8.14 "}
    check "the version text is read-only" {[catch {set ::vorl_version_string x}]}
    check "the version text is unchanged" {$::vorl_version_string eq "Vorl 6.8.14 "}
    check "undo_count is read-only" {[catch {set ::undo_count 5}] && $::undo_count == 0}
    check "viewsetting starts empty" {$::viewsetting eq ""}
    # Linked strings the scripts may assign: each assignment frees the
    # core's text with Tcl's allocator.
    set ::viewsetting "first"
    set ::viewsetting "second"
    check "viewsetting keeps what a script assigns" {$::viewsetting eq "second"}
    set home $::VORL_HOME
    set ::VORL_HOME "elsewhere"
    set ::VORL_HOME $home
    check "VORL_HOME can be assigned back" {$::VORL_HOME eq $home}

    # Preferences: from the file on the first read, and on the second read
    # for one registered by this script.
    check "use_system_dialogs read from the file" {$::prefs_use_system_dialogs == 0}
    check "a script's preference gets its saved value" \
        {$::prefs_test_script_pref eq "from the file"}

    check "select mode 0 at start" {$::select_mode eq "tree"}
    check "draw mode 0 at start" {$::draw_mode eq "move"}

    # The command line of the main window runs a sub-command.
    set ::command_line "help help"
    run_command_line
    check "the command line's answer" {[.main.output.text get 1.0 end-1c] eq
        "vorl help help\nhelp \nhelp <command> - gives help text for specified command\n"}

    # Sub-commands answer.
    check "vorl help" {[vorl help help] eq "help \nhelp <command> - gives help text for specified command"}
    check "an unknown word" {[vorl no_such_word] eq "command not found"}

    # A handler that throws: reported, and the program goes on.
    load $::env(VORL_TEST_THROW_EXT) Vorltestthrow
    check "test_throw is registered" {[vorl help test_throw] eq "test_throw \nuser command"}
    check "a throwing handler fails with what it told" {[catch {vorl test_throw} told] &&
        $told eq "test_throw: thrown by vorl test_throw; nothing was changed"}
    check "the exception is reported as taken back" \
        {"test_throw: thrown by vorl test_throw; nothing was changed" in $::test_dialogs}
    check "vorl still answers" {[vorl help help] eq "help \nhelp <command> - gives help text for specified command"}
    check "Tk still works" {[winfo ismapped .main]}
}

# The window is mapped some time after the scripts ran, later on a busy
# machine: the checks wait for it (tries of 100 ms: 20 seconds on an idle
# machine, stretched by the build's time scale).
proc mapped {} {
    foreach w {.main .main.views.front .main.views.top .main.views.right .main.views.3d} {
        if {![winfo exists $w] || ![winfo ismapped $w]} {
            return 0
        }
    }
    return 1
}

proc run_when_mapped {tries} {
    if {![mapped] && $tries > 0} {
        after 100 [list run_when_mapped [expr {$tries - 1}]]
        return
    }
    if {[catch run_checks message]} {
        puts stderr "ERROR: $::errorInfo"
        exit 2
    }
    exit [expr {$::failures ? 1 : 7}]
}

set scale [expr {[info exists ::env(VORL_TEST_TIME_SCALE)] ? $::env(VORL_TEST_TIME_SCALE) : 1}]
after 300 [list run_when_mapped [expr {200 * $scale}]]

#!/bin/sh
# gui_test.sh: runs the program vorl as a user would and checks what it
# prints and how it ends. Usage: gui_test.sh CASE. The environment names
# VORL (the program), VORL_SW (the software-drawn one), STAGE (its
# installation directory in the build tree), HERE (this directory),
# THROW_EXT, SCENE_EXT and PIXELS_EXT (the test extensions throw_command,
# scene_command and view_pixels), TCLSH (the Tcl test shell) and
# FIXTURE_PLUGINS (the directory of the fixture plug-ins, tests/plugins).
# Runs that need X get a fresh server (tests/support/with_xvfb.sh); every
# run has a time limit, so a hang fails instead of blocking. The limits are
# for an idle machine: VORL_TEST_TIME_SCALE (set by the build, larger under
# the sanitizers) stretches them all, so that a slow or busy machine is not
# taken for a hang.
set -u
case=$1
scale=${VORL_TEST_TIME_SCALE:-1}
# seconds N: N seconds stretched by the build's time scale.
seconds() {
    echo $(($1 * scale))
}
work=$(mktemp -d "${TMPDIR:-/tmp}/vorl_gui.XXXXXX")
trap 'rm -rf "$work"' EXIT
out=$work/out
mkdir -p "$work/user" "$work/start"

fail() {
    echo "FAIL ($case): $*"
    for f in out err dialogs; do
        if [ -s "$work/$f" ]; then
            echo "--- $f"
            cat "$work/$f"
        fi
    done
    exit 1
}

# The first line of the program's output holding text, as a line number
# ("" when none does).
line_of() {
    grep -n -F -m 1 -- "$1" "$out" | cut -d: -f1
}

# An installation directory made from the staged one, whose first script
# overrides tk_messageBox (no_dialogs.tcl) unless the argument is
# "real_dialogs".
make_home() {
    mkdir -p "$work/home/tcl"
    cp "$STAGE"/tcl/*.tcl "$work/home/tcl/"
    [ "${1:-}" = real_dialogs ] ||
        cat "$HERE/no_dialogs.tcl" "$STAGE/tcl/vorlutil.tcl" >"$work/home/tcl/vorlutil.tcl"
    ln -s "$STAGE/plugins" "$work/home/plugins"
}

# Checks the emergency save's report on standard error and that the file
# it names is a new regular file; leaves its path in saved.
check_emergency_report() {
    line=$(grep -o 'signal 11 - Emergency save > [^ ]*vorl$' "$work/err")
    saved=${line#signal 11 - Emergency save > }
    [ -n "$saved" ] || fail "no emergency save line on standard error"
    grep -q -x -F "A fatal error occured - emergency file saved: $saved. Please report to program authors. Program will now exit." \
        "$work/err" || fail "no line on standard error naming $saved"
    case $saved in
    /tmp/vorlsaved.vorl | /tmp/vorlsaved-??????.vorl) ;;
    *) fail "emergency file $saved" ;;
    esac
    [ -f "$saved" ] && [ ! -L "$saved" ] || fail "$saved is not a new regular file"
    cp "$saved" "$work/saved.vorl"
    rm -f "$saved"
}

# Runs vorl with the given arguments under a fresh X server (of $screen,
# else of VORL_TEST_SCREEN, else 1280x1024 at 24 bits: the suite can be run
# on another screen size as a whole), from the directory start, with HOME
# user and VORL_HOME home (or $home_dir); standard output to $out. $launcher, when set, names a program that runs
# vorl with its arguments. The status is left in rc.
run_x() {
    (cd "$work/start" &&
        HOME="$work/user" VORL_HOME="${home_dir:-$work/home}" \
            VORL_TEST_DIALOGS="$work/dialogs" VORL_TEST_THROW_EXT="$THROW_EXT" \
            VORL_TEST_SCENE_EXT="$SCENE_EXT" \
            sh "$HERE/../support/with_xvfb.sh" "${screen:-${VORL_TEST_SCREEN:-24}}" timeout -k 5 "$(seconds "${limit:-60}")" ${launcher:-} "$VORL" "$@" \
            >"$out" 2>"$work/err")
    rc=$?
    [ $rc -ne 124 ] || fail "still running after $(seconds "${limit:-60}") seconds"
}

# Runs the checking script in vorl (vorl-sw for a case named ...Software)
# with red_cube.vorl on its command line; the script exits with 7 when its
# checks pass. It finds the test extensions view_pixels and xor_command
# (XOR_EXT) through VORL_TEST_PIXELS_EXT and VORL_TEST_XOR_EXT.
run_red_cube_checks() {
    make_home
    cp "$HERE/../fixtures/vorl/red_cube.vorl" "$work/start/"
    case $case in *Software) VORL=$VORL_SW ;; esac
    VORL_SCRIPTS="$HERE/$1" VORL_TEST_PIXELS_EXT="$PIXELS_EXT" VORL_TEST_XOR_EXT="$XOR_EXT" \
        run_x red_cube.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
}


# Runs vorl (run_x) with crash_ready.tcl, which builds a scene and writes
# the process id to a file once the program is up, then sends the process a
# segmentation fault. The status is left in rc.
run_crashed() {
    (
        VORL_SCRIPTS="$HERE/crash_ready.tcl" VORL_TEST_READY="$work/ready" run_x
        echo $rc >"$work/rc"
    ) &
    runner=$!
    # Up to the run's own limit: a busy machine can take half a minute
    # to bring the program up.
    tries=0
    while [ ! -f "$work/ready" ] && [ $tries -lt $(($(seconds "${limit:-60}") * 10)) ]; do
        sleep 0.1
        tries=$((tries + 1))
    done
    [ -f "$work/ready" ] || fail "the program did not come up"
    kill -SEGV "$(cat "$work/ready")"
    wait $runner
    [ -f "$work/rc" ] || fail "the program did not end after the crash"
    rc=$(cat "$work/rc")
}

# The scene crash_ready.tcl builds, as read_model.tcl prints it.
crash_scene="{world world 0 0 2} {first object 8 6 0} {{second cube} object 8 6 0}"

case $case in
HelpExitsBeforeStartUp)
    # Each way of asking prints the banner, the build line and the usage,
    # which names every option and the environment; options before it have
    # taken effect; nothing is started.
    for help in -help -h --help; do
        "$VORL" -debug -dynamic "$help" -bogus >"$out" 2>"$work/err"
        rc=$?
        [ $rc -eq 0 ] || fail "$help: status $rc"
        [ ! -s "$work/err" ] || fail "$help: standard error not empty"
        build=$(sed -n 5p "$out")
        echo "$build" | grep -Eq '^Build [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$' ||
            fail "$help: build line '$build'"
        printf '%s\n' "DEBUG mode enabled" "DYNAMIC TCL enabled" "Vorl 6.8.14 " \
            "A 3D polygon modeller for X11. It comes with no warranty of any kind." \
            "$build" "" "usage: $VORL [-debug] [-debugmem] [-dynamic] [file ...] " \
            >"$work/expected"
        head -n 7 "$out" | cmp -s "$work/expected" - ||
            fail "$help: output does not begin with: $(cat "$work/expected")"
        for word in -debug -debugmem -dynamic -help -h --help VORL_HOME VORL_SCRIPTS; do
            sed -n '8,$p' "$out" | grep -q -e " $word[ ,]" ||
                fail "$help: the usage does not name $word"
        done
        [ "$(tail -n 1 "$out")" = "" ] || fail "$help: no blank last line"
        ! grep -q "VORL_HOME is" "$out" || fail "$help: start-up began"
    done
    ;;

UnknownOptionExits2)
    # An unknown option (a lone "-" too) is reported with the usage on
    # standard error, and the program ends before anything starts.
    for word in -bogus - --debug; do
        "$VORL" model.vorl "$word" -help >"$out" 2>"$work/err"
        rc=$?
        [ $rc -eq 2 ] || fail "$word: status $rc"
        [ ! -s "$out" ] || fail "$word: standard output not empty"
        [ "$(sed -n 1p "$work/err")" = "unknown argument '$word'" ] || fail "$word: first line"
        [ "$(sed -n 2p "$work/err")" = "usage: $VORL [-debug] [-debugmem] [-dynamic] [file ...] " ] ||
            fail "$word: no usage"
        grep -q -F " VORL_SCRIPTS " "$work/err" || fail "$word: the usage is not whole"
    done
    ;;

NoDisplayFails)
    # VORL_HOME given relative to the start directory is printed absolute.
    stage=$(cd "$STAGE" && pwd -P)
    (cd "$stage/.." && env -u DISPLAY HOME="$work/user" VORL_HOME="$(basename "$stage")" \
        timeout "$(seconds 60)" "$VORL" >"$out" 2>"$work/err")
    rc=$?
    [ $rc -eq 1 ] || fail "status $rc"
    [ "$(sed -n 1p "$out")" = "VORL_HOME is $stage" ] || fail "first line"
    [ -n "$(line_of "TK failed")" ] || fail "no 'TK failed'"
    [ "$(tail -n 1 "$out")" = "failed to start TCL/TK - exiting" ] || fail "last line"
    ;;

StartUp)
    # The order the core follows shows in its own trace (-debug); the
    # script startup_test.tcl checks the running program.
    make_home
    printf '%s\n' "VLPR 12" "use_system_dialogs FALSE" "show_startup_tips FALSE" \
        'test_script_pref "from the file"' >"$work/user/.vorlprefs"
    VORL_SCRIPTS="$HERE/startup_test.tcl" run_x -debug
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"

    for script in vorlutil vorlkeys combobox vorlops vorlobject vorlhier vorlpalette \
        vorlprefs vorlfsbox vorlview vorl vorluvedit vorlplugins vorltips vorlrender \
        vorlobjlib vorlttfont; do
        echo "eval_tcl_file tcl/$script.tcl"
    done >"$work/expected"
    grep -o 'eval_tcl_file .*' "$out" >"$work/evaluated"
    cmp -s "$work/expected" "$work/evaluated" ||
        fail "scripts evaluated: $(cat "$work/evaluated")"

    reads=$(grep -c -F "reading settings from $work/user/.vorlprefs." "$out")
    [ "$reads" -eq 2 ] || fail "preferences read $reads times"
    first_read=$(line_of "reading settings from")
    first_script=$(line_of "eval_tcl_file")
    user_scripts=$(line_of "sending command to TCL: process_user_scripts")
    [ "$first_read" -lt "$first_script" ] || fail "preferences read after the scripts"
    second_read=$(grep -n -F "reading settings from" "$out" | sed -n 2p | cut -d: -f1)
    [ "$second_read" -gt "$user_scripts" ] || fail "second read before the user scripts"

    bypass=$(line_of "sending command to TCL: bypass_system_dialogs")
    sync=$(line_of "sending command to TCL: sync_ui")
    [ -n "$bypass" ] && [ -n "$sync" ] || fail "bypass_system_dialogs or sync_ui not called"
    [ "$bypass" -lt "$sync" ] || fail "bypass_system_dialogs after the first sync_ui"
    [ -z "$(line_of "sending command to TCL: show_tip")" ] || fail "show_tip with the tips off"
    renderer_lines=$(grep -c '^OpenGL ' "$out")
    [ "$renderer_lines" -eq 1 ] || fail "the renderer line printed $renderer_lines times"
    [ -z "$(grep '^OpenGL .*unknown' "$out")" ] || fail "the renderer line names no renderer"
    ;;

HomeUnsetOneMessage)
    # Without HOME there is no preferences file: one message says so, and
    # the program starts.
    make_home
    launcher="env -u HOME" VORL_SCRIPTS="$HERE/exit_7.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc"
    [ "$(cat "$work/dialogs")" = "can't get environment variable HOME" ] ||
        fail "messages: $(cat "$work/dialogs")"
    ;;

DestroyRootEnds)
    # Tk's loop returns for good once no main window is left: the program
    # must end (status 0, exit handler run) instead of entering it again.
    make_home
    VORL_SCRIPTS="$HERE/destroy_root.tcl" run_x -debug
    [ $rc -eq 0 ] || fail "status $rc"
    [ -n "$(line_of ": exiting")" ] || fail "the exit handler did not run"
    ;;

MissingScriptsExit)
    # Without tcl/vorl.tcl there would be no window and no way to end.
    mkdir -p "$work/empty"
    home_dir="$work/empty" run_x
    [ $rc -eq 1 ] || fail "status $rc"
    [ -n "$(line_of "Can't find tcl/vorl.tcl.")" ] || fail "no missing-installation message"
    ;;

FailingScriptExits)
    # A script that fails before the main window exists ends the program as
    # a missing one does; one that fails after it leaves a program that
    # runs (and here ends through the user script).
    make_home
    echo 'error "broken on purpose"' >>"$work/home/tcl/vorlops.tcl"
    VORL_SCRIPTS="$HERE/exit_7.tcl" run_x
    [ $rc -eq 1 ] || fail "failure before the window: status $rc"
    [ -n "$(line_of "TCL ERROR IN Vorl in tcl/vorlops.tcl:")" ] || fail "no error report"

    cp "$STAGE/tcl/vorlops.tcl" "$work/home/tcl/vorlops.tcl"
    echo 'error "broken on purpose"' >>"$work/home/tcl/vorltips.tcl"
    VORL_SCRIPTS="$HERE/exit_7.tcl" run_x
    [ $rc -eq 7 ] || fail "failure after the window: status $rc"
    [ -n "$(line_of "TCL ERROR IN Vorl in tcl/vorltips.tcl:")" ] || fail "no error report"
    ;;

CrashSave)
    # The real message box is left in place: the handler must show none (an
    # event loop entered from a signal handler never paints and never
    # returns), write the file, say where on standard error and end.
    make_home real_dialogs
    run_crashed
    [ "$rc" -eq 1 ] || fail "status $rc"
    check_emergency_report
    # The scene the script built reads back from the file.
    loaded=$(DISPLAY= "$TCLSH" "$HERE/read_model.tcl" "$work/saved.vorl" 2>>"$work/err" | tail -n 1)
    [ "$loaded" = "$crash_scene" ] ||
        fail "the emergency file reads back as: $loaded (file: $(cat "$work/saved.vorl"))"
    ;;

CrashEndsWithoutDialog)
    # The first hour's crash: the installed scripts as they are, nothing
    # overridden; the program ends on its own with the scene saved. A dialog
    # left waiting would hold it to the limit; the sanitizer build on a busy
    # machine needs more than 20 seconds to start.
    home_dir=$STAGE run_crashed
    [ "$rc" -eq 1 ] || fail "status $rc"
    check_emergency_report
    loaded=$(DISPLAY= "$TCLSH" "$HERE/read_model.tcl" "$work/saved.vorl" 2>>"$work/err" | tail -n 1)
    [ "$loaded" = "$crash_scene" ] || fail "the emergency file reads back as: $loaded"
    ;;

CrashDuringStartUp)
    # A fault while start-up runs the user's scripts saves the scene and
    # ends the program as one in the main loop does.
    make_home
    VORL_SCRIPTS="$HERE/crash_startup.tcl" run_x
    [ "$rc" -eq 1 ] || fail "status $rc"
    check_emergency_report
    loaded=$(DISPLAY= "$TCLSH" "$HERE/read_model.tcl" "$work/saved.vorl" 2>>"$work/err" | tail -n 1)
    [ "$loaded" = "$crash_scene" ] || fail "the emergency file reads back as: $loaded"
    ;;

FirstHour)
    # first_hour.tcl opens, imports, saves and quits through the File
    # menu's keys; here the files are checked afterwards.
    make_home
    files=$work/files
    mkdir -p "$files/directory.vorl"
    fixture=$HERE/../fixtures/vorl/import_three.vorl
    cp "$fixture" "$files/model.vorl"
    cp "$HERE/../fixtures/vorl/read_newer_version.vorl" "$files/newer.vorl"
    echo "notes, not a model" >"$files/not_a_model.vorl"
    head -n 14 "$fixture" >"$files/truncated.vorl"
    cp -R "$files" "$work/pristine"
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/first_hour.tcl" VORL_TEST_FILES="$files" \
        VORL_TEST_START="$(cd "$work/start" && pwd -P)" VORL_TEST_PASSED="$work/passed" run_x
    [ -f "$work/passed" ] || fail "the checks inside the program failed"
    [ $rc -eq 0 ] || fail "status $rc after Quit"
    for name in not_a_model.vorl truncated.vorl; do
        cmp -s "$files/$name" "$work/pristine/$name" || fail "$name was changed"
    done
    [ -d "$files/directory.vorl" ] && [ -z "$(ls -A "$files/directory.vorl")" ] ||
        fail "directory.vorl was changed"
    [ ! -e "$files/no" ] || fail "the failed Save as left files behind"
    ! cmp -s "$files/model.vorl" "$work/pristine/model.vorl" || fail "Quit did not save the changes"
    loaded=$(DISPLAY= "$TCLSH" "$HERE/read_model.tcl" "$files/model.vorl" 2>>"$work/err" |
        tail -n 1)
    expected="{world world 0 0 3} {first object 3 1 0} {second object 3 1 0} {third object 3 1 0}"
    [ "$loaded" = "$expected" ] || fail "the saved model reads back as: $loaded"
    [ -f "$work/user/.vorlprefs" ] || fail "the settings were not saved on the way out"
    ;;

FailedLoadsSayWhy)
    # failed_loads.tcl opens and imports damaged files; two more are named
    # on the command line.
    make_home
    files=$work/files
    mkdir -p "$files"
    echo "notes, not a model" >"$files/not_a_model.vorl"
    printf 'Vorlb\nOBJECT poly\nnumvert 1\nnan 0 0\nkids 0\n' >"$files/nan.vorl"
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/failed_loads.tcl" VORL_TEST_FILES="$files" \
        run_x "$files/not_a_model.vorl" "$files/nan.vorl"
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

ReadInPartSaveAsks)
    # read_in_part.tcl saves and quits after a load read in part: the file
    # read in part is never written over without a yes.
    make_home
    files=$work/files
    mkdir -p "$files"
    printf 'Vorlb\nOBJECT world\nkids 2\nOBJECT poly\nkids 0\n' >"$files/damaged.vorl"
    cp "$files/damaged.vorl" "$work/before.vorl"
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/read_in_part.tcl" VORL_TEST_FILES="$files" \
        run_x "$files/damaged.vorl"
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    cmp -s "$files/damaged.vorl" "$work/before.vorl" || fail "the file read in part was written over"
    ;;

PrefsRefusedOnce)
    # A damaged preferences file: what the start-up's two reads refuse is
    # shown once, in one box, once the window is up, and no Tcl error is
    # printed; a refused header gives one box a start.
    make_home
    printf 'VLPR 12\ngrid 0.25\ngrid nan\nfov 60\nfov -30\nfov abc\nmeshx abc\nblockx -7\n'\
'col_grid 0x\nmeshy 5000\n' >"$work/user/.vorlprefs"
    VORL_SCRIPTS="$HERE/prefs_refused.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ! grep -q "TCL ERROR" "$out" || fail "a Tcl error on standard output"
    [ "$(grep -c -F "were refused and keep their earlier values" "$work/dialogs")" = 1 ] ||
        fail "not one box of refusals"
    for refused in "grid: numbers must be finite" "fov: -30 is not above 0 and below 180" \
        "fov: 'abc' is not an integer" "meshx: 'abc' is not an integer" "blockx: -7 is not 0 or more" \
        "col_grid: '0x' is not a hex value" "were lowered to their largest values" \
        "meshy 5000 is more than 1024 - 1024 used"; do
        [ "$(grep -c -F -- "$refused" "$work/dialogs")" = 1 ] || fail "not once in the box: $refused"
    done
    rm -f "$work/dialogs"
    printf 'VLPX 12\ngrid 0.5\n' >"$work/user/.vorlprefs"
    VORL_SCRIPTS="$HERE/prefs_refused.tcl" VORL_TEST_HEADER_REFUSED=1 run_x
    [ $rc -eq 7 ] || fail "status $rc with a refused header"
    ! grep -q "TCL ERROR" "$out" || fail "a Tcl error on standard output with a refused header"
    [ "$(grep -c -F "is not a valid Vorl prefs file." "$work/dialogs")" = 1 ] ||
        fail "the refused header was not told once"
    ;;

CommandLine)
    make_home
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/command_line.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

RunScript)
    # scripts/run.sh with cmake replaced by a stand-in that records its
    # words and makes a program that records how it was run.
    root=$work/root
    mkdir -p "$root/scripts" "$work/bin" "$work/start/models"
    cp "$HERE/../../scripts/run.sh" "$root/scripts/"
    printf '#!/bin/sh\n' >"$root/scripts/install-deps.sh"
    cat >"$work/fake_vorl" <<'PROGRAM'
#!/bin/sh
{ pwd; echo "$VORL_HOME"; printf '%s\n' "$@"; } >"$RUN_LOG/ran"
PROGRAM
    cat >"$work/bin/cmake" <<'STANDIN'
#!/bin/sh
echo "$*" >>"$RUN_LOG/cmake"
if [ "$1" = --build ]; then
    mkdir -p "$2/stage" && cp "$RUN_LOG/fake_vorl" "$2/stage/vorl" && chmod +x "$2/stage/vorl"
fi
STANDIN
    chmod +x "$work/bin/cmake"
    (cd "$work/start" && RUN_LOG=$work PATH="$work/bin:$PATH" \
        sh "$root/scripts/run.sh" models/a.vorl "two words.vorl" >"$out" 2>"$work/err")
    [ -f "$work/ran" ] || fail "the program did not run"
    printf '%s\n' "$(cd "$work/start" && pwd)" "$root/build-run/stage" models/a.vorl \
        "two words.vorl" >"$work/expected"
    cmp -s "$work/expected" "$work/ran" ||
        fail "the program ran as: $(cat "$work/ran") (expected: $(cat "$work/expected"))"
    configure=" $(head -n 1 "$work/cmake") "
    for word in "-B $root/build-run" -DVORL_TESTS=OFF -DVORL_BENCH=OFF; do
        case $configure in
        *" $word "*) ;;
        *) fail "configured without $word: $configure" ;;
        esac
    done
    ;;

CrashSaveDeepTree)
    # A tree far deeper than a small signal stack allows is saved whole.
    make_home
    depth=50000
    VORL_SCRIPTS="$HERE/crash_deep.tcl" VORL_TEST_DEPTH=$depth run_x
    [ $rc -eq 1 ] || fail "status $rc"
    check_emergency_report
    objects=$(grep -c '^OBJECT' "$work/saved.vorl")
    [ "$objects" -eq $((depth + 1)) ] || fail "$objects objects saved"
    [ "$(grep -c -x 'kids 1' "$work/saved.vorl")" -eq "$depth" ] || fail "the chain is broken"
    [ "$(tail -n 1 "$work/saved.vorl")" = "kids 0" ] || fail "the file is cut short"
    grep -q -x -F "name \"level $depth\"" "$work/saved.vorl" || fail "the deepest object is missing"
    ;;

SaveOverFileSizeLimit)
    # A save that runs into the file-size limit fails with its dialog; the
    # program goes on, the old file stays, and nothing is left beside it.
    make_home
    mkdir -p "$work/models"
    echo "the old file" >"$work/models/scene.vorl"
    printf '%s\n' '#!/bin/sh' 'ulimit -f 100' 'exec "$@"' >"$work/limited"
    chmod +x "$work/limited"
    launcher="$work/limited" VORL_SCRIPTS="$HERE/save_limit.tcl" \
        VORL_TEST_SAVE="$work/models/scene.vorl" run_x
    [ $rc -eq 7 ] || fail "status $rc (7 once the save has returned)"
    grep -q -x -F "An error occured when writing the .vorl file \"$work/models/scene.vorl\"" \
        "$work/dialogs" || fail "no dialog for the failed save"
    [ "$(cat "$work/models/scene.vorl")" = "the old file" ] || fail "the old file was changed"
    [ "$(ls -A "$work/models")" = "scene.vorl" ] || fail "left beside it: $(ls -A "$work/models")"
    ;;

GreeblePlugin)
    # The staged greeble plug-in in the real program: greeble.tcl checks its
    # menu item, dialog and a refused setting word.
    make_home
    VORL_SCRIPTS="$HERE/greeble.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    grep -q -x -F "Error parsing minimum greebles per surface (-1)" "$work/dialogs" ||
        fail "no message for the negative count"
    ;;
TkBindings)
    # Gestures that Tk's own bindings fail on, in the program's dialogs:
    # tk_bindings.tcl checks that none raises a background error.
    make_home
    VORL_SCRIPTS="$HERE/tk_bindings.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;
BrickportPlugin)
    # The staged brickport plug-in in the real program: brickport_plugin.tcl
    # checks its importer row, preferences, options dialog and progress
    # window, loads the tower model through the dialog and opens it in a
    # scene that holds something.
    make_home
    VORL_SCRIPTS="$HERE/brickport_plugin.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;
Plugins)
    # The fixture plug-ins (tests/plugins) and files that are none or are
    # damaged, loaded at start-up; plugins.tcl checks the running program and
    # exits through Tcl.
    make_home
    rm "$work/home/plugins"
    mkdir "$work/home/plugins"
    for plugin in alpha beta command noexit refuse; do
        ln -s "$FIXTURE_PLUGINS/$plugin.p" "$work/home/plugins/$plugin.p"
    done
    ln -s "$FIXTURE_PLUGINS/alpha.p" "$work/home/plugins/x.p.bak"
    echo "not a shared object" >"$work/home/plugins/tool.p"
    # Cut short, a shared object used to kill the start-up inside the loader.
    head -c 6000 "$FIXTURE_PLUGINS/alpha.p" >"$work/home/plugins/cut.p"
    echo "plug-ins go here" >"$work/home/plugins/readme.txt"
    VORL_SCRIPTS="$HERE/plugins.tcl" run_x -debug
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"

    plugins=$work/home/plugins
    loading=$(line_of "Loading plugins from: $plugins")
    user_scripts=$(line_of "sending command to TCL: process_user_scripts")
    [ -n "$loading" ] && [ "$loading" -lt "$user_scripts" ] ||
        fail "plug-ins not loaded before the user scripts"
    [ -n "$(line_of "VorlPluginExit not found in plugin file $plugins/noexit.p")" ] ||
        fail "no message for noexit.p"
    [ -n "$(line_of "$(printf '\a')Initialisation of plugin $plugins/refuse.p failed")" ] ||
        fail "no message for refuse.p"
    [ -n "$(line_of "failed to load plugin '$plugins/tool.p'")" ] || fail "no message for tool.p"
    [ -n "$(line_of "failed to load plugin '$plugins/cut.p'")" ] || fail "no message for cut.p"
    ! grep -q -F -e x.p.bak -e readme.txt "$out" || fail "a file that is no plug-in was tried"
    [ "$(grep -c -x -F "fixture_echo menu" "$out")" -eq 1 ] || fail "menu item not run"
    [ "$(grep -c -x -F "fixture_echo from a script" "$out")" -eq 1 ] ||
        fail "sub-command not run"

    # Loading alpha again from the script is refused: each exit function
    # runs once, the last loaded first, while Tcl still works.
    [ -n "$(line_of "plugin '$plugins/alpha.p' is already loaded")" ] ||
        fail "no refusal of alpha.p loaded twice"
    grep -x -e 'command exit.*' -e 'beta exit' -e 'alpha exit' "$out" >"$work/exits"
    printf '%s\n' "command exit (Tcl running)" "beta exit" "alpha exit" >"$work/expected"
    cmp -s "$work/expected" "$work/exits" || fail "exit functions: $(cat "$work/exits")"
    [ "$(grep -c -F ": exiting" "$out")" -eq 1 ] || fail "the exit handler did not run once"
    ;;

LoadsCommandLineFiles)
    # A relative name is found from the start directory, not from VORL_HOME
    # (where the working directory is by the time files are read); the
    # files load in order into one world, and a file that fails leaves the
    # last one that loaded current.
    make_home
    mkdir -p "$work/start/sub" "$work/models"
    cp "$HERE/../fixtures/vorl/import_three.vorl" "$work/start/sub/a.vorl"
    cp "$HERE/../fixtures/vorl/import_three.vorl" "$work/home/sub_a.vorl"
    cp "$HERE/../fixtures/vorl/box_golden.vorl" "$work/models/b.vorl"
    VORL_SCRIPTS="$HERE/load_files.tcl" VORL_TEST_LAST="$work/models/b.vorl" \
        VORL_TEST_SAVE="$work/saved.vorl" run_x sub/a.vorl "$work/models/b.vorl" missing.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    grep -x -F -e "importing $work/start/sub/a.vorl" -e "importing $work/models/b.vorl" \
        -e "importing $work/start/missing.vorl" "$out" >"$work/imports"
    printf '%s\n' "importing $work/start/sub/a.vorl" "importing $work/models/b.vorl" \
        "importing $work/start/missing.vorl" >"$work/expected"
    cmp -s "$work/expected" "$work/imports" || fail "imports: $(cat "$work/imports")"
    loaded=$(DISPLAY= "$TCLSH" "$HERE/read_model.tcl" "$work/saved.vorl" 2>>"$work/err" | tail -n 1)
    # Each file's objects go in at the front of the world's, in file order.
    expected="{world world 0 0 4} {box object 8 6 0} {first object 3 1 0}"
    expected="$expected {second object 3 1 0} {third object 3 1 0}"
    [ "$loaded" = "$expected" ] || fail "the scene reads back as: $loaded"

    # Started in a directory that no longer exists, a relative name names
    # nothing: it is not looked for in VORL_HOME.
    printf '%s\n' '#!/bin/sh' 'mkdir gone && cd gone && rmdir ../gone && exec "$@"' \
        >"$work/gone"
    chmod +x "$work/gone"
    launcher="$work/gone" VORL_SCRIPTS="$HERE/exit_7.tcl" run_x sub_a.vorl
    [ $rc -eq 7 ] || fail "deleted start directory: status $rc"
    [ -n "$(line_of "can't find sub_a.vorl: the current directory is unknown")" ] ||
        fail "no message for sub_a.vorl"
    [ -z "$(line_of "importing")" ] || fail "imported: $(grep importing "$out")"
    ;;

FourViews | FourViewsSoftware)
    # The model shows in all four views of the minimal scripts, with the
    # grid, the axis lines, the corner guide and, once selected, the
    # selection; vorl-sw draws the same.
    run_red_cube_checks four_views.tcl
    ;;

PanesFilledAtStart)
    # Left alone after start-up, with no model and with one, every view
    # shows a frame over its whole pane (panes_filled.tcl).
    make_home
    cp "$HERE/../fixtures/vorl/red_cube.vorl" "$work/start/"
    VORL_SCRIPTS="$HERE/panes_filled.tcl" VORL_TEST_XOR_EXT="$XOR_EXT" run_x
    [ $rc -eq 7 ] || fail "no model: status $rc (the test script exits with 7 when its checks pass)"
    VORL_SCRIPTS="$HERE/panes_filled.tcl" VORL_TEST_XOR_EXT="$XOR_EXT" \
        VORL_TEST_MODEL=red_cube.vorl run_x red_cube.vorl
    [ $rc -eq 7 ] || fail "red_cube.vorl: status $rc (the test script exits with 7 when its checks pass)"
    ;;

TinyGroundGridStarts)
    # A ground-grid spacing far too fine to draw line by line, read from
    # the preferences file, must not freeze the first frame.
    make_home
    printf '%s\n' "VLPR 12" "grid3d_square 1e-09" "grid3d_size 1e+30" >"$work/user/.vorlprefs"
    VORL_SCRIPTS="$HERE/views_drawn.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 once the views are drawn)"
    ;;

MouseDrags | MouseViews | MouseViewsGone | MouseExtrude | MouseDrawing | ModellingMenu)
    # Selecting, moving, resizing, rotating, extruding and drawing with the
    # pointer, and moving the views; a drag in a view that goes. Real X events to the
    # views' widgets; the scene read back through vorl and saved files. The
    # Modelling menu's entries on a selection.
    case $case in
    MouseDrags) script=mouse_drags.tcl ;;
    MouseViews) script=mouse_views.tcl ;;
    MouseViewsGone) script=mouse_views_gone.tcl ;;
    MouseExtrude) script=mouse_extrude.tcl ;;
    MouseDrawing) script=mouse_drawing.tcl ;;
    ModellingMenu) script=modelling_menu.tcl ;;
    esac
    run_red_cube_checks $script
    ;;

ModeBarKeys)
    # Real pointer and key events from xdotool (mode_bar_keys.tcl).
    make_home
    limit=120 VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/mode_bar_keys.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

DragUnderSceneChange)
    # Keys and script commands while a drag is held with real X events, and
    # drags that end where they started (drag_scene_change.tcl); the second
    # argument names the group of checks.
    make_home
    limit=240 VORL_DRAG_CHECKS=$2 \
        VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/drag_scene_change.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

ModeBarOnSmallScreen)
    # Each mode button of the default window is reachable with the pointer
    # on a 1024x768 screen (mode_bar_reach.tcl).
    make_home
    screen=1024x768x24 VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/mode_bar_reach.tcl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

FirstLook)
    # The default window, a cube made by a command and a large model
    # loaded, as first_look.tcl sees them.
    make_home
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/first_look.tcl" VORL_TEST_XOR_EXT="$XOR_EXT" \
        VORL_TEST_PIXELS_EXT="$PIXELS_EXT" VORL_TEST_MODEL="$HERE/../fixtures/vorl/red_cube.vorl" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

LongBoxScrolls)
    # On a large and a small screen, a message box taller than the screen
    # keeps its heading and buttons on it and scrolls its text (long_box.tcl).
    make_home real_dialogs
    for screen in 1280x1024x24 1024x768x24; do
        VORL_SCRIPTS="$HERE/long_box.tcl" run_x
        [ $rc -eq 7 ] || fail "$screen: status $rc (the test script exits with 7 when its checks pass)"
        ! grep -q -i "error" "$out" || fail "$screen: an error was printed"
    done
    ;;

MenusOnScreen)
    # On a large and a small screen, every menu and cascade opens inside
    # it and one entry of each works (menus_on_screen.tcl); the texture
    # the core lists in the menu raises no error.
    make_home
    for screen in 1280x1024x24 1024x768x24; do
        limit=120 VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/menus_on_screen.tcl" \
            VORL_TEST_TEXTURE="$HERE/../fixtures/formats/images/two_colours.gif" run_x
        [ $rc -eq 7 ] || fail "$screen: status $rc (the test script exits with 7 when its checks pass)"
        ! grep -q -i "error" "$out" || fail "$screen: an error was printed"
    done
    ;;

MenuSteps)
    # Every menu entry in a sample of select modes and scenes: one step that
    # one undo takes back, or no change and no step; a true status line
    # (menu_steps.tcl).
    make_home
    limit=120 VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/menu_steps.tcl" \
        VORL_TEST_TEXTURE="$HERE/../fixtures/formats/images/two_colours.gif" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

ViewKeys)
    # Keys pressed in the views reach the core through the scripts'
    # bindings; view_keys.tcl checks what they did.
    make_home
    cp "$HERE/../fixtures/vorl/red_cube.vorl" "$work/start/"
    VORL_SCRIPTS="$HERE/user_actions.tcl:$HERE/view_keys.tcl" run_x red_cube.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    [ -n "$(line_of "Object hierarchy:")" ] || fail "the question mark printed no hierarchy"
    ;;

TexturedModel)
    # A model that names a GIF texture beside it shows the texture's two
    # colours on its surfaces (textured_view.tcl reads the views back).
    make_home
    cp "$HERE/../fixtures/formats/images/textured_cube.vorl" \
        "$HERE/../fixtures/formats/images/two_colours.gif" "$work/start/"
    VORL_SCRIPTS="$HERE/textured_view.tcl" VORL_TEST_PIXELS_EXT="$PIXELS_EXT" \
        run_x textured_cube.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ! grep -q -e "can't load texture" -e "can't assign texture" "$out" || fail "texture not loaded"
    ! grep -q "invalid command name" "$out" || fail "the texture's menu entry failed"
    ;;

TexturedAfterLine)
    # A line surface before a textured quad in one object leaves the quad's
    # texture as it is on a quad alone (textured_line_quad.tcl).
    make_home
    VORL_SCRIPTS="$HERE/textured_line_quad.tcl" VORL_TEST_PIXELS_EXT="$PIXELS_EXT" run_x
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ! grep -q -e "can't load texture" -e "can't assign texture" "$out" || fail "texture not loaded"
    ;;

UVEditor)
    # The texture-coordinate editor opened on a textured cube, driven with
    # the pointer (uv_editor.tcl); a wrong path is refused with its line.
    make_home
    cp "$HERE/../fixtures/formats/images/uv_cube.vorl" \
        "$HERE/../fixtures/formats/images/two_colours.gif" \
        "$work/start/"
    VORL_SCRIPTS="$HERE/uv_editor.tcl" VORL_TEST_XOR_EXT="$XOR_EXT" run_x uv_cube.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    [ -n "$(line_of "failed to get Tk windows ID for window named .no_such_window")" ] ||
        fail "no line for the wrong path"
    ;;

SubdividedTextureEdits)
    # A subdivided cube opened from a file shows each edit of its texture
    # coordinates as the same cube subdivided in the session does
    # (subdivided_uv_view.tcl reads the view back).
    make_home
    cp "$HERE/../fixtures/formats/images/uv_cube.vorl" \
        "$HERE/../fixtures/formats/images/two_colours.gif" "$work/start/"
    VORL_SCRIPTS="$HERE/subdivided_uv_view.tcl" VORL_TEST_PIXELS_EXT="$PIXELS_EXT" \
        run_x uv_cube.vorl
    [ $rc -eq 7 ] || fail "status $rc (the test script exits with 7 when its checks pass)"
    ;;

SubdivisionPreview)
    # A cube at level 2 shows its rounded surface in the perspective view,
    # not the cage (subdivision_view.tcl reads the view back).
    run_red_cube_checks subdivision_view.tcl
    ;;

XorOverlay | XorOverlaySoftware)
    # The XOR feedback shapes show in the windows' own pixels and go again,
    # with vorl and with vorl-sw.
    run_red_cube_checks xor_overlay.tcl
    ;;

*)
    fail "unknown case"
    ;;
esac
exit 0

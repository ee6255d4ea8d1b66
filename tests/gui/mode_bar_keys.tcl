# mode_bar_keys.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, on an empty scene. A user with a mouse and a keyboard,
# as real X events from xdotool: a sphere drawn in the front view after
# choosing its mode on the mode bar, undone and redone with Ctrl+Z,
# Ctrl+Shift+Z and Ctrl+Y; a select mode chosen there; a command typed on
# the command line, then a key pressed with the pointer over the front
# view, which acts on the view.
# Exits with 7 when every check passed, else 1.

# The middle of a widget, in screen pixels.
proc middle_of {widget} {
    list [expr {[winfo rootx $widget] + [winfo width $widget] / 2}] \
        [expr {[winfo rooty $widget] + [winfo height $widget] / 2}]
}

proc click_on {widget} {
    xdo mousemove --sync {*}[middle_of $widget]
    xdo click 1
}

proc object_count {} {
    llength [vorl object_get_children [vorl get_world]]
}

proc last_output_line {} {
    lindex [split [string trimright [.main.output.text get 1.0 end] "\n"] "\n"] end
}

proc check_sphere_drawn {} {
    click_on .main.modes.sphere
    check "the Sphere button chooses the mode ($::draw_mode)" {$::draw_mode eq "sphere"}
    # A drag from the middle of the front view, 100 pixels (one unit) right
    # and up.
    lassign [middle_of .main.views.front] x y
    xdo mousemove --sync $x $y
    xdo mousedown 1
    foreach step {25 50 75 100} {
        xdo mousemove --sync [expr {$x + $step}] [expr {$y - $step}]
    }
    xdo mouseup 1
    check "the drag drew one object ([object_count])" {[object_count] == 1}
    set sphere [vorl object_get_children [vorl get_world]]
    lassign [string trim [vorl object_find_bound $sphere]] x1 y1 z1 x0 y0 z0
    check "the sphere spans the drag ($x0 $y0 .. $x1 $y1)" {
        abs($x1 - $x0 - 1) < 0.02 && abs($y1 - $y0 - 1) < 0.02}
    check "the mode is Select/Move again ($::draw_mode)" {$::draw_mode eq "move"}
}

proc check_undo_keys {} {
    foreach {keys count} {ctrl+z 0 ctrl+shift+z 1 ctrl+z 0 ctrl+y 1} {
        xdo key $keys
        check "after $keys the scene holds [object_count] objects, not $count" {
            [object_count] == $count}
    }
}

proc check_keys_follow_pointer {} {
    click_on .main.modes.select_object
    check "the Object button chooses the select mode ($::select_mode)" {
        $::select_mode eq "object" && $::status_message eq "select mode set to 'object'"}
    click_on .main.command.entry
    xdo type --delay 10 "select_all"
    xdo key Return
    check "the typed command ran ([last_output_line])" {
        [last_output_line] eq "vorl select_all" && [vorl selection_get_num_objects] == 1}
    xdo type --delay 10 "set_draw_mode sphear"
    xdo key Return
    check "an unknown mode is refused in the output ([last_output_line])" {
        [last_output_line] eq "ERROR!!! mode sphear has no equiv number!"}

    # Away from the sphere, near the front view's corner.
    xdo mousemove --sync [expr {[winfo rootx .main.views.front] + 30}] \
        [expr {[winfo rooty .main.views.front] + 30}]
    set ::status_message ""
    xdo key f
    check "F over the front view fits the selection ($::status_message)" {
        $::status_message eq "viewing selection"}
    check "nothing was typed into the command line ([.main.command.entry get])" {
        [.main.command.entry get] eq ""}
}

proc run_mode_bar_checks {} {
    check_sphere_drawn
    check_undo_keys
    check_keys_follow_pointer
    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_mode_bar_checks

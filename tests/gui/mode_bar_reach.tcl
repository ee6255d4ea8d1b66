# mode_bar_reach.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, in the default window on a small screen. Every button of
# the mode bar lies whole inside the bar, the main window and the screen, is the
# widget under its own middle, and a real click there (xdotool) chooses its
# mode. Exits with 7 when every check passed, else 1.

proc settle {} {
    update
    after 100
    update
}

# The rectangle {x0 y0 x1 y1} of a widget in screen pixels.
proc screen_rectangle {widget} {
    set x [winfo rootx $widget]
    set y [winfo rooty $widget]
    list $x $y [expr {$x + [winfo width $widget]}] [expr {$y + [winfo height $widget]}]
}

proc inside {inner outer} {
    lassign $inner x0 y0 x1 y1
    lassign $outer left top right bottom
    expr {$x0 >= $left && $y0 >= $top && $x1 <= $right && $y1 <= $bottom && $x1 > $x0 && $y1 > $y0}
}

proc check_button {button window screen} {
    set rectangle [screen_rectangle $button]
    check "$button lies inside the window $window: $rectangle" {[inside $rectangle $window]}
    # A button the bar has no room for lies below the bar's edge, hidden.
    set bar [screen_rectangle [winfo parent $button]]
    check "$button lies inside the mode bar $bar: $rectangle" {[inside $rectangle $bar]}
    check "$button lies on the screen: $rectangle" {[inside $rectangle $screen]}
    lassign $rectangle x0 y0 x1 y1
    set x [expr {($x0 + $x1) / 2}]
    set y [expr {($y0 + $y1) / 2}]
    check "$button is the widget at its middle ($x, $y)" {
        [winfo containing $x $y] eq $button}
    set variable [$button cget -variable]
    set value [$button cget -value]
    exec xdotool mousemove --sync $x $y click 1
    settle
    check "a click on $button chooses $value ([set $variable])" {[set $variable] eq $value}
}

proc run_reach_checks {} {
    set window [screen_rectangle .main]
    set screen [list 0 0 [winfo screenwidth .main] [winfo screenheight .main]]
    set buttons {}
    foreach widget [winfo children .main.modes] {
        if {[winfo class $widget] eq "Radiobutton"} {
            lappend buttons $widget
        }
    }
    set modes [expr {([llength $::edit_modes] + [llength $::drawing_modes]) / 2 +
        [llength $::select_modes] / 3}]
    check "the mode bar holds a button for each mode ([llength $buttons] of $modes)" {
        [llength $buttons] == $modes}
    foreach button $buttons {
        check_button $button $window $screen
    }
    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_reach_checks

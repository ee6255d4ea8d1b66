# user_actions.tcl: run inside vorl through VORL_SCRIPTS, before a test
# script that acts as a user: checks, key presses on the main window, lines
# typed into the command line, and the dialogs answered from a queue.
# Failures are written to standard error (standard output belongs to the
# core) and counted in ::failures.

set ::failures 0

proc check {what condition} {
    if {![uplevel 1 [list expr $condition]]} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

# Lets Tk take in what the X server was sent.
proc settle {} {
    update
    after 150
    update
}

# Real pointer and key events through xdotool, then settle.
proc xdo {args} {
    exec xdotool {*}$args
    settle
}

# Control and the key, as a user presses it where the focus is.
proc press_control {key} {
    set widget [focus]
    event generate [expr {$widget eq "" ? ".main" : $widget}] <Control-Key-$key>
    update
}

proc press {keysym {widget .main.command.entry}} {
    event generate $widget <KeyPress> -keysym $keysym
    update
}

# Types the text into the command line key by key.
proc type_text {text} {
    set keysyms {" " space _ underscore - minus . period / slash \" quotedbl}
    focus .main.command.entry
    foreach char [split $text ""] {
        press [expr {[dict exists $keysyms $char] ? [dict get $keysyms $char] : $char}]
    }
}

proc type_line {text} {
    type_text $text
    press Return
}

# Every dialog a script raises takes the next queued answer; what was asked
# is kept in ::asked as {kind text} pairs. Notices (message boxes with only
# an OK button) are answered at once and kept as kind "notice".
set ::queued {}
set ::asked {}

proc answer {kind value} {
    lappend ::queued [list $kind $value]
}

proc next_answer {kind text} {
    lappend ::asked [list $kind $text]
    if {[llength $::queued] == 0} {
        check "a $kind dialog was expected ($text)" 0
        return ""
    }
    lassign [lindex $::queued 0] expected value
    set ::queued [lrange $::queued 1 end]
    check "the dialog asked is a $expected one, not $kind ($text)" {$kind eq $expected}
    return $value
}

# The kinds asked since the last call, in order.
proc asked_kinds {} {
    set kinds [lmap question $::asked {lindex $question 0}]
    set ::asked {}
    return $kinds
}

# The scripts' own dialogs stay reachable as scripts_get_loadfilename, ...
foreach name {get_loadfilename get_savefilename get_importfilename} {
    rename $name scripts_$name
}

proc get_loadfilename {title filetypes} {
    next_answer open $title
}

proc get_savefilename {title filetypes} {
    next_answer save $title
}

proc get_importfilename {title filetypes} {
    next_answer import $title
}

proc tk_messageBox {args} {
    set text [expr {[dict exists $args -message] ? [dict get $args -message] : ""}]
    if {![dict exists $args -type] || [dict get $args -type] eq "ok"} {
        lappend ::asked [list notice $text]
        return ok
    }
    next_answer question $text
}

# Runs the checks once the main window is up, with the pointer over the
# command line and the keyboard focus in it (there is no window manager to
# give it); exits 1 on a script error.
proc when_up {script} {
    after 300 [list apply {{script} {
        update
        event generate .main.command.entry <Motion> -warp 1 -x 10 -y 5
        focus -force .main.command.entry
        update
        if {[catch {uplevel #0 $script}]} {
            puts stderr "ERROR: $::errorInfo"
            exit 1
        }
    }} $script]
}

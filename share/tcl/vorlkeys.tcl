# vorlkeys.tcl: where the keys go. Every key pressed in a view goes to the
# core with the view's window, the key and the X modifier mask; the core
# ignores windows that are no views.
#
# The keys follow the pointer: a view or the command line has them while
# the pointer is over it (or after a click on it), and a key that reaches
# any other widget of the main window while the pointer is over a view is
# passed on to that view.

# The keys the core knows by their key-symbol names.
set view_key_names {
    Up Down Left Right Delete BackSpace bracketright bracketleft braceright
    braceleft plus minus comma period
}

# A key the core does not know by name goes as the character it types, when
# it types one (Escape, the question mark), and the Shift that typed that
# character is part of it.
proc view_key_press {window keysym char state} {
    if {[string length $keysym] > 1 && $keysym ni $::view_key_names &&
            [string length $char] == 1} {
        set keysym $char
        set state [expr {$state & ~1}]
    }
    vorl keypresswin $window $keysym $state
}

# The pointer gives the keyboard to the widget it enters, unless another
# window (a dialog) has it: the dialog keeps its keys.
proc take_focus_under_pointer {widget} {
    set holder [focus]
    if {$holder eq "" || ![winfo exists $holder] ||
            [winfo toplevel $holder] eq [winfo toplevel $widget]} {
        focus $widget
    }
}

# The view under the pointer, "" when it is over no view.
proc view_under_pointer {} {
    lassign [winfo pointerxy .] x y
    set widget [winfo containing $x $y]
    expr {$widget ne "" && [winfo class $widget] eq "Togl" ? $widget : ""}
}

# Sends the key to the view under the pointer, which takes the keyboard.
# Results: 1 when there was such a view.
proc pass_key_to_view {keysym state} {
    set view [view_under_pointer]
    if {$view eq ""} {
        return 0
    }
    focus $view
    event generate $view <KeyPress> -keysym $keysym -state $state
    return 1
}

# A widget that takes keys only while the pointer is not over a view.
proc yield_keys_to_views {widget} {
    bindtags $widget [linsert [bindtags $widget] 0 YieldKeysToViews]
}

bind YieldKeysToViews <KeyPress> {
    if {[pass_key_to_view %K %s]} break
}
bind Togl <KeyPress> {view_key_press %W %K %A %s}
bind Togl <ButtonPress> {focus %W}
bind Togl <Enter> {take_focus_under_pointer %W}

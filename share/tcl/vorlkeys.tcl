# vorlkeys.tcl: keyboard bindings of the views. Every key pressed in a view
# goes to the core with the view's window, the key and the X modifier
# mask; the core ignores windows that are no views.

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

# A click gives a view the keyboard; once a view has it, the keys follow
# the pointer from view to view (never away from the command line).
proc view_take_focus {window} {
    set holder [focus]
    if {$holder ne "" && [winfo exists $holder] && [winfo class $holder] eq "Togl"} {
        focus $window
    }
}

bind Togl <KeyPress> {view_key_press %W %K %A %s}
bind Togl <ButtonPress> {focus %W}
bind Togl <Enter> {view_take_focus %W}

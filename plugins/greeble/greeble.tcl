# greeble.tcl: the dialog of the greeble plug-in. It collects the settings
# of a run and sends them to "vorl gbxgreeble_go" as words of their own:
# realtime, preview, then the settings in the order the command reads them,
# then the option string save|custom|builtin|separate|fit|divided.

array set gbxgreeble {
    realtime 0
    bevel_on 1
    bevel_freq 80
    bevel_hmin 70
    bevel_hmax 100
    bevel_imin 1
    bevel_imax 10
    greeble_on 1
    greeble_freq 80
    count_min 1
    count_max 4
    greeble_hmin 20
    greeble_hmax 100
    greeble_smin 10
    greeble_smax 45
    rotation 90
    seed 1
    save 1
    custom 0
    builtin 1
    separate 0
    fit 1
    divided 90
}

# The words of one run; indents are kept within 0 to 100 percent, since a
# larger inset would carry a plinth's base past its centre.
proc gbxgreeble_words {preview} {
    global gbxgreeble
    foreach key {bevel_imin bevel_imax} {
        # written back only when it changes, so the trace starts no new run
        if {[vorl number_is real $gbxgreeble($key)]
                && ($gbxgreeble($key) < 0 || $gbxgreeble($key) > 100)} {
            set gbxgreeble($key) [expr {$gbxgreeble($key) < 0 ? 0 : 100}]
        }
    }
    set options [join [list $gbxgreeble(save) $gbxgreeble(custom) $gbxgreeble(builtin) \
        $gbxgreeble(separate) $gbxgreeble(fit) $gbxgreeble(divided)] |]
    set words [list $gbxgreeble(realtime) $preview]
    foreach key {bevel_on bevel_freq bevel_hmin bevel_hmax bevel_imin bevel_imax
        greeble_on greeble_freq count_min count_max greeble_hmin greeble_hmax
        greeble_smin greeble_smax rotation seed} {
        lappend words $gbxgreeble($key)
    }
    lappend words $options
    return $words
}

proc gbxgreeble_run {preview} {
    vorl gbxgreeble_go {*}[gbxgreeble_words $preview]
}

# The settings typed as numbers in the dialog: the counts are whole
# numbers, the others real ones, read by the core's own rule.
set gbxgreeble_number_keys {bevel_freq bevel_hmin bevel_hmax bevel_imin bevel_imax
    divided greeble_freq greeble_hmin greeble_hmax greeble_smin greeble_smax rotation seed}
set gbxgreeble_count_keys {count_min count_max}

# The first number field whose text the run would refuse, or "" when every
# one reads: while one is being typed ("", "-", "1e", "2." of "2.5") a run
# would only stop at it, or make a greeble count the user did not type.
proc gbxgreeble_unread_field {} {
    global gbxgreeble gbxgreeble_number_keys gbxgreeble_count_keys
    foreach key $gbxgreeble_count_keys {
        if {![vorl number_is integer $gbxgreeble($key) 0 65535]} {
            return $key
        }
    }
    foreach key $gbxgreeble_number_keys {
        if {![vorl number_is real $gbxgreeble($key)]} {
            return $key
        }
    }
    return ""
}

proc gbxgreeble_fields_read {} {
    expr {[gbxgreeble_unread_field] eq ""}
}

# A change of any setting while previewing makes a new preview, once every
# field reads as a number again.
proc gbxgreeble_changed {args} {
    global gbxgreeble
    if {$gbxgreeble(realtime) && [winfo exists .gbxgreeble] && [gbxgreeble_fields_read]} {
        after cancel gbxgreeble_run 1
        after idle gbxgreeble_run 1
    }
}

proc gbxgreeble_realtime_toggled {} {
    global gbxgreeble
    vorl gbxgreeble_sync_realtime $gbxgreeble(realtime)
    if {$gbxgreeble(realtime)} {
        gbxgreeble_changed
    }
}

proc gbxgreeble_close {} {
    global gbxgreeble
    if {$gbxgreeble(realtime)} {
        set gbxgreeble(realtime) 0
        vorl gbxgreeble_sync_realtime 0
    }
    destroy .gbxgreeble
}

# A run asked for with a button: a field the run would refuse is named in a
# box, and nothing runs. Results: whether it ran.
proc gbxgreeble_run_checked {preview} {
    global gbxgreeble
    set key [gbxgreeble_unread_field]
    if {$key ne ""} {
        tk_messageBox -parent .gbxgreeble -icon error -type ok -title "Greeble" \
            -message "The field $key does not hold a number it can take: '$gbxgreeble($key)'"
        return 0
    }
    gbxgreeble_run $preview
    return 1
}

proc gbxgreeble_apply {} {
    global gbxgreeble
    if {![gbxgreeble_run_checked 0]} {
        return
    }
    # a final run in realtime mode ends the preview
    set gbxgreeble(realtime) 0
}

proc gbxgreeble_row {w key label row {to 100}} {
    label $w.l_$key -text $label
    spinbox $w.s_$key -from 0 -to $to -increment 1 -width 8 \
        -textvariable ::gbxgreeble($key)
    grid $w.l_$key -row $row -column 0 -sticky w
    grid $w.s_$key -row $row -column 1 -sticky ew
}

proc gbxgreeble_dialog {} {
    set w .gbxgreeble
    if {[winfo exists $w]} {
        raise $w
        return
    }
    toplevel $w
    wm title $w "Greeble"
    wm protocol $w WM_DELETE_WINDOW gbxgreeble_close

    set f $w.frmbevel
    labelframe $f -text "Plinths"
    checkbutton $f.on -text "Bevel surfaces" -variable ::gbxgreeble(bevel_on)
    grid $f.on -row 0 -column 0 -columnspan 2 -sticky w
    set row 1
    foreach {key label} {
        bevel_freq "Surfaces bevelled (%)"
        bevel_hmin "Minimum height (%)"
        bevel_hmax "Maximum height (%)"
        bevel_imin "Minimum indent (%)"
        bevel_imax "Maximum indent (%)"
        divided "Divided plinths (%)"
    } {
        gbxgreeble_row $f $key $label $row
        incr row
    }

    set f $w.frmgreeble
    labelframe $f -text "Greebles"
    checkbutton $f.on -text "Greeble surfaces" -variable ::gbxgreeble(greeble_on)
    grid $f.on -row 0 -column 0 -columnspan 2 -sticky w
    set row 1
    foreach {key label to} {
        greeble_freq "Surfaces greebled (%)" 100
        count_min "Minimum per surface" 65535
        count_max "Maximum per surface" 65535
        greeble_hmin "Minimum height (%)" 1000
        greeble_hmax "Maximum height (%)" 1000
        greeble_smin "Minimum size (%)" 100
        greeble_smax "Maximum size (%)" 100
        rotation "Rotation step (degrees)" 360
        seed "Random seed" 1000000
    } {
        gbxgreeble_row $f $key $label $row $to
        incr row
    }

    set f $w.frmopt
    frame $f
    checkbutton $f.save -text "Save settings in the result's data" \
        -variable ::gbxgreeble(save) \
        -command {vorl gbxgreeble_set_save_options $::gbxgreeble(save)}
    checkbutton $f.custom -text "Use custom greebles" -variable ::gbxgreeble(custom)
    checkbutton $f.builtin -text "Use built-in greebles" -variable ::gbxgreeble(builtin)
    checkbutton $f.separate -text "Separate objects" -variable ::gbxgreeble(separate)
    checkbutton $f.fit -text "Fit custom greebles" -variable ::gbxgreeble(fit)
    checkbutton $f.gbxgreeble_realtime -text "Realtime preview" \
        -variable ::gbxgreeble(realtime) -command gbxgreeble_realtime_toggled
    pack $f.save $f.custom $f.builtin $f.separate $f.fit $f.gbxgreeble_realtime -anchor w

    frame $w.buttons
    button $w.buttons.preview -text "Preview" -command {gbxgreeble_run_checked 1}
    button $w.buttons.apply -text "Apply" -command gbxgreeble_apply
    button $w.buttons.close -text "Close" -command gbxgreeble_close
    pack $w.buttons.preview $w.buttons.apply $w.buttons.close -side left -padx 4 -pady 4

    grid $w.frmbevel $w.frmgreeble -sticky nsew -padx 4 -pady 4
    grid $w.frmopt -columnspan 2 -sticky w -padx 4
    grid $w.buttons -columnspan 2
    bind $w <Escape> gbxgreeble_close
}

trace add variable gbxgreeble write gbxgreeble_changed

# vorlfsbox.tcl: the file-name dialogs the core asks for. Each takes a title
# and a Tk file-types list and answers the chosen path, or "".

set system_dialogs 1
# The core sets fsBox(currentfilter) before some of the dialogs.
set fsBox(currentfilter) 0

# The dialogs open in the directory the program was started from (the
# working directory is VORL_HOME by now), then in the one last chosen from.
set file_dialog_directory [expr {[info exists vorl_start_directory] &&
    $vorl_start_directory ne "" ? $vorl_start_directory : [pwd]}]

# Called when the preference use_system_dialogs is off. Tk's own dialogs are
# the only ones here, so there is nothing to switch.
proc bypass_system_dialogs {} {
    set ::system_dialogs 0
}

proc dialog_parent {} {
    expr {[winfo exists .main] ? ".main" : "."}
}

# Runs a Tk file dialog (tk_getOpenFile, tk_getSaveFile) with the words
# every dialog here shares.
proc file_dialog {dialog title filetypes args} {
    set path [$dialog -title $title -filetypes $filetypes -parent [dialog_parent] \
        -initialdir $::file_dialog_directory {*}$args]
    if {$path ne ""} {
        set ::file_dialog_directory [file dirname $path]
    }
    return $path
}

proc get_loadfilename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_importfilename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_opentexturename {title filetypes} {
    file_dialog tk_getOpenFile $title $filetypes
}

proc get_savefilename {title filetypes} {
    file_dialog tk_getSaveFile $title $filetypes
}

proc get_exportfilename {title filetypes {initial ""}} {
    file_dialog tk_getSaveFile $title $filetypes -initialfile $initial
}

proc get_exportfolder {title} {
    tk_chooseDirectory -title $title -parent [dialog_parent] \
        -initialdir $::file_dialog_directory
}

# The settings the KML exporter asks for before its file name: where the
# model's origin is placed on the earth (longitude and latitude in degrees,
# metres above the ground), its turn about the vertical axis in degrees and
# the document's name. They are the preferences kml_export_<key>.
set kml_settings_keys {
    longitude "Longitude (degrees)" 0
    latitude "Latitude (degrees)" 0
    altitude "Height above ground (metres)" 0
    rotation "Rotation about the vertical axis (degrees)" 0
    name "Document name" Vorl
}

proc kml_register_prefs {} {
    foreach {key label default} $::kml_settings_keys {
        if {![info exists ::prefs_kml_export_$key]} {
            vorl add_pref kml_export_$key $default
        }
    }
}
# Registered while the scripts load, so that the core's second reading of
# the preferences file brings back the values saved last time.
kml_register_prefs

# Shows the dialog and waits for it. Results: "true" after OK, with the
# preferences filled; "false" after Cancel or closing the window.
proc kml_settings {} {
    kml_register_prefs
    set w .kml_settings
    destroy $w
    toplevel $w
    wm title $w "KML export"
    set row 0
    foreach {key label default} $::kml_settings_keys {
        set ::kml_settings_value($key) [set ::prefs_kml_export_$key]
        entry_row $w $key $label ::kml_settings_value($key) 24 $row
        incr row
    }
    frame $w.buttons
    button $w.buttons.ok -text "OK" -command {kml_settings_close true}
    button $w.buttons.cancel -text "Cancel" -command {kml_settings_close false}
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 4 -pady 4
    grid $w.buttons -row $row -column 0 -columnspan 2
    grid columnconfigure $w 1 -weight 1
    bind $w <Return> {kml_settings_close true}
    bind $w <Escape> {kml_settings_close false}
    wm protocol $w WM_DELETE_WINDOW {kml_settings_close false}
    focus $w.e_longitude
    grab $w
    set ::kml_settings_answer ""
    vwait ::kml_settings_answer
    return $::kml_settings_answer
}

# OK keeps the values only when the core takes the four numbers as the
# writer reads them (no "0x10", "1e-400", nan or inf); otherwise the dialog
# stays open and says which one is not.
proc kml_settings_close {answer} {
    if {$answer eq "true"} {
        foreach {key label default} $::kml_settings_keys {
            if {$key ne "name" && ![vorl number_is real $::kml_settings_value($key)]} {
                tk_messageBox -parent .kml_settings -icon error -type ok \
                    -message "$label must be a number"
                return
            }
        }
        foreach {key label default} $::kml_settings_keys {
            set ::prefs_kml_export_$key $::kml_settings_value($key)
        }
    }
    grab release .kml_settings
    destroy .kml_settings
    set ::kml_settings_answer $answer
}

# Tk 8.6's icon list (the file dialogs' list of files) extends the
# selection from its anchor on a Shift drag, but a Shift press sets no
# anchor in a dialog that picks one file, nor on the space between the
# files, and the drag then failed on the empty anchor. Without an anchor the
# drag selects as a plain drag does.
if {[info commands ::tk::IconList] ne "" || [auto_load ::tk::IconList]} {
    oo::class create ::vorl_icon_list_anchor {
        method ShiftMotion1 {x y} {
            if {[my index anchor] eq ""} {
                return [my Motion1 $x $y]
            }
            next $x $y
        }
    }
    oo::define ::tk::IconList mixin ::vorl_icon_list_anchor
}

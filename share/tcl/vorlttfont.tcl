# vorlttfont.tcl: the 3D text dialog of the minimal interface: a font file,
# the text, its size, depth and bevel, and the kind of letters. OK sets the
# text with ttfont_create_text, one undo step; the values stay for next time.

array set ttfont {
    font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    text Text
    kind extrude
    size 12
    depth 1
    bevel_depth 10
    bevel_angle 45
    detail 4
}

proc ttfont_dialog {} {
    set w .ttfont
    if {[winfo exists $w]} {
        raise $w
        return
    }
    toplevel $w
    wm title $w "3D Text"
    set row 0
    foreach {key label} {
        font "Font file"
        text "Text"
        size "Point size"
        depth "Depth"
        bevel_depth "Bevel depth (% of depth)"
        bevel_angle "Bevel angle (degrees)"
        detail "Curve detail"
    } {
        entry_row $w $key $label ::ttfont($key) 40 $row
        incr row
    }
    frame $w.kind
    foreach {kind label} {extrude Extruded bevel Bevelled solid Flat outline Outline} {
        radiobutton $w.kind.$kind -text $label -value $kind -variable ::ttfont(kind)
        pack $w.kind.$kind -side left
    }
    grid $w.kind -row $row -column 0 -columnspan 2 -sticky w
    incr row
    frame $w.buttons
    button $w.buttons.ok -text "OK" -command ttfont_create
    button $w.buttons.cancel -text "Cancel" -command [list destroy $w]
    pack $w.buttons.ok $w.buttons.cancel -side left -padx 4 -pady 4
    grid $w.buttons -row $row -column 0 -columnspan 2
    grid columnconfigure $w 1 -weight 1
    bind $w <Return> ttfont_create
    bind $w <Escape> [list destroy $w]
    focus $w.e_text
}

# Each value goes to the core as a word of its own. A value the core
# refuses is said in a box and the dialog stays open to mend it.
proc ttfont_create {} {
    global ttfont
    set refusal [vorl ttfont_create_text $ttfont(font) $ttfont(text) $ttfont(kind) \
        $ttfont(size) $ttfont(depth) $ttfont(bevel_depth) $ttfont(bevel_angle) $ttfont(detail)]
    if {$refusal eq ""} {
        destroy .ttfont
    }
}

.main.mbar.modelling.create add command -label "3D text..." -command ttfont_dialog

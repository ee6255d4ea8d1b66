# window_images.tcl: sourced by the GUI test scripts that look at what the X
# server shows in the four views of vorlview.tcl (ids 0 front, 1 top, 2
# right, 3 perspective). Needs the xor_command test extension loaded.

set view_names {front top right 3d}
proc widget {id} {
    return .main.views.[lindex $::view_names $id]
}

# The window's pixels as the X server holds them (what xwd would read): a
# dict of width, height and data, RGB bytes, rows from the top.
proc window_image {id} {
    update
    vorltest_window_pixels [widget $id]
}

# The pixels (x y) where two images of one window differ.
proc changed_pixels {a b} {
    set width [dict get $a width]
    set bpl [expr {3 * $width}]
    set da [dict get $a data]
    set db [dict get $b data]
    set changed {}
    for {set y 0} {$y < [dict get $a height]} {incr y} {
        set first [expr {$y * $bpl}]
        set last [expr {$first + $bpl - 1}]
        set ra [string range $da $first $last]
        set rb [string range $db $first $last]
        if {$ra eq $rb} continue
        for {set x 0} {$x < $width} {incr x} {
            set i [expr {3 * $x}]
            if {[string range $ra $i $i+2] ne [string range $rb $i $i+2]} {
                lappend changed [list $x $y]
            }
        }
    }
    return $changed
}

# Near the outline of the rectangle x0..x1, y0..y1.
proc on_rect {x0 y0 x1 y1 x y} {
    expr {$x >= $x0 - 1 && $x <= $x1 + 1 && $y >= $y0 - 1 && $y <= $y1 + 1 &&
          ($x <= $x0 + 1 || $x >= $x1 - 1 || $y <= $y0 + 1 || $y >= $y1 - 1)}
}

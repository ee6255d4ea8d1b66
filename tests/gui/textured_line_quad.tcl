# textured_line_quad.tcl: run inside vorl through VORL_SCRIPTS, from a
# start directory of its own. Writes a 2 x 1 texture (left red, right blue)
# and a model of two textured objects side by side in the front view: a
# quad alone at x -0.6, and at x +0.6 the same quad after a two-corner line
# surface. Both quads must show the same texture. Exits with 7 when every
# check passed, else 1.
source [file join [file dirname [info script]] view_checks.tcl]

proc write_model {path} {
    set quad {}
    foreach {x y} {-0.3 -0.3 0.3 -0.3 0.3 0.3 -0.3 0.3} {
        lappend quad [list $x $y]
    }
    set f [open $path w]
    puts $f "Vorlb\nMATERIAL \"white\" rgb 1 1 1  amb 0.2 0.2 0.2  emis 0 0 0  spec 0 0 0  shi 1  trans 0"
    puts $f "OBJECT world\nkids 2"
    foreach {name cx line} {alone -0.6 0 after_line 0.6 1} {
        puts $f "OBJECT poly\nname \"$name\"\ntexture \"red_blue.gif\"\ncrease 45.000000"
        puts $f "numvert [expr {4 + 2 * $line}]"
        if {$line} {
            puts $f "[expr {$cx - 0.3}] 0.6 0\n[expr {$cx + 0.3}] 0.6 0"
        }
        foreach corner $quad {
            lassign $corner x y
            puts $f "[expr {$cx + $x}] $y 0"
        }
        puts $f "numsurf [expr {1 + $line}]"
        if {$line} {
            puts $f "SURF 0x02\nmat 0\nrefs 2\n0 0 0\n1 0 0"
        }
        puts $f "SURF 0x30\nmat 0\nrefs 4"
        set first [expr {2 * $line}]
        foreach i {0 1 2 3} u {0 1 1 0} v {0 0 1 1} {
            puts $f "[expr {$first + $i}] $u $v"
        }
        puts $f "kids 0"
    }
    close $f
}

# r, b or - for a pixel where red, blue or neither is clearly dominant.
proc texel {colour} {
    scan $colour "#%2x%2x%2x" r g b
    if {$r > 60 && $r > 2 * $g && $r > 2 * $b} { return r }
    if {$b > 60 && $b > 2 * $r && $b > 2 * $g} { return b }
    return -
}

proc run_checks {} {
    set rows [vorltest_view_rows 0]
    set cx [expr {[llength [lindex $rows 0]] / 2}]
    set cy [expr {[llength $rows] / 2}]
    # The quads' insides, 60 pixels at scale 100 less a margin: the same
    # pixel of each quad is 120 pixels apart.
    set differ 0
    set red 0
    set blue 0
    for {set dy -26} {$dy <= 26} {incr dy} {
        set row [lindex $rows [expr {$cy + $dy}]]
        for {set dx -26} {$dx <= 26} {incr dx} {
            set alone [texel [lindex $row [expr {$cx - 60 + $dx}]]]
            set after_line [texel [lindex $row [expr {$cx + 60 + $dx}]]]
            if {$alone ne $after_line} { incr differ }
            if {$alone eq "r" && $dx < 0} { incr red }
            if {$alone eq "b" && $dx > 0} { incr blue }
        }
    }
    check "the quad alone is red on the left ($red pixels)" [expr {$red > 500}]
    check "the quad alone is blue on the right ($blue pixels)" [expr {$blue > 500}]
    check "the quad after a line surface shows the same texture ($differ pixels differ)" \
        [expr {$differ == 0}]
    exit [expr {$::failures == 0 ? 7 : 1}]
}

image create photo red_blue -width 2 -height 1
red_blue put {{#ff0000 #0000ff}}
red_blue write red_blue.gif -format gif
write_model line_quad.vorl
vorl load_file [file join [pwd] line_quad.vorl]
after idle [list after_views_mapped run_checks]

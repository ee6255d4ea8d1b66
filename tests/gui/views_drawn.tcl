# views_drawn.tcl: run inside vorl through VORL_SCRIPTS: once the four views
# are mapped, draws them all once more and exits with 7. A view whose
# drawing never ends keeps the program from getting there.
proc when_mapped {tries} {
    update
    set ready 1
    foreach name {front top right 3d} {
        set w .main.views.$name
        if {![winfo exists $w] || ![winfo ismapped $w]} {
            set ready 0
        }
    }
    if {$ready} {
        vorl redraw_all
        update
        exit 7
    }
    if {$tries <= 0} {
        puts stderr "FAILED: the views were not mapped"
        exit 1
    }
    after 100 [list when_mapped [expr {$tries - 1}]]
}
after idle [list when_mapped 200]

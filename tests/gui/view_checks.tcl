# view_checks.tcl: sourced by the GUI test scripts that read back the
# pixels of the four views (front 0, top 1, right 2, 3D 3: ids and places of
# vorlview.tcl, scale 100) inside vorl. Needs VORL_TEST_PIXELS_EXT, the
# view_pixels test extension.

# The views keep the scale and origin they start with.
set prefs_fit_view_after_load 0
load $env(VORL_TEST_PIXELS_EXT) Vorltestpixels

set failures 0
proc check {what ok} {
    if {!$ok} {
        puts stderr "FAILED: $what"
        incr ::failures
    }
}

# Runs the command once the four views are mapped at their full size (a
# loaded machine may take a while), or after 20 seconds.
proc after_views_mapped {command {tries 200}} {
    update
    set ready 1
    foreach name {front top right 3d} {
        set w .main.views.$name
        if {![winfo exists $w] || ![winfo ismapped $w] || [winfo width $w] < 200} {
            set ready 0
        }
    }
    if {$ready || $tries <= 0} {
        uplevel #0 $command
    } else {
        after 100 [list after_views_mapped $command [expr {$tries - 1}]]
    }
}

# vorltips.tcl: the start-up tips of the full interface; the minimal set
# shows none.

proc show_tip {} {
}

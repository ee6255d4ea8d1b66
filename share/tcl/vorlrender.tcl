# vorlrender.tcl: the rendering window of the full interface; the minimal set
# has none.

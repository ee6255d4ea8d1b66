# vorlttfont.tcl: the 3D text window of the full interface; the minimal set
# has none.

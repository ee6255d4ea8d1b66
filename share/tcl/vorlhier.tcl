# vorlhier.tcl: the hierarchy browser of the full interface; the minimal set
# has none.

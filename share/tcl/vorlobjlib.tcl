# vorlobjlib.tcl: the object library browser of the full interface; the
# minimal set has none.

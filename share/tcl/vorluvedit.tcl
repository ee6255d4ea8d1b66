# vorluvedit.tcl: the texture-coordinate editor window of the full
# interface; the minimal set has none.

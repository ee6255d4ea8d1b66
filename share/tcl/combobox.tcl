# combobox.tcl: the combobox widget of the full interface; the minimal set
# uses none.

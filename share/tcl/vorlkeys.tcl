# vorlkeys.tcl: keyboard bindings. The minimal set binds no keys: views get
# theirs from the core once it takes them over.

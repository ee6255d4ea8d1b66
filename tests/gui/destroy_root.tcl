# destroy_root.tcl: run inside vorl through VORL_SCRIPTS: once the program
# is up, destroys the Tk root, which must end the process.
after 300 {destroy .}

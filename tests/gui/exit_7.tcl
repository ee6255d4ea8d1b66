# exit_7.tcl: run inside vorl through VORL_SCRIPTS: ends the program with
# status 7 once it is up, to show that start-up got that far.
after idle {exit 7}

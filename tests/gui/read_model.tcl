# read_model.tcl: run by vorl_tclsh with a model file's path; prints what
# the native reader makes of it (vorltest load) as its last line.

# The reader reports progress to the scripts: nobody is listening here.
foreach proc_name {display_message set_progress_bar sync_ui add_palette_button} {
    proc $proc_name {args} {}
}
puts [vorltest load [lindex $argv 0]]

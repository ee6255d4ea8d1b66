# failed_loads.tcl: run inside vorl through VORL_SCRIPTS, after
# user_actions.tcl, with VORL_TEST_FILES/not_a_model.vorl and
# VORL_TEST_FILES/nan.vorl named on the command line. Every load that adds
# nothing, from the command line, File > Open or File > Import, says why in
# exactly one notice: the reader's line and reason, or what loads instead.
# Exits with 7 when every check passed, else 1.

set files $env(VORL_TEST_FILES)

# What the notices asked since the last call, as {kind text} pairs.
proc asked_since {} {
    set asked $::asked
    set ::asked {}
    return $asked
}

# Whether the one thing asked, after the dialogs listed in kinds, is a
# notice whose text ends with (or, for a pattern, matches) wanted.
proc one_notice {asked kinds wanted} {
    if {[llength $asked] != [llength $kinds] + 1} {
        return 0
    }
    lassign [lindex $asked end] kind text
    expr {[lmap question [lrange $asked 0 end-1] {lindex $question 0}] eq $kinds &&
        $kind eq "notice" && [string match $wanted $text]}
}

proc write_file {path text} {
    set out [open $path w]
    puts -nonewline $out $text
    close $out
}

# Each damaged file, its text ("" for none: a directory) and the notice
# its load shows, as a pattern (the list's backslash sequences are the
# characters they stand for).
set damaged {
    cut.vorl "Vorlb\nOBJECT poly\nnumvert 1\n0 0 0\nnumsurf 1\nSURF 0x30\n"
        "Load Vorl file:*could not be loaded:\nline 6: the file ends inside a surface"
    numvert.vorl "Vorlb\nOBJECT poly\nnumvert 99999\n0 0 0\nkids 0\n"
        "*could not be loaded:\nline 3: numvert 99999 is more than the rest of the file holds"
    legacy.vorl "Vorl4\nname \"a\"\ntype 0\ndata 0\nnumvert 1\nnumsurf 0\nnumkids 0\n1 inf 0 0 0\n"
        "*could not be loaded:\nline 8: a number that is not finite (nan, inf or too large)*"
    nothing.vorl "Vorlb\n"
        "*could not be loaded:\nline 1: the file names no object (no OBJECT line)"
    empty_scene.vorl "Vorlb\nOBJECT world\nkids 0\n" "Load file:*empty_scene.vorl' holds no objects."
    folder.vorl "" "*can't open file *folder.vorl for reading\n(it is not a regular file)"
    model.xyz "x" "Sorry, there is no geometry importer for .xyz files\n*.vorl (*)*Only the formats above can be loaded*"
}

proc run_failed_load_checks {} {
    # The command line's two damaged files, one notice each, before the
    # window came up.
    set asked [asked_since]
    check "the command line's files said why, once each ($asked)" {
        [llength $asked] == 2 &&
        [string match "*not_a_model.vorl*line 1: it does not begin with \"Vorl\"*" \
            [lindex $asked 0 1]] &&
        [string match "*nan.vorl*line 4: a number that is not finite*('nan')" [lindex $asked 1 1]]
    }

    foreach {name text wanted} $::damaged {
        set path $::files/$name
        if {$text eq ""} {
            file mkdir $path
        } else {
            write_file $path $text
        }
        answer open $path
        press_control o
        set asked [asked_since]
        check "File > Open of $name says why once ($asked)" {[one_notice $asked open $wanted]}
        check "the status line says nothing was opened ($::status_message)" \
            {[string match "Open: nothing loaded from *" $::status_message]}
        answer import $path
        press_control i
        set asked [asked_since]
        check "File > Import of $name says why once ($asked)" {[one_notice $asked import $wanted]}
    }
    check "nothing was loaded" {[vorl object_get_children [vorl get_world]] eq {}}
    exit [expr {$::failures == 0 ? 7 : 1}]
}

when_up run_failed_load_checks

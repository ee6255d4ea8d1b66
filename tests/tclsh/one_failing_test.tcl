# one_failing_test.tcl: a script of one failing tcltest test, ending as its
# argument says: "none" with no exit, "zero" with "exit 0".
package require tcltest 2.5
::tcltest::configure -verbose {}
::tcltest::test fails-1.1 {a test that fails} -body {expr {1 + 1}} -result 3
::tcltest::cleanupTests
if {[lindex $argv 0] eq "zero"} {
    exit 0
}

// native_read_losses.h: what a read of the native file left out, and the note that says so.
#pragma once

#include <string>

// The reader goes on past a faulty line: what it could not take is counted
// here, so that a file read only in part is not taken for a whole one (and
// then saved over with what was left).
struct NativeReadLosses {
    long objects = 0;         // objects read and then dropped
    long missing_objects = 0; // children a kids line announced that were not found
    long cut_objects = 0;     // objects whose block or record the end of the file cut short
    long surfaces = 0;     // surfaces of those objects, and announced ones not read
    long corners = 0;      // corners whose line named no vertex
    long lines = 0;        // lines not understood, skipped
    long words = 0;        // words of lines read that could not be read (a number
                           // that is none, a word of no known kind, one too many):
                           // 0 or the default taken in their place
    long missing_numbers = 0;  // numbers a line should have held and did not
    long missing_vertices = 0; // vertices a count announced that were not found
    long unread_lines = 0; // lines after the end of the top object's block
    int first_line = 0;    // the first line where something was left out

    // Notes that something was left out at line (the first one counts).
    void at(int line)
    {
        if (first_line == 0)
            first_line = line;
    }
    bool any() const
    {
        return objects || missing_objects || cut_objects || surfaces || corners || lines ||
               words || missing_numbers || missing_vertices || unread_lines;
    }
    // One line per kind of loss, each ending in a line end.
    std::string summary() const;
};

// Gives the load's box (model/load_notes.h) the note of a read that left
// something out: "From line %d on, left out:\n" with the summary, then a
// warning that saving over the file loses the rest. Nothing when nothing
// was left out.
void native_read_report_losses(const NativeReadLosses &losses);

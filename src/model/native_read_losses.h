// native_read_losses.h: what a read of the native file left out, and the notes that say so.
#pragma once

#include <string>

// How many of one kind were left out, and the line of the first.
struct NativeLossCount {
    long count = 0;
    int first_line = 0;

    void add(long more, int line)
    {
        if (more <= 0)
            return;
        if (count == 0)
            first_line = line;
        count += more;
    }
};

// The reader goes on past a faulty line: what it could not take is counted
// here, so that a file read only in part is not taken for a whole one (and
// then saved over with what was left).
struct NativeReadLosses {
    NativeLossCount objects;         // objects read and then dropped
    NativeLossCount missing_objects; // children a kids line announced that were not found
    NativeLossCount cut_objects;     // objects whose block or record the end of the file cut short
    NativeLossCount surfaces;        // surfaces of those objects, and announced ones not read
    NativeLossCount corners;         // corners whose line named no vertex
    NativeLossCount lines;           // lines not understood, skipped
    NativeLossCount words;           // words of lines read that could not be read (a number that is
                                     // none, a word of no known kind, one too many): 0 or the
                                     // default taken in their place
    NativeLossCount missing_numbers; // numbers a line should have held and did not
    NativeLossCount missing_vertices; // vertices a count announced that were not found
    NativeLossCount unread_lines;     // lines after the end of the top object's block
    NativeLossCount zero_bytes;       // lines cut short by a zero byte in them

    bool any() const
    {
        return objects.count || missing_objects.count || cut_objects.count || surfaces.count ||
               corners.count || lines.count || words.count || missing_numbers.count ||
               missing_vertices.count || unread_lines.count || zero_bytes.count;
    }
};

// Gives the load's box (model/load_notes.h) one note per kind of what was
// left out: "Left out: " with the count of the kind and the line its first
// case stands on (lost objects, surfaces, corners and vertices first); words
// taken as 0 or the default are told as values taken in place (after the
// losses), then a warning that saving over the file loses the rest. Nothing
// when nothing was left out.
void native_read_report_losses(const NativeReadLosses &losses);

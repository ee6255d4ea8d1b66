// left_out_tally.h: what a text reader left out of a file, counted by kind
// and told once per kind when the read is done.
#pragma once

#include "model/load_notes.h"

#include <string>
#include <vector>

// A damaged file may repeat one fault on every line: each kind is told as
// one note (model/load_notes.h) with the line of its first case and the
// count of the others, so that the box stays readable.
class LeftOutTally {
public:
    // Counts one more case of what (a whole sentence, without its place)
    // at line; weight says whether geometry was lost.
    void add(const std::string &what, long long line,
             LoadNoteWeight weight = LoadNoteWeight::loss);
    void add_geometry(const std::string &what, long long line)
    {
        add(what, line, LoadNoteWeight::geometry);
    }
    bool empty() const { return kinds_.empty(); }
    // One note per kind, in the order first met: "<what> at line <n>", and
    // " (and <k> more like it)" when there were more.
    void tell() const;

private:
    struct Kind {
        std::string what;
        long long first_line;
        long long more;
        LoadNoteWeight weight;
    };
    std::vector<Kind> kinds_;
};

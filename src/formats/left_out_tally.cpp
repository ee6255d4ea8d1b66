// The notes of what a text reader left out, one per kind.
#include "formats/left_out_tally.h"
#include "model/load_notes.h"

void LeftOutTally::add(const std::string &what, long long line, LoadNoteWeight weight)
{
    // Few kinds per file: a walk finds them.
    for (Kind &kind : kinds_)
        if (kind.what == what) {
            kind.more++;
            return;
        }
    kinds_.push_back({what, line, 0, weight});
}

void LeftOutTally::tell() const
{
    for (const Kind &kind : kinds_)
        load_note_counted(kind.weight, kind.what,
                          kind.what + " at line " + std::to_string(kind.first_line), kind.more);
}

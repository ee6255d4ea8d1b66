// native_read_losses.cpp: the notes that say what a native file's read left out.
#include "model/native_read_losses.h"

#include "model/load_notes.h"

#include <string>

void native_read_report_losses(const NativeReadLosses &losses)
{
    if (!losses.any())
        return;
    // Each kind: its count, the text before it, the noun alone and in the
    // plural, the text after it; whether it is a loss, not a value taken in
    // place of one.
    const struct {
        const NativeLossCount &kind;
        const char *before, *one, *many, *after;
        bool loss;
    } kinds[] = {
        {losses.objects, "", "object", "objects", "", true},
        {losses.missing_objects, "", "object", "objects", " announced by a kids line, not found",
         true},
        {losses.cut_objects, "the end of ", "object", "objects",
         ", cut short by the end of the file", true},
        {losses.surfaces, "", "surface", "surfaces", "", true},
        {losses.corners, "", "corner of a surface", "corners of surfaces", "", true},
        {losses.lines, "", "line", "lines", " that could not be understood", true},
        {losses.missing_numbers, "", "number", "numbers", " missing from their lines", true},
        {losses.missing_vertices, "", "vertex", "vertices", " announced by a count, not found",
         true},
        {losses.unread_lines, "", "line", "lines", " after the end of the top object, not read",
         true},
        {losses.words, "", "word", "words",
         " that could not be read (0 or the default taken in place)", false},
    };
    for (const auto &kind : kinds) {
        if (!kind.kind.count)
            continue;
        const std::string noun = kind.kind.count == 1 ? kind.one : kind.many;
        load_note_counted(kind.loss, std::string("native: ") + kind.many + kind.after,
                          "From line " + std::to_string(kind.kind.first_line) +
                              " on, left out: " + kind.before + std::to_string(kind.kind.count) +
                              " " + noun + kind.after,
                          0);
    }
    // Told last: after the words taken in place too.
    load_note_counted(false, "native: saving over",
                      "Saving over the file would lose what was left out.", 0);
}

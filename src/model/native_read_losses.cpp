// native_read_losses.cpp: the notes that say what a native file's read left out.
#include "model/native_read_losses.h"

#include "model/load_notes.h"

#include <string>

void native_read_report_losses(const NativeReadLosses &losses)
{
    if (!losses.any())
        return;
    // Each kind: its count, the text before it, the noun alone and in the
    // plural, the text after it; what it weighs.
    const LoadNoteWeight geometry = LoadNoteWeight::geometry, loss = LoadNoteWeight::loss;
    const struct {
        const NativeLossCount &kind;
        const char *before, *one, *many, *after;
        LoadNoteWeight weight;
    } kinds[] = {
        {losses.objects, "", "object", "objects", "", geometry},
        {losses.missing_objects, "", "object", "objects", " announced by a kids line, not found",
         geometry},
        {losses.cut_objects, "the end of ", "object", "objects",
         ", cut short by the end of the file", geometry},
        {losses.surfaces, "", "surface", "surfaces", "", geometry},
        {losses.corners, "", "corner of a surface", "corners of surfaces", "", geometry},
        {losses.missing_vertices, "", "vertex", "vertices", " announced by a count, not found",
         geometry},
        {losses.lines, "", "line", "lines", " that could not be understood", loss},
        {losses.zero_bytes, "the text after a zero byte on ", "line", "lines", "", loss},
        {losses.missing_numbers, "", "number", "numbers", " missing from their lines", loss},
        {losses.unread_lines, "", "line", "lines", " after the end of the top object, not read",
         loss},
        {losses.words, "", "word", "words",
         " that could not be read (0 or the default taken in place)", LoadNoteWeight::value},
    };
    for (const auto &kind : kinds) {
        if (!kind.kind.count)
            continue;
        // Where the first of them stands: what follows it was read.
        const std::string noun = kind.kind.count == 1 ? kind.one : kind.many;
        const std::string where = kind.kind.count == 1 ? ", at line " : ", the first at line ";
        load_note_counted(kind.weight, std::string("native: ") + kind.many + kind.after,
                          std::string("Left out: ") + kind.before +
                              std::to_string(kind.kind.count) + " " + noun + kind.after + where +
                              std::to_string(kind.kind.first_line),
                          0);
    }
    // Told last: after the words taken in place too.
    load_note_counted(false, "native: saving over",
                      "Saving over the file would lose what was left out.", 0);
}

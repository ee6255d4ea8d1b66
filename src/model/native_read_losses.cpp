// native_read_losses.cpp: the note that says what a native file's read left out.
#include "model/native_read_losses.h"

#include "model/load_notes.h"

#include <string>

std::string NativeReadLosses::summary() const
{
    // Each kind: its count, the text before it, the noun alone and in the
    // plural, the text after it.
    const struct {
        long count;
        const char *before, *one, *many, *after;
    } kinds[] = {
        {objects, "", "object", "objects", ""},
        {missing_objects, "", "object", "objects", " announced by a kids line, not found"},
        {cut_objects, "the end of ", "object", "objects", ", cut short by the end of the file"},
        {surfaces, "", "surface", "surfaces", ""},
        {corners, "", "corner of a surface", "corners of surfaces", ""},
        {lines, "", "line", "lines", " that could not be understood"},
        {words, "", "word", "words", " that could not be read (0 or the default taken in place)"},
        {missing_numbers, "", "number", "numbers", " missing from their lines"},
        {missing_vertices, "", "vertex", "vertices", " announced by a count, not found"},
        {unread_lines, "", "line", "lines", " after the end of the top object, not read"},
    };
    std::string text;
    for (const auto &kind : kinds)
        if (kind.count)
            text += std::string("- ") + kind.before + std::to_string(kind.count) + " " +
                    (kind.count == 1 ? kind.one : kind.many) + kind.after + "\n";
    return text;
}

void native_read_report_losses(const NativeReadLosses &losses)
{
    if (!losses.any())
        return;
    load_note("From line %d on, left out:\n%s\nSaving over the file would lose what was left "
              "out.\n",
              losses.first_line, losses.summary().c_str());
}

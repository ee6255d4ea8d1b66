// native_read_losses.cpp: the dialog that says what a native file's read left out.
#include "model/native_read_losses.h"

#include "model/load_notes.h"

#include <string>

namespace {

// "%ld <noun>" with the noun's plural when count is not 1.
std::string counted(long count, const char *one, const char *many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::string NativeReadLosses::summary() const
{
    std::string text;
    if (objects)
        text += "- " + counted(objects, "object", "objects") + "\n";
    if (missing_objects)
        text += "- " + counted(missing_objects, "object", "objects") +
                " announced by a kids line, not found\n";
    if (cut_objects)
        text += "- the end of " + counted(cut_objects, "object", "objects") +
                ", cut short by the end of the file\n";
    if (surfaces)
        text += "- " + counted(surfaces, "surface", "surfaces") + "\n";
    if (corners)
        text += "- " + counted(corners, "corner of a surface", "corners of surfaces") + "\n";
    if (lines)
        text += "- " + counted(lines, "line that could not be understood",
                               "lines that could not be understood") + "\n";
    if (words)
        text += "- " + counted(words, "word", "words") + " that could not be read (0 or the "
                "default taken in place)\n";
    if (missing_numbers)
        text += "- " + counted(missing_numbers, "number", "numbers") +
                " missing from their lines\n";
    if (missing_vertices)
        text += "- " + counted(missing_vertices, "vertex", "vertices") +
                " announced by a count, not found\n";
    if (unread_lines)
        text += "- " + counted(unread_lines, "line", "lines") +
                " after the end of the top object, not read\n";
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

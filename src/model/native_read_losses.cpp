// native_read_losses.cpp: the dialog that says what a native file's read left out.
#include "model/native_read_losses.h"

#include "model/load_notes.h"
#include "model/notify.h"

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
    if (surfaces)
        text += "- " + counted(surfaces, "surface", "surfaces") + "\n";
    if (corners)
        text += "- " + counted(corners, "corner of a surface", "corners of surfaces") + "\n";
    if (lines)
        text += "- " + counted(lines, "line that could not be understood",
                               "lines that could not be understood") + "\n";
    if (unread_lines)
        text += "- " + counted(unread_lines, "line", "lines") +
                " after the end of the top object, not read\n";
    return text;
}

void native_read_report_losses(const char *path, const NativeReadLosses &losses)
{
    if (!losses.any())
        return;
    load_note_read_in_part();
    message_dialog("Load Vorl file:\n\nThe file '%s' was read only in part; from line %d on, "
                   "left out:\n%s\nSaving over the file would lose what was left out.",
                   path ? path : "", losses.first_line, losses.summary().c_str());
}

// The notes of the file being read, for the box the load ends with.
#include "model/load_notes.h"
#include "model/formatted_text.h"
#include "model/plugin_api.h"

#include <cstdio>
#include <vector>

namespace
{

std::vector<std::string> kept_notes;
long notes_left_out = 0;

} // namespace

void load_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    fputs(text.text(), stdout);
    std::string note = text.text();
    while (!note.empty() && (note.back() == '\n' || note.back() == '\r' || note.back() == ' '))
        note.pop_back();
    if (note.empty())
        return;
    if (kept_notes.size() < (size_t)kMaxLoadNotes)
        kept_notes.push_back(note);
    else
        notes_left_out++;
}

void vorl_load_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    FormattedText text(format, args);
    va_end(args);
    load_note("%s", text.text());
}

std::string load_notes_take()
{
    std::string joined;
    for (const std::string &note : kept_notes)
        joined += (joined.empty() ? "" : "\n") + note;
    if (notes_left_out)
        joined += "\n(and " + std::to_string(notes_left_out) + " more)";
    kept_notes.clear();
    notes_left_out = 0;
    return joined;
}

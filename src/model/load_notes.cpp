// The notes of the file being read, for the box the load ends with.
#include "model/load_notes.h"
#include "model/formatted_text.h"
#include "model/plugin_api.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace
{

struct NoteKind {
    bool loss;
    std::string first;
    long long more;
};

std::vector<NoteKind> kinds;
std::unordered_map<std::string, size_t> kind_index;

std::string trimmed(const char *text)
{
    std::string note = text;
    while (!note.empty() && (note.back() == '\n' || note.back() == '\r' || note.back() == ' '))
        note.pop_back();
    return note;
}

void keep(bool loss, const std::string &kind, const std::string &text, long long more)
{
    auto found = kind_index.find(kind);
    if (found != kind_index.end()) {
        kinds[found->second].more += 1 + more;
        return;
    }
    kind_index.emplace(kind, kinds.size());
    kinds.push_back({loss, text, more});
}

} // namespace

void load_note_v(bool loss, const char *kind, const char *format, va_list args)
{
    FormattedText text(format, args);
    fputs(text.text(), stdout);
    const std::string note = trimmed(text.text());
    if (!note.empty())
        keep(loss, kind ? kind : format, note, 0);
}

void load_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    load_note_v(true, nullptr, format, args);
    va_end(args);
}

void load_default_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    load_note_v(false, nullptr, format, args);
    va_end(args);
}

void load_note_counted(bool loss, const std::string &kind, const std::string &text,
                       long long more)
{
    const std::string note = trimmed(text.c_str());
    if (note.empty())
        return;
    if (more)
        printf("%s (and %lld more like it)\n", note.c_str(), more);
    else
        printf("%s\n", note.c_str());
    keep(loss, kind, note, more);
}

void vorl_load_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    load_note_v(true, nullptr, format, args);
    va_end(args);
}

bool load_notes_have_loss()
{
    for (const NoteKind &kind : kinds)
        if (kind.loss)
            return true;
    return false;
}

std::string load_notes_take()
{
    std::string joined;
    int named = 0;
    long long other_notes = 0, other_kinds = 0;
    for (bool losses : {true, false})
        for (const NoteKind &kind : kinds) {
            if (kind.loss != losses)
                continue;
            if (named == kMaxLoadNoteKinds) {
                other_kinds++;
                other_notes += 1 + kind.more;
                continue;
            }
            named++;
            joined += (joined.empty() ? "" : "\n") + kind.first;
            if (kind.more)
                joined += " (and " + std::to_string(kind.more) + " more like it)";
        }
    if (other_kinds)
        joined += "\n(and " + std::to_string(other_notes) + " more notes of " +
                  std::to_string(other_kinds) + " other kinds)";
    kinds.clear();
    kind_index.clear();
    return joined;
}

// The notes of the file being read, for the box the load ends with.
#include "model/load_notes.h"
#include "model/formatted_text.h"
#include "model/plugin_api.h"

#include <cstdio>
#include <unordered_map>
#include <vector>

namespace
{

// A kind as kept: the weight its first note gave, that note's trimmed text, and the count of
// further notes of the kind, including counts passed in by readers.
struct NoteKind {
    LoadNoteWeight weight;
    std::string first;
    long long more;
};

std::vector<NoteKind> kinds;
// Maps a kind to its slot in kinds, so a repeated kind is found without scanning.
std::unordered_map<std::string, size_t> kind_index;

std::string trimmed(const char *text)
{
    std::string note = text;
    // Only trailing line ends and spaces are stripped. A note made only of these becomes empty and
    // is not kept.
    while (!note.empty() && (note.back() == '\n' || note.back() == '\r' || note.back() == ' '))
        note.pop_back();
    return note;
}

LoadNoteWeight weight_of(bool loss)
{
    return loss ? LoadNoteWeight::loss : LoadNoteWeight::value;
}

void keep(LoadNoteWeight weight, const std::string &kind, const std::string &text,
          long long more)
{
    auto found = kind_index.find(kind);
    if (found != kind_index.end()) {
        // A repeat counts itself plus those it stands for: a kind seen once, then again with more
        // = 4, ends with more = 5. The repeat's weight and text are dropped.
        kinds[found->second].more += 1 + more;
        return;
    }
    kind_index.emplace(kind, kinds.size());
    kinds.push_back({weight, text, more});
}

void note_v(LoadNoteWeight weight, const char *kind, const char *format, va_list args)
{
    FormattedText text(format, args);
    // The untrimmed text goes to standard output first, so even a blank note is printed.
    fputs(text.text(), stdout);
    const std::string note = trimmed(text.text());
    if (!note.empty())
        keep(weight, kind ? kind : format, note, 0);
}

} // namespace

void load_note_v(bool loss, const char *kind, const char *format, va_list args)
{
    note_v(weight_of(loss), kind, format, args);
}

void load_geometry_note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    note_v(LoadNoteWeight::geometry, nullptr, format, args);
    va_end(args);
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
    load_note_counted(weight_of(loss), kind, text, more);
}

void load_note_counted(LoadNoteWeight weight, const std::string &kind, const std::string &text,
                       long long more)
{
    const std::string note = trimmed(text.c_str());
    if (note.empty())
        return;
    if (more)
        printf("%s (and %lld more like it)\n", note.c_str(), more);
    else
        printf("%s\n", note.c_str());
    keep(weight, kind, note, more);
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
        if (kind.weight != LoadNoteWeight::value)
            return true;
    return false;
}

std::string load_notes_take()
{
    std::string joined;
    int named = 0;
    long long other_notes = 0, other_kinds = 0;
    for (LoadNoteWeight weight :
         {LoadNoteWeight::geometry, LoadNoteWeight::loss, LoadNoteWeight::value})
        for (const NoteKind &kind : kinds) {
            if (kind.weight != weight)
                continue;
            // named counts listed kinds across all weights. Past kMaxLoadNoteKinds, loss and value
            // kinds are only counted, while geometry, listed first, is never cut.
            if (named >= kMaxLoadNoteKinds && weight != LoadNoteWeight::geometry) {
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
    // Both containers are cleared together, so the next file starts with no notes and
    // load_notes_have_loss returns false.
    kinds.clear();
    kind_index.clear();
    return joined;
}

// native_loss_notes.h: the notes a native read gives of what it left out, as the tests expect them.
#pragma once

#include <string>
#include <vector>

// The notes, one a line, of a read that left out what lost says ("- 3
// lines that could not be understood", a kind a line), each first met at
// line: "Left out: <kind>, the first at line <line>", the words taken in place
// of unreadable ones after the losses, then the warning.
inline std::vector<std::string> loss_notes(int line, const std::vector<std::string> &lost)
{
    std::vector<std::string> losses, defaults;
    for (const std::string &kind : lost) {
        const std::string what = kind.substr(kind.rfind("- ", 0) == 0 ? 2 : 0);
        const bool word =
            what.find(" that could not be read (0 or the default") != std::string::npos;
        const std::string where = what.rfind("1 ", 0) == 0 || what.rfind("the end of 1 ", 0) == 0
                                      ? ", at line "
                                      : ", the first at line ";
        (word ? defaults : losses)
            .push_back("Left out: " + what + where + std::to_string(line));
    }
    losses.insert(losses.end(), defaults.begin(), defaults.end());
    losses.push_back("Saving over the file would lose what was left out.");
    return losses;
}

// The same notes as the load's box joins them.
inline std::string loss_notes_text(int line, const std::vector<std::string> &lost)
{
    std::string text;
    for (const std::string &note : loss_notes(line, lost))
        text += (text.empty() ? "" : "\n") + note;
    return text;
}

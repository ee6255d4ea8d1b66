// mutate_lines.h: damaged copies of a line-based model file: each line cut
// to half its length, written twice, with each of its words garbled, and in
// upper and in lower case.
#pragma once

#include <cctype>
#include <string>
#include <vector>

struct LineMutant {
    std::string what; // "line 3 cut", "line 3 word 2 garbled", ...
    std::string text;
};

inline std::vector<LineMutant> line_mutants(const std::string &text)
{
    std::vector<std::string> lines;
    // Each line keeps its \n, and a last line without one stays as it is, so the lines joined give
    // the text back byte for byte.
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        lines.push_back(text.substr(at, end - at));
        at = end;
    }
    // Returns the whole text with only line n replaced.
    auto joined = [&lines](size_t n, const std::string &line) {
        std::string out;
        for (size_t i = 0; i < lines.size(); i++)
            out += i == n ? line : lines[i];
        return out;
    };
    std::vector<LineMutant> mutants;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string at = "line " + std::to_string(n + 1);
        const std::string &line = lines[n];
        // body is the line's length without its trailing CR and LF. For a line that is only a line
        // end, npos + 1 wraps to 0.
        const size_t body = line.find_last_not_of("\r\n") + 1;
        mutants.push_back({at + " cut", joined(n, line.substr(0, body / 2) + "\n")});
        mutants.push_back({at + " twice", joined(n, line + line)});
        int word = 0;
        // Words are runs of non-space characters inside body, and each mutant garbles one word: "v
        // 1 2" gives "q# 1 2", then "v q# 2", then "v 1 q#".
        for (size_t i = 0; i < body;) {
            if (isspace((unsigned char)line[i])) {
                i++;
                continue;
            }
            size_t end = i;
            while (end < body && !isspace((unsigned char)line[end]))
                end++;
            std::string garbled = line;
            garbled.replace(i, end - i, "q#");
            mutants.push_back({at + " word " + std::to_string(++word) + " garbled",
                               joined(n, garbled)});
            i = end;
        }
        std::string upper = line, lower = line;
        for (char &c : upper)
            c = (char)toupper((unsigned char)c);
        for (char &c : lower)
            c = (char)tolower((unsigned char)c);
        // A case copy that equals the line, as for digits only, is not added.
        if (upper != line)
            mutants.push_back({at + " in upper case", joined(n, upper)});
        if (lower != line)
            mutants.push_back({at + " in lower case", joined(n, lower)});
    }
    return mutants;
}

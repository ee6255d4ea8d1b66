// file_mutations.cpp: damaged copies of a text model file, and a digest that tells two reads apart.
#include "support/file_mutations.h"

#include "model/hierarchy.h"
#include "model/list.h"
#include "model/object.h"
#include "model/surface.h"
#include "support/scene_digest.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

// The text is split at each '\n', and a final newline adds no empty last line; for example,
// "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> split_lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string joined(const std::vector<std::string> &lines)
{
    // Every line gets a newline, so joining the lines of text that ends in '\n' gives that text
    // back.
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The start and length of each word of the line outside double quotes.
std::vector<std::pair<size_t, size_t>> plain_words(const std::string &line)
{
    std::vector<std::pair<size_t, size_t>> words;
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            i++;
            continue;
        }
        size_t start = i;
        // A quoted word is skipped, not recorded; a backslash steps over the next character, so \"
        // does not end the word; for example, name "a b" 3 gives spans for name and 3 only.
        if (line[i] == '"') {
            for (i++; i < line.size() && line[i] != '"'; i++)
                if (line[i] == '\\')
                    i++;
            i++;
            continue;
        }
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            i++;
        words.push_back({start, i - start});
    }
    return words;
}

} // namespace

std::vector<FileMutation> file_mutations(const std::string &text, bool deletions)
{
    // For each line n, the file is made into copies that end after that line, drop it (only when
    // deletions is set), repeat it, flip the case of its unquoted words, and replace each unquoted
    // word with q# in turn.
    const std::vector<std::string> lines = split_lines(text);
    std::vector<FileMutation> mutations;
    for (size_t n = 0; n < lines.size(); n++) {
        const std::string at = "line " + std::to_string(n + 1);
        std::vector<std::string> cut(lines.begin(), lines.begin() + n + 1);
        // A cut after the last line would equal the whole file, so none is made.
        if (n + 1 < lines.size())
            mutations.push_back({at + " cut", joined(cut)});
        std::vector<std::string> without = lines;
        without.erase(without.begin() + n);
        if (deletions)
            mutations.push_back({at + " deleted", joined(without)});
        std::vector<std::string> twice = lines;
        twice.insert(twice.begin() + n, lines[n]);
        mutations.push_back({at + " twice", joined(twice)});
        // Text in double quotes is the file's data, of any case.
        std::vector<std::string> other_case = lines;
        for (const auto &span : plain_words(lines[n]))
            for (size_t i = span.first; i < span.first + span.second; i++) {
                char &c = other_case[n][i];
                c = isupper((unsigned char)c) ? (char)tolower((unsigned char)c)
                                              : (char)toupper((unsigned char)c);
            }
        // The flipped copy is added only if something changed; a line of digits and punctuation
        // gives none.
        if (other_case[n] != lines[n])
            mutations.push_back({at + " in another case", joined(other_case)});
        int word = 0;
        for (const auto &span : plain_words(lines[n])) {
            std::vector<std::string> garbled = lines;
            garbled[n].replace(span.first, span.second, "q#");
            mutations.push_back(
                {at + " word " + std::to_string(++word) + " garbled", joined(garbled)});
        }
    }
    return mutations;
}

std::string replaced(std::string text, const std::string &from, int occurrence,
                     const std::string &to)
{
    size_t at = std::string::npos;
    for (int i = 0; i < occurrence; i++)
        at = text.find(from, at == std::string::npos ? 0 : at + 1);
    // With fewer matches than asked, or an occurrence below 1, the failure is recorded and the
    // text comes back unchanged.
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string model_digest(VorlObject *object, int depth)
{
    // object_digest is extended, for every object in preorder, with its rotation, crease,
    // subdivision, texture repeat and offset, data and url, then per surface the material, flags
    // and each corner's u,v.
    std::string text = object_digest(object, depth);
    // snprintf cuts any formatted piece longer than 511 characters, for example a long data or url
    // string.
    char line[512];
    for (VorlObject *each : object_tree_preorder(object)) {
        snprintf(line, sizeof line, "%s rot", each->name ? each->name : "");
        text += line;
        for (float element : each->rot)
            text += " " + std::to_string(element);
        snprintf(line, sizeof line, " crease %g subdiv %d rep %g %g off %g %g data %s url %s\n",
                 each->crease, each->subdivision_level, each->texture_repeat_x,
                 each->texture_repeat_y, each->texture_offset_x, each->texture_offset_y,
                 each->data ? each->data : "-", each->url ? each->url : "-");
        text += line;
        for (listitem *link = each->surfacelist; link; link = link->next) {
            Surface *surface = (Surface *)link->data;
            snprintf(line, sizeof line, "  material %d flags %d uv", surface->material,
                     vorl_surface_get_flags(surface));
            text += line;
            for (listitem *c = surface->corners; c; c = c->next) {
                snprintf(line, sizeof line, " %g,%g", ((svertex_t *)c->data)->u,
                         ((svertex_t *)c->data)->v);
                text += line;
            }
            text += "\n";
        }
    }
    return text;
}

// mutate_text.h: damaged copies of an XML document, and the check that a
// reader refuses each damaged copy of a file (these, or file_mutations'),
// tells what it lost, or reads what the whole file gives.
#pragma once

#include "model/material.h"
#include "model/object_class.h"
#include "support/file_mutations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// The copies of an XML document with each element (from its start tag to
// its end) cut out, doubled, renamed and its name given in capitals, each
// attribute's value garbled, and each element's own text garbled. Elements
// named in optional are not cut nor doubled, nor are names garbled: the
// document would be another valid one. The document is one written by
// hand for a test: no comments, no CDATA, no ">" inside attribute values.
inline std::vector<FileMutation> xml_mutations(const std::string &text,
                                               const std::vector<std::string> &optional = {})
{
    struct Element {
        std::string name;
        size_t start, name_end, tag_end, end_start, end; // end_start == end: empty tag
    };
    std::vector<Element> elements, open;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (text.compare(at, 2, "<?") == 0)
            continue;
        const size_t close = text.find('>', at);
        if (close == std::string::npos)
            break;
        if (text[at + 1] == '/') {
            if (open.empty())
                continue;
            Element element = open.back();
            open.pop_back();
            element.end_start = at;
            element.end = close + 1;
            elements.push_back(element);
            continue;
        }
        size_t name_end = at + 1;
        while (name_end < close && !isspace((unsigned char)text[name_end]) &&
               text[name_end] != '/')
            name_end++;
        Element element{text.substr(at + 1, name_end - at - 1), at, name_end, close + 1, 0, 0};
        if (text[close - 1] == '/') {
            element.end_start = element.end = close + 1;
            elements.push_back(element);
        } else {
            open.push_back(element);
        }
    }
    std::vector<FileMutation> mutations;
    auto renamed = [&](const Element &e, const std::string &name) {
        std::string changed = text;
        if (e.end_start != e.end)
            changed.replace(e.end_start + 2, e.name.size(), name);
        return changed.replace(e.start + 1, e.name.size(), name);
    };
    for (const Element &e : elements) {
        const std::string at = "<" + e.name + "> at " + std::to_string(e.start);
        const std::string whole = text.substr(e.start, e.end - e.start);
        if (std::find(optional.begin(), optional.end(), e.name) == optional.end()) {
            mutations.push_back({at + " cut", std::string(text).erase(e.start, whole.size())});
            mutations.push_back({at + " twice", std::string(text).insert(e.start, whole)});
        }
        mutations.push_back({at + " renamed", renamed(e, e.name + "q")});
        std::string capitals = e.name;
        for (char &c : capitals)
            c = (char)toupper((unsigned char)c);
        if (capitals != e.name)
            mutations.push_back({at + " in capitals", renamed(e, capitals)});
        // Each attribute's value.
        for (size_t q = text.find('"', e.name_end); q != std::string::npos && q < e.tag_end;) {
            const size_t q_end = text.find('"', q + 1);
            if (q_end == std::string::npos || q_end > e.tag_end)
                break;
            if (text.compare(q - 6, 6, " name=") != 0)
                mutations.push_back({at + " attribute at " + std::to_string(q) + " garbled",
                                     std::string(text).replace(q + 1, q_end - q - 1, "q#")});
            q = text.find('"', q_end + 1);
        }
        // Its own text, when it holds no elements: a number list or a name.
        if (e.end_start != e.end && text.find('<', e.tag_end) == e.end_start) {
            const std::string own = text.substr(e.tag_end, e.end_start - e.tag_end);
            if (own.find_first_not_of(" \t\r\n") != std::string::npos) {
                std::string garbled = own;
                const size_t middle = garbled.find_first_not_of(" \t\r\n", garbled.size() / 2);
                garbled.insert(middle == std::string::npos ? 0 : middle, "q#");
                mutations.push_back({at + " text garbled",
                                     std::string(text).replace(e.tag_end, own.size(), garbled)});
            }
        }
    }
    return mutations;
}

// What a read built, for telling two reads apart: model_digest with each
// surface's material given as its diffuse colour (a read may add a colour
// to the palette twice). "" when nothing was read: no model, or a world
// without objects, which the load refuses saying it holds none.
inline std::string mutation_digest(VorlObject *top)
{
    if (!top || (top->type == OBJECT_WORLD && !top->childrenlist))
        return "";
    const std::string digest = model_digest(top);
    std::string out;
    size_t at = 0;
    for (size_t found; (found = digest.find("material ", at)) != std::string::npos;) {
        const size_t number = found + 9;
        size_t end = number;
        while (end < digest.size() && isdigit((unsigned char)digest[end]))
            end++;
        out += digest.substr(at, number - at);
        const VorlMaterial *material =
            vorl_palette_get_material(atoi(digest.substr(number, end - number).c_str()));
        out += material ? std::to_string(material->diffuse[0]) + "," +
                              std::to_string(material->diffuse[1]) + "," +
                              std::to_string(material->diffuse[2])
                        : "none";
        at = end;
    }
    return out + digest.substr(at);
}

// Reads every mutation with read, which gives the digest of what it built
// ("" when it refused the file) and the notes of its box: each is refused
// with a reason, read with a note, or read to the whole file's digest.
inline void expect_refused_told_or_whole(
    const std::string &whole, const std::vector<FileMutation> &mutations,
    const std::function<std::string(const std::string &text, std::string *notes)> &read)
{
    std::string notes;
    const std::string expected = read(whole, &notes);
    ASSERT_NE(expected, "");
    ASSERT_EQ(notes, "");
    for (const FileMutation &m : mutations) {
        SCOPED_TRACE(m.what);
        const std::string digest = read(m.text, &notes);
        if (digest.empty()) {
            EXPECT_NE(notes, "") << "refused without a reason";
        } else if (notes.empty() && digest != expected) {
            // The first line that differs says enough.
            size_t at = 0;
            while (at < digest.size() && at < expected.size() && digest[at] == expected[at])
                at++;
            const size_t line = expected.rfind('\n', at) + 1;
            ADD_FAILURE() << "changed in silence at\n  "
                          << expected.substr(line, expected.find('\n', at) - line) << "\nnow\n  "
                          << digest.substr(line, digest.find('\n', at) - line);
        }
    }
}

// text_mutants.cpp: a text reader's damaged copies, each judged refused, told or read whole.
#include "text_mutants.h"

#include "model/hierarchy.h"

#include <strings.h>

#include <cstdio>
#include <sstream>

namespace
{

// Counts the surfaces of the model and of every object under it, in the order object_tree_preorder
// visits them.
int surface_count(VorlObject *model)
{
    int count = 0;
    for (VorlObject *object : object_tree_preorder(model))
        count += object->numsurface;
    return count;
}

// Counts vertices the same way surface_count counts surfaces.
int vertex_count(VorlObject *model)
{
    int count = 0;
    for (VorlObject *object : object_tree_preorder(model))
        count += object->numvert;
    return count;
}

// Counts lines holding something besides spaces, tabs and carriage returns whose first such
// character is not '#'. This is the number of surfaces a file of one record per line should give.
int record_lines(const std::string &text)
{
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t\r");
        if (start != std::string::npos && line[start] != '#')
            count++;
    }
    return count;
}

// Tells whether the description ends in " cut" or " twice": the mutations that cut the text after
// a line or give a line twice.
bool cut_or_twice(const FileMutation &m)
{
    const std::string &what = m.what;
    return what.size() > 4 && (what.compare(what.size() - 4, 4, " cut") == 0 ||
                               what.compare(what.size() - 6, 6, " twice") == 0);
}

// Whether the mutation gave a line twice whose first word is one of words.
bool line_twice(const FileMutation &m, const std::string &text,
                const std::vector<std::string> &words)
{
    int line = 0;
    if (sscanf(m.what.c_str(), "line %d twice", &line) != 1 ||
        m.what.find(" twice") + 6 != m.what.size())
        return false;
    std::istringstream lines(text);
    std::string each;
    for (int n = 0; n < line && std::getline(lines, each);)
        n++;
    const size_t start = each.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    // The first word ends at a space, tab or carriage return. It is matched with strcasecmp
    // because a mutation may put a line in another case.
    const std::string first = each.substr(start, each.find_first_of(" \t\r", start) - start);
    for (const std::string &word : words)
        if (strcasecmp(first.c_str(), word.c_str()) == 0)
            return true;
    return false;
}

} // namespace

void expect_mutants_refused_told_or_whole(const std::string &text,
                                          const std::function<TextRead(const std::string &)> &read,
                                          bool records_per_line,
                                          const std::vector<std::string> &face_words,
                                          const std::vector<std::string> &vertex_words)
{
    // The valid text sets the reference: it must give a model with no notes, and its digest is
    // what every silently accepted mutant must match.
    const TextRead valid = read(text);
    ASSERT_NE(valid.model, nullptr);
    ASSERT_EQ(valid.notes, "");
    const std::string expected = model_digest(valid.model);
    if (records_per_line)
        ASSERT_EQ(surface_count(valid.model), record_lines(text));
    for (const FileMutation &m : file_mutations(text, false)) {
        SCOPED_TRACE(m.what);
        const TextRead mutant = read(m.text);
        // Refusing (no model) or telling (notes) is enough; only a mutant read without a word is
        // checked further.
        if (!mutant.model || !mutant.notes.empty())
            continue;
        // The checks are tried in order, so in a per-line format a line given twice is judged by
        // counting records, not by face or vertex words. A face line twice must add one surface; a
        // vertex line twice must add one vertex and no surface; anything else must read whole.
        if (records_per_line && cut_or_twice(m))
            EXPECT_EQ(surface_count(mutant.model), record_lines(m.text)) << m.text;
        else if (line_twice(m, text, face_words))
            EXPECT_EQ(surface_count(mutant.model), surface_count(valid.model) + 1) << m.text;
        else if (line_twice(m, text, vertex_words)) {
            EXPECT_EQ(vertex_count(mutant.model), vertex_count(valid.model) + 1) << m.text;
            EXPECT_EQ(surface_count(mutant.model), surface_count(valid.model)) << m.text;
        } else
            EXPECT_EQ(model_digest(mutant.model), expected) << m.text;
    }
}

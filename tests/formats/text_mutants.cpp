// text_mutants.cpp: a text reader's damaged copies, each judged refused, told or read whole.
#include "text_mutants.h"

#include "model/hierarchy.h"

#include <sstream>

namespace
{

int surface_count(VorlObject *model)
{
    int count = 0;
    for (VorlObject *object : object_tree_preorder(model))
        count += object->numsurface;
    return count;
}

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

bool cut_or_twice(const FileMutation &m)
{
    const std::string &what = m.what;
    return what.size() > 4 && (what.compare(what.size() - 4, 4, " cut") == 0 ||
                               what.compare(what.size() - 6, 6, " twice") == 0);
}

} // namespace

void expect_mutants_refused_told_or_whole(const std::string &text,
                                          const std::function<TextRead(const std::string &)> &read,
                                          bool records_per_line)
{
    const TextRead valid = read(text);
    ASSERT_NE(valid.model, nullptr);
    ASSERT_EQ(valid.notes, "");
    const std::string expected = model_digest(valid.model);
    if (records_per_line)
        ASSERT_EQ(surface_count(valid.model), record_lines(text));
    for (const FileMutation &m : file_mutations(text, false)) {
        SCOPED_TRACE(m.what);
        const TextRead mutant = read(m.text);
        if (!mutant.model || !mutant.notes.empty())
            continue;
        if (records_per_line && cut_or_twice(m))
            EXPECT_EQ(surface_count(mutant.model), record_lines(m.text)) << m.text;
        else
            EXPECT_EQ(model_digest(mutant.model), expected) << m.text;
    }
}

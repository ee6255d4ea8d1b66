// brick_count.cpp: counting what an import of a brick model would make.
#include "brick_count.h"

#include "brick_import.h"
#include "brickport.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

namespace brickport {

// Each name's identity is cached, including "" for a name brk_open cannot open, so a missing
// sub-file is looked up only once. A file is summarised only the first time its identity is seen,
// and the file is closed here afterwards.
const std::string *MadeCounter::identity_of_name(const std::string &name)
{
    auto known = name_identity_.find(name);
    if (known == name_identity_.end()) {
        std::string identity;
        if (FILE *file = brk_open(name.c_str())) {
            identity = file_identity(identities_, file_list.last());
            if (!summaries_.count(identity))
                summary_of(identity, file);
            fclose(file);
        }
        known = name_identity_.emplace(name, identity).first;
    }
    return known->second.empty() ? nullptr : &known->second;
}

const MadeCounter::FileSummary &MadeCounter::summary_of(const std::string &identity, FILE *file)
{
    // The entry is created even when the text cannot be read, so count_file's summaries_.at()
    // always finds at least an empty summary.
    FileSummary &summary = summaries_[identity];
    // The polygon-omitting option counts each polygon as 0, and the doubling option counts each as
    // 2.
    const uint64_t per_polygon = test_opt(15) ? 0 : test_opt(16) ? 2 : 1;
    const uint64_t per_line = test_opt(5) ? 0 : 1;
    vorl_text_lines *lines = vorl_text_lines_open(file);
    char *line;
    while (lines && (line = vorl_text_lines_next(lines, nullptr))) {
        char *rest;
        switch (line_type(line, &rest)) {
        case 1: {
            int colour;
            matrix_t placement(0);
            std::string name;
            if (read_subfile_line(rest, &colour, &placement, &name)) {
                name = subfile_to_read(name);
                if (!name.empty())
                    summary.placed.push_back(name);
            }
            break;
        }
        case 2:
            summary.own += per_line;
            break;
        case 3:
        case 4:
            summary.own += per_polygon;
            break;
        default:
            break;
        }
    }
    vorl_text_lines_close(lines);
    return summary;
}

MadeCounter::Count MadeCounter::count_file(const std::string &name, int depth)
{
    // the import leaves out what lies this deep: what is above depends on it
    if (depth >= kMaxDepth)
        return {Made(), 0};
    const std::string *identity = identity_of_name(name);
    if (!identity)
        return {Made(), kNone};
    // A file that is already open places itself. Its level is reported so that no file between it
    // and here is cached.
    for (size_t level = 0; level < open_.size(); level++)
        if (*open_[level] == *identity)
            return {Made(), level};
    auto counted = counted_.find(*identity);
    if (counted != counted_.end())
        return {counted->second, kNone};

    const FileSummary &summary = summaries_.at(*identity);
    const size_t level = open_.size();
    open_.push_back(identity);
    Count total = {Made(), kNone};
    total.made.surfaces = std::min(summary.own, limit_ + 1);
    for (const std::string &placed : summary.placed) {
        // placements_ counts every placement across the whole count, cached parts included, so the
        // work stops after limit placements even when each part is cheap.
        if (++placements_ > limit_ || over(total.made)) {
            total.made.placements = limit_ + 1;
            break;
        }
        const Count part = count_file(placed, depth + 1);
        total.made.surfaces = add(total.made.surfaces, part.made.surfaces);
        // Each placement costs 1 plus whatever the placed file follows, and add saturates at limit
        // + 1.
        total.made.placements = add(total.made.placements, add(part.made.placements, 1));
        total.relies_on = std::min(total.relies_on, part.relies_on);
    }
    open_.pop_back();
    // a count that left out a loop through this file alone holds wherever
    // the file is placed; one that left out a loop through a file that
    // placed it holds only here
    if (total.relies_on >= level) {
        counted_[*identity] = total.made;
        total.relies_on = kNone;
    }
    return total;
}

Made MadeCounter::count(const std::string &path)
{
    return count_file(path, 0).made;
}

} // namespace brickport

// brick_missing.cpp: the one note of the sub-files an import could not find.
#include "brick_missing.h"

#include "vorl_plugin.h"

#include <ctype.h>

namespace brickport {

namespace {

// A name comes from a line of a file, which may be as long as the file.
constexpr size_t kShownName = 200;

} // namespace

void MissingFiles::add(const std::string &name)
{
    lines_++;
    // Part names are the same whatever their case ("3001.dat" is
    // "3001.DAT"): one part, named as first met.
    std::string key = name;
    for (char &c : key)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    if (known_.insert(key).second)
        names_.push_back(name);
}

void MissingFiles::tell(const char *library)
{
    if (names_.empty())
        return;
    std::string listed;
    for (size_t i = 0; i < names_.size() && i < kShownFiles; i++)
        listed += (i ? ", '" : "'") + names_[i].substr(0, kShownName) + "'";
    if (names_.size() > kShownFiles)
        listed += " and " + std::to_string(names_.size() - kShownFiles) + " more";
    const std::string where =
        library && *library
            ? std::string("They were looked for in the part library '") + library +
                  "' (the preference brickport_base_path) and beside the model."
            : "The part library (the preference brickport_base_path) is not set: they were "
              "looked for beside the model only.";
    const bool one = names_.size() == 1;
    vorl_load_note("%zu %s not found and %s left out (%lld %s): %s.\n%s\n", names_.size(),
                   one ? "part was" : "parts were", one ? "is" : "are", lines_,
                   lines_ == 1 ? "placement" : "placements", listed.c_str(), where.c_str());
    names_.clear();
    known_.clear();
    lines_ = 0;
}

} // namespace brickport

// path_below.cpp: a file's name relative to a directory above it, checked on the file system.
#include "model/path_below.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path normalised(const std::string &name)
{
    // fs::absolute reports failure through error; an empty path comes back, and the caller answers
    // "" for it.
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(name), error);
    if (error)
        return {};
    // The ".." steps are collapsed as text only, and symbolic links are not resolved; the stat
    // check at the end makes up for that.
    return absolute.lexically_normal();
}

bool same_file(const std::string &a, const std::string &b)
{
    struct stat first, second;
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

} // namespace

std::string relative_path_below(const std::string &directory, const std::string &file)
{
    if (directory.empty() || file.empty())
        return "";
    const fs::path base = normalised(directory);
    const fs::path target = normalised(file);
    if (base.empty() || target.empty())
        return "";
    // Component by component: /data/m is no prefix of /data/m2/wood.gif.
    auto b = base.begin();
    auto t = target.begin();
    // A trailing separator, as in "/data/m/", leaves an empty last element after normalisation;
    // stopping there lets it match as "/data/m" does.
    for (; b != base.end() && !b->empty(); ++b, ++t)
        if (t == target.end() || *b != *t)
            return "";
    fs::path rest;
    for (; t != target.end(); ++t)
        rest /= *t;
    // The file is the directory itself, which does not count as lying below it.
    if (rest.empty())
        return "";
    const std::string relative = rest.string();
    // The caller's own directory text is joined with the rest. For example "/data/m" with
    // "tex/wood.gif" is kept only when stat finds the same device and inode as file.
    const std::string joined = (fs::path(directory) / rest).string();
    return same_file(joined, file) ? relative : "";
}

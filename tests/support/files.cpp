// files.cpp: small file and text helpers for the tests: whole files, lines, a private directory.
#include "support/files.h"

#include <dirent.h>
#include <ftw.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

int remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    remove(path);
    return 0; // keep going: remove what can be removed
}

} // namespace

// An unopened file leaves the stream with nothing to copy, so the result is the empty string the
// header promises.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool write_file(const std::string &path, const std::string &text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The stream is closed before the check so that a failure while flushing the last buffered
    // bytes also makes the result false.
    out.close();
    return !out.fail();
}

std::string stream_text(FILE *file)
{
    std::string text;
    // Rewinding first means bytes already written or read through the same stream are included,
    // whatever its position was.
    rewind(file);
    char buffer[4096];
    size_t length;
    while ((length = fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, length);
    return text;
}

std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix)
{
    std::vector<std::string> found;
    for (const std::string &line : lines_of(text))
        if (line.compare(0, prefix.size(), prefix) == 0)
            found.push_back(line);
    return found;
}

std::vector<std::string> directory_entries(const std::string &path)
{
    std::vector<std::string> names;
    if (DIR *dir = opendir(path.c_str())) {
        while (dirent *entry = readdir(dir))
            if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(dir);
    }
    // Sorting gives a fixed order, since readdir returns names in no particular order.
    std::sort(names.begin(), names.end());
    return names;
}

TempDir::TempDir(const std::string &prefix)
{
    std::string pattern = "/tmp/" + prefix + "XXXXXX";
    // mkdtemp fills in the six X's in place, hence the writable buffer; on failure path_ stays
    // empty and the destructor removes nothing.
    if (mkdtemp(&pattern[0]))
        path_ = pattern;
}

TempDir::~TempDir()
{
    // Children before their directory; links removed, not followed.
    if (!path_.empty())
        nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

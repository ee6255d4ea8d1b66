// prefs_refused_file.cpp: a preferences file that could not be read is copied aside before a save replaces it.
#include "shell/prefs.h"

#include "model/file_names.h"
#include "model/plugin_api.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace {

// The copy's names: "<file>.unread", then "<file>.unread-2" and so on, so
// that an earlier copy the user has not looked at yet is never replaced.
const char kCopySuffix[] = ".unread";
const int kMostCopies = 100;

// The file that was refused whole at the last read, and the name its copy
// gets; both empty when there is nothing to keep.
std::string refused_path;
std::string copy_path;

bool exists(const std::string &path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

std::string free_copy_name(const std::string &path)
{
    for (int i = 1; i <= kMostCopies; i++) {
        std::string name = path + kCopySuffix + (i > 1 ? "-" + std::to_string(i) : "");
        if (!exists(name))
            return name;
    }
    return std::string();
}

bool copy_bytes(FILE *from, FILE *to)
{
    char buffer[65536];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, from)) > 0)
        if (fwrite(buffer, 1, count, to) != count)
            return false;
    return !ferror(from);
}

} // namespace

std::string prefs_note_file_read(const std::string &path, bool refused)
{
    if (!refused) {
        if (path == refused_path)
            refused_path.clear();
        return std::string();
    }
    refused_path = path;
    // The copy is made at the save, so a second read at start-up names the
    // same one.
    copy_path = free_copy_name(path);
    if (copy_path.empty())
        return "No copy of it can be made beside it: settings will not be saved over it.\n";
    return "A copy of it is kept as '" + copy_path + "' before settings are saved over it.\n";
}

bool prefs_keep_refused_file(const std::string &path)
{
    if (refused_path != path)
        return true;
    if (!exists(path)) {
        refused_path.clear();
        return true;
    }
    if (copy_path.empty() || exists(copy_path)) // made meanwhile
        copy_path = free_copy_name(path);
    FILE *from = copy_path.empty() ? nullptr : fopen(path.c_str(), "rb");
    bool kept = from && save_file_safely(copy_path, [from](FILE *to) {
                            return copy_bytes(from, to);
                        }) == SaveResult::Saved;
    if (from)
        fclose(from);
    if (!kept) {
        message_dialog("can't keep a copy of the unread preferences file '%s' - settings not "
                       "saved\n",
                       path.c_str());
        return false;
    }
    printf("the unread preferences file %s is kept as %s\n", path.c_str(), copy_path.c_str());
    refused_path.clear();
    copy_path.clear();
    return true;
}

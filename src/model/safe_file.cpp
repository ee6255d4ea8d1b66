// Writing a file so that a failed save never destroys the previous one.
#include "model/model.h"
#include <sys/stat.h>
#include <unistd.h>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace {

// The file a path names, its symbolic links followed (a link to a missing
// file gives that file's path).
std::string follow_links(std::string path)
{
    for (int depth = 0; depth < 40; depth++) {
        struct stat status;
        if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return path;
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || (size_t)length >= sizeof target)
            return path;
        std::string next(target, (size_t)length);
        if (next[0] != '/') {
            size_t slash = path.rfind('/');
            if (slash != std::string::npos)
                next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return path;
}

// A device or pipe cannot be replaced by a rename: it is written in place.
SaveResult write_in_place(const std::string &target, const std::function<bool(FILE *)> &write)
{
    FILE *file = fopen(target.c_str(), "w");
    if (!file)
        return SaveResult::CantOpen;
    bool written = write(file) && fflush(file) == 0 && !ferror(file);
    written = fclose(file) == 0 && written;
    return written ? SaveResult::Saved : SaveResult::CantWrite;
}

mode_t mode_for_new_file()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

SaveResult save_file_safely(const std::string &path, const std::function<bool(FILE *)> &write)
{
    std::string target = follow_links(path);
    struct stat status;
    bool exists = stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return write_in_place(target, write);

    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return SaveResult::CantOpen;
    fchmod(fd, exists ? status.st_mode & 07777 : mode_for_new_file());
    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return SaveResult::CantOpen;
    }
    bool written = write(file) && fflush(file) == 0 && !ferror(file) && fsync(fd) == 0;
    written = fclose(file) == 0 && written;
    if (written && rename(temp.c_str(), target.c_str()) != 0)
        written = false;
    if (!written) {
        unlink(temp.c_str());
        return SaveResult::CantWrite;
    }
    return SaveResult::Saved;
}

// Replacing a file so that a failed write never destroys the old one.
#include "safe_write.h"

#include "brick_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace brickport {

namespace {

// Characters of the target's file name that a temporary file name repeats.
constexpr size_t kTempNameStem = 200;

// The file a path names, following a symbolic link; a link to a file that
// does not exist yet names the link itself, which the new file replaces.
std::string link_target(const std::string &path)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
        return path;
    char *resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return path;
    std::string target(resolved);
    free(resolved);
    return target;
}

mode_t new_file_mode()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

WriteResult write_file_safely(const std::string &path, const std::function<bool(FILE *)> &write)
{
    if (path.empty())
        return WriteResult::CantOpen;
    std::string target = link_target(path);
    struct stat status;
    mode_t mode = new_file_mode();
    if (stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            return WriteResult::CantOpen;
        mode = status.st_mode & 07777;
    }
    // The temporary name is kept within the longest file name a directory
    // takes, whatever the length of the target's.
    split_path_t parts(target);
    std::string temp =
        parts.directory + "." + parts.file_name.substr(0, kTempNameStem) + ".tmpXXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return WriteResult::CantOpen;
    fchmod(fd, mode);
    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        unlink(temp.c_str());
        return WriteResult::CantOpen;
    }
    bool written = write(file) && fflush(file) == 0 && !ferror(file) && fsync(fd) == 0;
    written = fclose(file) == 0 && written;
    if (!written || rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return WriteResult::CantWrite;
    }
    return WriteResult::Written;
}

} // namespace brickport

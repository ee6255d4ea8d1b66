// Writing a file so that a failed save never destroys the previous one.
#include "model/file_names.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

// Tries at a free name before a link of the finished file gives up.
const int kNameAttempts = 100;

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

std::string directory_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Runs write on the descriptor and flushes, syncs (files only) and closes
// it, checking each step. Results: true when everything succeeded.
bool write_and_close(int fd, bool sync, const std::function<bool(FILE *)> &write)
{
    FILE *file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        return false;
    }
    bool written = write(file) && fflush(file) == 0 && !ferror(file) && (!sync || fsync(fd) == 0);
    return fclose(file) == 0 && written;
}

// A character device (a terminal, /dev/null) cannot be replaced by a
// rename: it is written where it is.
SaveResult write_in_place(const std::string &target, const std::function<bool(FILE *)> &write)
{
    // Should the name have become a pipe since it was looked at, the
    // non-blocking open fails at once instead of waiting for a reader.
    int fd = open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return SaveResult::CantOpen;
    struct stat status;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return SaveResult::CantOpen;
    }
    return write_and_close(fd, false, write) ? SaveResult::Saved : SaveResult::CantWrite;
}

mode_t mode_for_new_file()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// target + "." + six letters that differ from try to try.
std::string temporary_name(const std::string &target, int attempt)
{
    static const char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t bits = (uint64_t)now.tv_nsec ^ ((uint64_t)now.tv_sec << 30) ^
                    ((uint64_t)getpid() << 40) ^ ((uint64_t)attempt * 0x9E3779B97F4A7C15u);
    std::string name = target + ".";
    for (int i = 0; i < 6; i++) {
        bits = bits * 6364136223846793005u + 1442695040888963407u;
        name += kLetters[(bits >> 33) % (sizeof kLetters - 1)];
    }
    return name;
}

// Gives the unnamed file open on fd a free name beside target.
// Results: the name, or "" when it could not be linked.
std::string link_unnamed(int fd, const std::string &target)
{
    char proc_path[64];
    snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    for (int attempt = 0; attempt < kNameAttempts; attempt++) {
        std::string name = temporary_name(target, attempt);
        if (linkat(AT_FDCWD, proc_path, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return name;
        // Without /proc the descriptor itself can be linked (this needs
        // CAP_DAC_READ_SEARCH).
        if (errno == ENOENT && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return name;
        if (errno != EEXIST)
            return std::string();
    }
    return std::string();
}

// Writes the new file under a temporary name beside target, to be renamed
// over it once every file of the save is written. The file is unnamed
// (O_TMPFILE) while it is written, so that a process killed meanwhile
// leaves nothing behind; file systems without unnamed files get a named one
// (mkstemp) instead. Results: Saved with *temp set, or the failure (no
// temporary file left).
SaveResult write_temporary(const std::string &target, mode_t mode,
                           const std::function<bool(FILE *)> &write, std::string *temp)
{
    temp->clear();
    int fd = open(directory_of(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
        *temp = target + ".XXXXXX";
        fd = mkstemp(&(*temp)[0]);
        if (fd < 0) {
            temp->clear();
            return SaveResult::CantOpen;
        }
    }
    fchmod(fd, mode);
    // An unnamed file is linked through a descriptor of its own.
    int kept = temp->empty() ? dup(fd) : -1;
    bool written = write_and_close(fd, true, write);
    if (temp->empty()) {
        if (written && kept >= 0)
            *temp = link_unnamed(kept, target);
        if (kept >= 0)
            close(kept);
        if (temp->empty())
            return SaveResult::CantWrite;
    }
    if (written)
        return SaveResult::Saved;
    unlink(temp->c_str());
    temp->clear();
    return SaveResult::CantWrite;
}

// One file of a save: its target (links followed) and, for a file to be
// renamed over it, the written temporary file ("" for a device written in
// place).
struct PendingFile {
    std::string target;
    std::string temp;
};

// Writes the file for path as save_file_safely does, without the rename.
SaveResult write_pending(const std::string &path, const std::function<bool(FILE *)> &write,
                         PendingFile *pending)
{
    if (path.empty())
        return SaveResult::CantOpen;
    pending->target = follow_links(path);
    struct stat status;
    if (stat(pending->target.c_str(), &status) != 0)
        return write_temporary(pending->target, mode_for_new_file(), write, &pending->temp);
    if (S_ISREG(status.st_mode))
        return write_temporary(pending->target, status.st_mode & 07777, write, &pending->temp);
    if (S_ISCHR(status.st_mode))
        return write_in_place(pending->target, write);
    // A pipe would hold the save until a reader came; a directory, socket
    // or block device is no place for a model.
    return SaveResult::CantOpen;
}

void remove_temporaries(const std::vector<PendingFile> &files, size_t from)
{
    for (size_t i = from; i < files.size(); i++)
        if (!files[i].temp.empty())
            unlink(files[i].temp.c_str());
}

} // namespace

SaveResult save_files_safely(const std::vector<std::string> &paths,
                             const std::vector<std::function<bool(FILE *)>> &writers,
                             size_t *failed)
{
    std::vector<PendingFile> files;
    for (size_t i = 0; i < paths.size(); i++) {
        PendingFile file;
        SaveResult result =
            i < writers.size() ? write_pending(paths[i], writers[i], &file) : SaveResult::CantOpen;
        if (result != SaveResult::Saved) {
            remove_temporaries(files, 0);
            if (failed)
                *failed = i;
            return result;
        }
        files.push_back(file);
    }
    for (size_t i = 0; i < files.size(); i++) {
        if (!files[i].temp.empty() && rename(files[i].temp.c_str(), files[i].target.c_str()) != 0) {
            remove_temporaries(files, i);
            if (failed)
                *failed = i;
            return SaveResult::CantWrite;
        }
    }
    return SaveResult::Saved;
}

SaveResult save_file_safely(const std::string &path, const std::function<bool(FILE *)> &write)
{
    return save_files_safely({path}, {write});
}

// read_in_part.cpp: no write over a file that a load read only in part without asking.
#include "shell/read_in_part.h"

#include "model/notify.h"
#include "shell/tcl_bridge.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

int scene_read_in_part = 0;

namespace {

// The file as the load read it: a file changed since (or a new file that
// was given the inode of a deleted one) is another file.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
    struct timespec modified;
    bool operator==(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// A handful at most: one per load read in part during the run.
std::vector<FileIdentity> files_read_in_part;

bool identity_of(const char *path, FileIdentity *identity)
{
    struct stat status;
    if (!path || stat(path, &status) != 0)
        return false;
    *identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    return true;
}

void set_scene_flags(int in_part)
{
    scene_read_in_part = in_part;
    ui_update_linked_var(&scene_read_in_part);
    if (in_part) {
        unsaved_changes = 1;
        ui_update_linked_var(&unsaved_changes);
    }
}

} // namespace

void read_in_part_note_file(const char *path)
{
    FileIdentity identity;
    if (identity_of(path, &identity) &&
        std::find(files_read_in_part.begin(), files_read_in_part.end(), identity) ==
            files_read_in_part.end())
        files_read_in_part.push_back(identity);
}

void read_in_part_forget_file(const char *path)
{
    FileIdentity identity;
    if (!identity_of(path, &identity))
        return;
    files_read_in_part.erase(
        std::remove(files_read_in_part.begin(), files_read_in_part.end(), identity),
        files_read_in_part.end());
}

void read_in_part_mark_scene()
{
    set_scene_flags(1);
}

void read_in_part_clear_scene()
{
    if (scene_read_in_part)
        set_scene_flags(0);
}

int read_in_part_confirm_overwrite(const char *path)
{
    FileIdentity identity;
    if (!identity_of(path, &identity))
        return 1;
    auto found = std::find(files_read_in_part.begin(), files_read_in_part.end(), identity);
    if (found == files_read_in_part.end())
        return 1;
    if (!question_dialog("The file '%s' was read only in part: writing over it loses for good "
                         "what could not be read.\n\nWrite over it?",
                         path)) {
        display_message("file %s not written - it was read only in part", path);
        return 0;
    }
    files_read_in_part.erase(found);
    return 1;
}

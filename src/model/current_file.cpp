// The model file last read or written, the base for relative texture names.
#include "model/alloc.h"
#include "model/file_names.h"
#include <string>

namespace {

std::string current_path;
std::string current_directory;
std::string current_part;

} // namespace

void set_current_file(const char *path)
{
    // A null path is kept as the empty string. Only '/' splits it: "models/cube.x" gives the
    // directory "models" and the part "cube.x", and a path with no slash gives an empty directory
    // and the whole path as the part.
    current_path = path ? path : "";
    size_t slash = current_path.rfind('/');
    if (slash == std::string::npos) {
        current_directory.clear();
        current_part = current_path;
    } else {
        current_directory = current_path.substr(0, slash);
        current_part = current_path.substr(slash + 1);
    }
    debugf("path %s\n", current_directory.c_str());
    debugf("name %s\n", current_part.c_str());
}

// Each getter returns a pointer into a stored string, valid only until the next set_current_file
// changes it.
const char *current_file_path()
{
    return current_path.c_str();
}

const char *current_file_directory()
{
    return current_directory.c_str();
}

const char *current_file_part()
{
    return current_part.c_str();
}

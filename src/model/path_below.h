// path_below.h: whether a file lies below a directory, and its name relative to it.
#pragma once

#include <string>

// The name of file relative to directory when file lies below it, the two
// compared as lexically normalised absolute paths ("a/../b" as "b"; relative
// ones taken from the working directory). Lexical normalisation is wrong
// where a ".." follows a symbolic link, so a name is given only when it
// names, from directory, the very file that file names (same device and
// inode); a file that does not exist gets none.
// Results: the relative name; "" when file is not below directory.
std::string relative_path_below(const std::string &directory, const std::string &file);

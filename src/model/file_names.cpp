// file_names.cpp: file-name and heap-string utilities of the host.
#include "model/file_names.h"

#include "model/alloc.h"
#include "model/plugin_api.h"
#include "model/plugin_boundary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// The last "/" or "\" of name, or NULL.
const char *last_separator(const char *name)
{
    // The whole string is scanned and the last match kept, so "a/b\c" gives the backslash, while
    // an empty name gives NULL.
    const char *found = nullptr;
    for (const char *c = name; *c; c++)
        if (is_separator(*c))
            found = c;
    return found;
}

char *replace_all(char *text, char from, char to)
{
    if (!text)
        return nullptr;
    for (char *c = text; *c; c++)
        if (*c == from)
            *c = to;
    return text;
}

} // namespace

int vorl_filename_has_abs_path(const char *name)
{
    if (!name || !name[0])
        return 0;
    if (name[0] == '/')
        return 1;
    // A drive letter: "c:\" or "c:/".
    return name[1] == ':' && is_separator(name[2]);
}

int vorl_filename_has_relative_path(const char *name)
{
    if (!name)
        return 0;
    // Each strncmp compares two bytes, so "..x" also counts; a bare "." or "" falls through to the
    // separator search and gives 0.
    if (strncmp(name, "..", 2) == 0 || strncmp(name, "./", 2) == 0 ||
        strncmp(name, ".\\", 2) == 0)
        return 1;
    return last_separator(name) != nullptr;
}

char *vorl_filename_concat_path_file(const char *dir, const char *file, char *out)
{
    // out may be file itself: keep it until it has been copied.
    std::string joined;
    // The separator is added only after a non-empty dir, so back() is defined: "dir" and "dir/"
    // with "f" both give "dir/f".
    if (dir && dir[0]) {
        joined = dir;
        if (!is_separator(joined.back()))
            joined += '/';
    }
    joined += file ? file : "";
    // out is written only after the whole result sits in joined, which is why out may be file; the
    // size plus one copies the terminating zero.
    memcpy(out, joined.c_str(), joined.size() + 1);
    return out;
}

char *vorl_filename_get_file(const char *path, char *out)
{
    if (!path)
        path = "";
    const char *separator = last_separator(path);
    const char *file = separator ? separator + 1 : path;
    // memmove, not memcpy, because out may be path itself, with the file part lying later in the
    // same buffer.
    memmove(out, file, strlen(file) + 1);
    return out;
}

char *vorl_filename_get_path(const char *path, char *out)
{
    const char *separator = path ? last_separator(path) : nullptr;
    if (!separator) {
        // A bare name gives the working directory; when getcwd fails, out becomes empty.
        if (!getcwd(out, 256))
            out[0] = '\0';
        return out;
    }
    // For "dir/sub/f" the length is 7, giving "dir/sub"; "/f" gives length 0 and so "".
    size_t length = (size_t)(separator - path);
    memmove(out, path, length);
    out[length] = '\0';
    return out;
}

const char *vorl_basename(const char *path)
{
    if (!path)
        return nullptr;
    // A backslash wins even when a slash follows it.
    if (const char *backslash = strrchr(path, '\\'))
        return backslash + 1;
    if (const char *slash = strrchr(path, '/'))
        return slash + 1;
    return path;
}

const char *string_get_suffix(const char *name)
{
    // "a.b.c" gives ".c", and a name with no dot gives NULL.
    if (!name || strlen(name) == 1)
        return nullptr;
    return strrchr(name, '.');
}

int vorl_file_exists(const char *path)
{
    struct stat info;
    // A NULL path gives 0 without calling stat.
    return path && stat(path, &info) == 0;
}

long long vorl_get_filesize(const char *path)
{
    struct stat info;
    if (!path || stat(path, &info) != 0)
        return 0;
    return (long long)info.st_size;
}

char *vorl_backslash_string(char *text)
{
    return replace_all(text, '/', '\\');
}

char *vorl_unbackslash_string(char *text)
{
    return plugin_boundary<char *>(__builtin_return_address(0), nullptr, [&]() -> char * {
        return replace_all(text, '\\', '/');
    });
}

char *string_append_string(char **text, const char *tail)
{
    std::string joined = *text ? *text : "";
    joined += tail ? tail : "";
    // joined already holds copies of both parts, so the old string is freed only after tail, even
    // one pointing into it, has been read.
    char *copy = string_copy(joined.c_str());
    // On failure the old string stays, so the caller loses nothing.
    if (!copy)
        return nullptr;
    myfree(*text);
    *text = copy;
    return copy;
}

void string_set_value(char **text, const char *value)
{
    myfree(*text);
    *text = string_copy(value);
}

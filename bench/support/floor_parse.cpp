// floor_parse.cpp: the least a reader of the native file can do, the floor it is measured against.
#include "support/floor_parse.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace
{

const char *skip_blanks(const char *p, const char *end)
{
    // Only spaces and tabs are skipped, so a number is never looked for past the newline of its
    // own line.
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    return p;
}

const char *next_line(const char *p, const char *end)
{
    const char *feed = static_cast<const char *>(memchr(p, '\n', end - p));
    // With no newline left, the rest is the last line, and end is returned so the callers' p < end
    // loops stop.
    return feed ? feed + 1 : end;
}

template <typename T> const char *number(const char *p, const char *end, T *value)
{
    p = skip_blanks(p, end);
    // On a parse failure from_chars returns p itself and leaves *value untouched, so the caller's
    // default (0) stays and the next number is looked for at the same place.
    return std::from_chars(p, end, *value).ptr;
}

// The count after a keyword line "word N".
int count_after(const char *p, const char *end, size_t word_length)
{
    int count = 0;
    // The pointer returned is dropped; a missing or malformed count leaves 0.
    number(p + word_length, end, &count);
    return count;
}

} // namespace

// The whole file in one read into memory of its size.
std::string whole_file(const std::string &path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return text;
    // The size comes from seeking to the end; an empty file or a failed seek back leaves text "".
    off_t size = lseek(fd, 0, SEEK_END);
    if (size > 0 && lseek(fd, 0, SEEK_SET) == 0) {
        text.resize((size_t)size);
        size_t done = 0;
        ssize_t length;
        // read may return less than asked, so it repeats from done until the size is filled or
        // read gives 0 or an error; text is then cut to what arrived.
        while (done < text.size() && (length = read(fd, &text[done], text.size() - done)) > 0)
            done += (size_t)length;
        text.resize(done);
    }
    close(fd);
    return text;
}


size_t parse_floor(const std::string &text, FlatMesh *mesh)
{
    const char *p = text.data(), *end = p + text.size();
    while (p < end) {
        if (!strncmp(p, "numvert ", 8)) {
            int count = count_after(p, end, 8);
            // A negative count reserves nothing, and the loop below runs zero times.
            mesh->positions.reserve(mesh->positions.size() + 3 * (size_t)std::max(count, 0));
            p = next_line(p, end);
            // The loop stops at the end of the text: numvert 4 followed by only 2 lines reads 2
            // vertices.
            for (int i = 0; i < count && p < end; i++) {
                float xyz[3] = {0, 0, 0};
                const char *q = p;
                // A missing coordinate stays 0.
                for (float &value : xyz)
                    q = number(q, end, &value);
                mesh->positions.insert(mesh->positions.end(), xyz, xyz + 3);
                p = next_line(q, end);
            }
        } else if (!strncmp(p, "numsurf ", 8)) {
            // Reserved as triangles: the corners are counted surface by
            // surface.
            size_t surfaces = (size_t)std::max(count_after(p, end, 8), 0);
            mesh->sizes.reserve(mesh->sizes.size() + surfaces);
            mesh->corners.reserve(mesh->corners.size() + 3 * surfaces);
            // Two uv values per corner and three corners per triangle make 6 per surface.
            mesh->uv.reserve(mesh->uv.size() + 6 * surfaces);
            p = next_line(p, end);
        } else if (!strncmp(p, "refs ", 5)) {
            int count = count_after(p, end, 5);
            // sizes grows once per refs line, so the result counts refs lines, not the number
            // after numsurf.
            mesh->sizes.push_back(count);
            p = next_line(p, end);
            // Each corner line is "index u v", and corners and uv grow together: one index and two
            // uv per corner.
            for (int i = 0; i < count && p < end; i++) {
                int index = 0;
                float u = 0, v = 0;
                const char *q = number(p, end, &index);
                q = number(q, end, &u);
                q = number(q, end, &v);
                mesh->corners.push_back(index);
                mesh->uv.push_back(u);
                mesh->uv.push_back(v);
                p = next_line(q, end);
            }
        } else {
            p = next_line(p, end);
        }
    }
    return mesh->sizes.size();
}


// floor_parse.h: the least a reader of the native file can do, the floor it is measured against.
#pragma once

#include <string>
#include <vector>

// The whole file in one read into memory of its size ("" when it cannot
// be read).
std::string whole_file(const std::string &path);

// The native file's numbers, and nothing else, in flat arrays.
struct FlatMesh {
    std::vector<float> positions; // three per vertex
    std::vector<int> corners;     // vertex numbers, surface after surface
    std::vector<float> uv;        // two per corner
    std::vector<int> sizes;       // corners per surface
};

// Parses the text of a native file into mesh with std::from_chars, keyword
// lines found by their first word. Results: the surfaces read.
size_t parse_floor(const std::string &text, FlatMesh *mesh);

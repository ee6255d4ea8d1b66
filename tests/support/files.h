// files.h: small file and text helpers for the tests: whole files, lines, a private directory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The whole file as bytes; "" when it cannot be read.
std::string read_file(const std::string &path);
// Replaces the file's contents with text, as bytes. Results: true when all
// of it was written.
bool write_file(const std::string &path, const std::string &text);

// Everything the stream holds, read from its start.
std::string stream_text(FILE *file);

// The lines of text without their line feeds; a last line without one counts.
std::vector<std::string> lines_of(const std::string &text);
// The lines of text that start with prefix, in order.
std::vector<std::string> lines_starting(const std::string &text, const std::string &prefix);

// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> directory_entries(const std::string &path);

// A fresh directory /tmp/<prefix>XXXXXX (mkdtemp) for the files a test
// writes; the destructor removes it with all it holds, never following a
// symbolic link. path() is "" when it could not be made.
class TempDir {
public:
    explicit TempDir(const std::string &prefix);
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

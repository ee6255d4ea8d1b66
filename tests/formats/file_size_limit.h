// file_size_limit.h: a file-size limit for the process while it lives, so
// that a save fails part-way into a regular file, and an exporter run under it.
#pragma once

#include "model/object_class.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous_);
        previous_handler_ = signal(SIGXFSZ, SIG_IGN); // a write past it fails instead
        struct rlimit limit = {bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, previous_handler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    struct rlimit previous_;
    void (*previous_handler_)(int);
};

// Runs the exporter on path with stdout captured into *out, under a
// file-size limit of limit bytes when it is not 0. Results: its result.
inline int export_captured(int (*exporter)(char *, VorlObject *), const std::string &path,
                           rlim_t limit, VorlObject *root, std::string *out)
{
    std::vector<char> words(path.begin(), path.end());
    words.push_back('\0');
    testing::internal::CaptureStdout();
    int result;
    {
        std::unique_ptr<FileSizeLimit> limited(limit ? new FileSizeLimit(limit) : nullptr);
        result = exporter(words.data(), root);
    }
    *out = testing::internal::GetCapturedStdout();
    return result;
}

// The three ways the tests make a save fail: the full device, a missing
// directory, and a 100-byte file-size limit over old_path (an existing file
// whose contents must survive).
struct FailingSave {
    const char *name;
    std::string path;
    rlim_t limit;
    bool created; // the file can be created: what fails is a write
};
inline std::vector<FailingSave> failing_saves(const std::string &dir, const std::string &old_path,
                                              const std::string &suffix)
{
    return {{"full device", "/dev/full", 0, true},
            {"missing directory", dir + "/missing/model" + suffix, 0, false},
            {"file-size limit", old_path, 100, true}};
}

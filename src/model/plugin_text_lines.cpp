// plugin_text_lines.cpp: the host's line reader (FileText) for plug-ins.
#include "model/file_text.h"
#include "model/plugin_api.h"
#include "model/plugin_boundary.h"

#include <new>

// The opaque handle a plug-in holds. A failed allocation is recorded here, so the failure stays
// visible after the call that hit it.
struct vorl_text_lines {
    explicit vorl_text_lines(FILE *file) : text(file) {}
    FileText text;
    // Memory ran out growing the buffer for a long line.
    bool out_of_memory = false;
};

vorl_text_lines *vorl_text_lines_open(FILE *file)
{
    // The caller's return address lets plugin_boundary stop exceptions only when a plug-in made
    // the call.
    return plugin_boundary<vorl_text_lines *>(__builtin_return_address(0), nullptr, [&]() -> vorl_text_lines * {
        if (!file)
            return nullptr;
        // bad_alloc is caught here so that callers inside the host get NULL as well, not only
        // plug-ins.
        try {
            return new vorl_text_lines(file);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    });
}

char *vorl_text_lines_next(vorl_text_lines *lines, size_t *length)
{
    return plugin_boundary<char *>(__builtin_return_address(0), nullptr, [&]() -> char * {
        // Once a line was lost to memory, every later call returns NULL. The reader stops there
        // instead of skipping the line and reading on.
        if (!lines || lines->out_of_memory)
            return nullptr;
        try {
            return lines->text.line(length);
        } catch (const std::bad_alloc &) {
            lines->out_of_memory = true;
            return nullptr;
        }
    });
}

int vorl_text_lines_failed(const vorl_text_lines *lines)
{
    // A NULL handle reports 0, so a failed open is not also reported as a failed read.
    return lines && (lines->out_of_memory || lines->text.failed()) ? 1 : 0;
}

long long vorl_text_lines_consumed(const vorl_text_lines *lines)
{
    return lines ? lines->text.consumed() : 0;
}

void vorl_text_lines_close(vorl_text_lines *lines)
{
    // A NULL handle is allowed, since delete on a null pointer does nothing.
    delete lines;
}

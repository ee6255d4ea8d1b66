// Writing an exported file through a temporary one, and reporting how it went.
#include "formats/formats.h"
#include "shell/shell.h"

#include <cstdio>

namespace {

// The formats are printf texts with at most one "%s", the path; they are
// the exporters' own constants, never file data.
void report(ExportChannel channel, const char *format, const char *path)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    if (channel == ExportChannel::Dialog)
        message_dialog(format, path);
    else
        printf(format, path);
#pragma GCC diagnostic pop
}

} // namespace

const ExportMessages kDialogExportMessages = {"File error: can't open file '%s' writing\n",
                                              "File error: can't write file '%s'\n",
                                              "written file %s\n", ExportChannel::Dialog};

int save_export(const char *path, const ExportMessages &messages,
                const std::function<bool(FILE *)> &write)
{
    CNumericLocale c_numbers;
    switch (save_file_safely(path, write)) {
    case SaveResult::CantOpen:
        report(messages.channel, messages.cant_open, path);
        return 0;
    case SaveResult::CantWrite:
        report(messages.channel, messages.cant_write, path);
        return 0;
    case SaveResult::Saved:
        break;
    }
    if (messages.written)
        report(ExportChannel::Stdout, messages.written, path);
    return 1;
}

// Writing an exported file through a temporary one, and reporting how it went.
#include "formats/formats.h"
#include "model/file_names.h"
#include "model/file_text.h"
#include "model/plugin_api.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The formats are printf texts with at most one "%s", the path; they are
// the exporters' own constants, never file data.
void report(ExportChannel channel, const char *format, const char *path)
{
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    // The Dialog channel goes to message_dialog and every other channel to standard output; a
    // format without "%s" ignores the path.
    if (channel == ExportChannel::Dialog)
        message_dialog(format, path);
    else
        printf(format, path);
#pragma GCC diagnostic pop
}

} // namespace

// This is the exporters' shared text for a file that could not be made.
const char kCantOpenForWriting[] = "can't open file for writing: %s\n";

// These are the cant_open, cant_write and written texts, in that field order, for exporters that
// report in a dialog.
const ExportMessages kDialogExportMessages = {"File error: can't open file '%s' writing\n",
                                              "File error: can't write file '%s'\n",
                                              "written file %s\n", ExportChannel::Dialog};

int save_exports(const std::vector<ExportFile> &files)
{
    // The locale guard lives until the function returns, so every writer's numbers are formatted
    // in the C locale.
    CNumericLocale c_numbers;
    // The paths and writers are kept in the same order as files, so the index save_files_safely
    // reports as failed picks the matching file's messages and path.
    std::vector<std::string> paths;
    std::vector<std::function<bool(FILE *)>> writers;
    for (const ExportFile &file : files) {
        paths.push_back(file.path);
        writers.push_back(file.write);
    }
    size_t failed = 0;
    const SaveResult result = save_files_safely(paths, writers, &failed);
    // Either failure result (CantOpen or anything else, taken as cant_write) reports only the
    // first failing file and returns before any written text is printed.
    if (result != SaveResult::Saved) {
        const ExportMessages &messages = files[failed].messages;
        report(messages.channel,
               result == SaveResult::CantOpen ? messages.cant_open : messages.cant_write,
               files[failed].path.c_str());
        return 0;
    }
    // The written texts go to standard output whatever each file's channel is, and only after
    // every file was saved.
    for (const ExportFile &file : files)
        if (file.messages.written)
            report(ExportChannel::Stdout, file.messages.written, file.path.c_str());
    return 1;
}

int save_export(const char *path, const ExportMessages &messages,
                const std::function<bool(FILE *)> &write)
{
    // A null path becomes an empty string, because a std::string cannot be built from null.
    return save_exports({{path ? path : "", messages, write}});
}

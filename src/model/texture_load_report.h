// texture_load_report.h: the textures a load could not load, told once at the end of the load.
#pragma once

#include <string>

// While one lives, every texture that cannot be loaded is noted with its
// reason ("texture %s not loaded: %s" a line as the status line says it,
// each texture once), so that the reason outlasts the status line that the
// load's later steps overwrite. The load takes the list into its one box
// (take()); a list the outermost one still holds when it ends is shown in a
// dialog of its own.
class TextureLoadReport {
public:
    explicit TextureLoadReport(const char *model_path);
    ~TextureLoadReport();
    // "Textures that '%s' names were not loaded:\n\n" and the list, then
    // forgets it. Results: "" when every texture loaded, or for a report
    // inside another (the outermost one tells them).
    std::string take();
    TextureLoadReport(const TextureLoadReport &) = delete;
    TextureLoadReport &operator=(const TextureLoadReport &) = delete;

private:
    bool outermost_;
    std::string model_path_;
};

// Notes that the texture name could not be loaded, and why (reason may be
// empty: the reader gave none). Nothing when no report is open.
void texture_not_loaded(const char *name, const std::string &reason);
// Whether a report is open: a reader then gives its reason to it in place
// of a box of its own.
bool texture_load_report_open();

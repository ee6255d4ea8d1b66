// texture_load_report.cpp: one dialog per load for the textures that did not load.
#include "model/texture_load_report.h"

#include "model/notify.h"

#include <string>
#include <unordered_set>
#include <vector>

namespace {

// Lines shown before the rest is only counted: a level naming hundreds of
// missing images must still fit on the screen.
const size_t kShownTextures = 20;

int open_reports = 0;
std::vector<std::string> not_loaded;    // one line per texture, in load order
std::unordered_set<std::string> noted; // the names in not_loaded

} // namespace

TextureLoadReport::TextureLoadReport(const char *model_path)
    : outermost_(open_reports == 0), model_path_(model_path ? model_path : "")
{
    open_reports++;
    if (outermost_) {
        not_loaded.clear();
        noted.clear();
    }
}

TextureLoadReport::~TextureLoadReport()
{
    const std::string list = take();
    open_reports--;
    if (!list.empty())
        message_dialog("Load file:\n\n%s", list.c_str());
}

std::string TextureLoadReport::take()
{
    if (!outermost_ || not_loaded.empty())
        return "";
    std::string list;
    for (size_t i = 0; i < not_loaded.size() && i < kShownTextures; i++)
        list += not_loaded[i] + "\n";
    if (not_loaded.size() > kShownTextures)
        list += "... and " + std::to_string(not_loaded.size() - kShownTextures) + " more\n";
    not_loaded.clear();
    noted.clear();
    return "Textures that '" + model_path_ + "' names were not loaded:\n\n" + list;
}

void texture_not_loaded(const char *name, const std::string &reason)
{
    const std::string texture = name ? name : "";
    if (open_reports == 0 || !noted.insert(texture).second)
        return;
    // As the status line says it.
    not_loaded.push_back("texture " + texture + " not loaded" + (reason.empty() ? "" : ": ") +
                         reason);
}

bool texture_load_report_open()
{
    return open_reports > 0;
}

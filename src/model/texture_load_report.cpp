// texture_load_report.cpp: one dialog per load for the textures that did not load.
#include "model/texture_load_report.h"

#include "model/notify.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Lines shown one texture a line: a level naming hundreds of missing
// images must still fit on the screen, so the rest are named by reason,
// all of one reason on a line.
const size_t kShownTextures = 20;

struct NotLoaded {
    std::string name, reason;
};

int open_reports = 0;
std::vector<NotLoaded> not_loaded;      // in load order
std::unordered_set<std::string> noted; // the names in not_loaded

// As the status line says it.
std::string line_of(const NotLoaded &texture)
{
    return "texture " + texture.name + " not loaded" + (texture.reason.empty() ? "" : ": ") +
           texture.reason;
}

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
        list += line_of(not_loaded[i]) + "\n";
    // The rest by reason, in the order each reason first came.
    std::vector<std::pair<std::string, std::vector<std::string>>> rest;
    std::unordered_map<std::string, size_t> reason_at;
    for (size_t i = kShownTextures; i < not_loaded.size(); i++) {
        const NotLoaded &texture = not_loaded[i];
        auto [at, added] = reason_at.emplace(texture.reason, rest.size());
        if (added)
            rest.push_back({texture.reason, {}});
        rest[at->second].second.push_back(texture.name);
    }
    for (const auto &[reason, names] : rest) {
        list += "and " + std::to_string(names.size()) + " more not loaded" +
                (reason.empty() ? "" : " (" + reason + ")") + ": ";
        for (size_t i = 0; i < names.size(); i++)
            list += (i ? ", " : "") + names[i];
        list += "\n";
    }
    not_loaded.clear();
    noted.clear();
    return "Textures that '" + model_path_ + "' names were not loaded:\n\n" + list;
}

void texture_not_loaded(const char *name, const std::string &reason)
{
    const std::string texture = name ? name : "";
    if (open_reports == 0 || !noted.insert(texture).second)
        return;
    not_loaded.push_back({texture, reason});
}

bool texture_load_report_open()
{
    return open_reports > 0;
}

// brickport_plugin.cpp: the brickport plug-in's entry points, its importer
// and exporter rows, its two string preferences and the option string.
#include "brick_export.h"
#include "brickport.h"

#include <string.h>

#include <algorithm>

namespace brickport {

std::string vorl_plugin_path;
char *brickport_base_path = nullptr;
char *brickport_settings = nullptr;

namespace {

bool g_FirstTime = true;
// The host keeps the addresses of the values, so the descriptions and the
// variables they point to live as long as the plug-in.
prefspec g_PrefBrickportBasePath;
prefspec g_PrefBrickportSettings;

const char kRowInfo[] = "plugin, version 1.1, by the Vorl developers";

// The registry asks for the settings first, so that a cancel ends the load
// without a word; the importer then only reads. The registry calls it with
// a writable path, which the import only reads.
int settings_row()
{
    return brk_ask_settings() ? 1 : 0;
}

VorlObject *import_row(char *path)
{
    return brickport_read(path);
}

// Starts a string preference empty, registers it and links it to
// prefs_<name>.
void add_string_pref(prefspec &spec, const char *name, char *&value)
{
    value = vorl_pref_alloc_string("");
    spec.name = name;
    spec.flags = PREF_STRING;
    spec.value = &value;
    spec.default_value = nullptr;
    prefs_append_prefspec(&spec);
    vorl_tcl_link_pref(&spec);
}

} // namespace

bool test_opt(int position)
{
    // a script may have set the linked variable to anything, a short text
    // included: never read past its end
    const char *options = brickport_settings;
    if (!options || position < 0)
        return false;
    size_t length = strnlen(options, static_cast<size_t>(position) + 1);
    return static_cast<size_t>(position) < length && options[position] == '1';
}

void clear_opt(int position)
{
    char *options = brickport_settings;
    if (!options || position < 0)
        return;
    if (static_cast<size_t>(position) < strnlen(options, static_cast<size_t>(position) + 1))
        options[position] = '0';
}

} // namespace brickport

using namespace brickport;

// The entry points the host looks up by name.
VORL_PLUGIN_ENTRY int VorlPluginInit(plugin_init_t *record);
VORL_PLUGIN_ENTRY int VorlPluginExit(void);
VORL_PLUGIN_ENTRY const char *VorlPluginAbout(void);
VORL_PLUGIN_ENTRY const char *VorlPluginInfo(void);

VORL_PLUGIN_ENTRY int VorlPluginInit(plugin_init_t *record)
{
    if (!g_FirstTime)
        return 0;
    g_FirstTime = false;
    vorl_plugin_path = record && record->directory ? record->directory : ".";
    std::replace(vorl_plugin_path.begin(), vorl_plugin_path.end(), '\\', '/');

    vorl_register_file_importer("brickport", ".brk .dat .mpd", "brickport Model File (Lego)",
                                import_row, kRowInfo);
    vorl_importer_set_settings_function(".brk", settings_row);
    vorl_register_file_exporter("brickport", ".brk", "brickport (Lego)", brickport_export,
                                kRowInfo);

    add_string_pref(g_PrefBrickportBasePath, "brickport_base_path", brickport_base_path);
    add_string_pref(g_PrefBrickportSettings, "brickport_settings", brickport_settings);

    // the directory goes in as one word, never as script text
    std::string script = vorl_plugin_path + "/brickport.tcl";
    tcl_call("source", script.c_str(), static_cast<const char *>(nullptr));
    tcl_command("set brk_version 1.1");
    return 0;
}

VORL_PLUGIN_ENTRY int VorlPluginExit(void)
{
    return 0;
}

VORL_PLUGIN_ENTRY const char *VorlPluginAbout(void)
{
    return "brickport - 1.1 - the Vorl developers";
}

VORL_PLUGIN_ENTRY const char *VorlPluginInfo(void)
{
    return "brickport ( Lego ) Import/Export\n\n";
}

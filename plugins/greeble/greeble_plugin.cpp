// greeble_plugin.cpp: the greeble plug-in's entry points, its menu item and
// sub-commands, the reading of the dialog's setting words and the realtime
// preview.
#include "greeble_plugin.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

namespace greeble {

namespace {

bool g_FirstTime = true;
// The result list of the last realtime preview run; its first item is the
// preview's top object.
listitem *g_GbxGreebleCreatedObjectList = nullptr;
// The preview's top object carries this text in its Data field, so that an
// object that merely reuses the address of a deleted preview is never
// taken for it.
std::string g_PreviewMarker;
unsigned g_PreviewSerial = 0;
bool g_GbxGreebleStoreSettings = false;

bool FlagOn(const char *word)
{
    return strcmp(word, "0") != 0;
}

// A number as the host reads the real words of its commands: the whole
// word, finite ("37,5" and "37%" are no percentage, a NaN would spread
// through the geometry).
bool ReadFloat(const char *text, float &value)
{
    return vorl_word_real(text, &value) != 0;
}

// A count of 0 to 65535, the whole word in decimal. Negative or larger
// numbers are refused rather than wrapped (-1 would ask for 65535
// greebles), and so is a word that is only partly a count ("1e2", "2.5").
bool ReadCount(const char *text, uint16_t &value)
{
    int read = 0;
    if (!vorl_word_integer(text, 0, 65535, &read))
        return false;
    value = static_cast<uint16_t>(read);
    return true;
}

std::string Message(const char *format, const char *word)
{
    std::string text = format;
    size_t at = text.find("%s");
    return text.replace(at, 2, word);
}

bool PreviewExists()
{
    if (!g_GbxGreebleCreatedObjectList)
        return false;
    VorlObject *object = static_cast<VorlObject *>(g_GbxGreebleCreatedObjectList->data);
    if (!object_exists(object))
        return false;
    const char *data = vorl_object_get_data(object);
    return data && g_PreviewMarker == data;
}

// Deletes the preview when it still lies in the scene; the preview list is
// emptied in every case. Results: whether an object was deleted.
bool RemovePreview()
{
    bool deleted = false;
    if (PreviewExists()) {
        object_delete(static_cast<VorlObject *>(g_GbxGreebleCreatedObjectList->data));
        deleted = true;
    }
    list_free(&g_GbxGreebleCreatedObjectList);
    g_PreviewMarker.clear();
    return deleted;
}

void KeepPreview(listitem *result)
{
    g_GbxGreebleCreatedObjectList = result;
    char marker[64];
    snprintf(marker, sizeof marker, "// greeble preview %u", ++g_PreviewSerial);
    g_PreviewMarker = marker;
    VorlObject *preview = static_cast<VorlObject *>(result->data);
    vorl_object_set_data(preview, marker);
    // A preview is no part of the scene the user saves: a save while it
    // shows must write the scene without it.
    vorl_object_set_unwritten(preview, 1);
}

} // namespace

VorlObject *PreviewObject()
{
    return PreviewExists() ? static_cast<VorlObject *>(g_GbxGreebleCreatedObjectList->data)
                           : nullptr;
}

std::string ParseSettings(int count, char **words, CGreebler &g, RunOptions &options)
{
    if (count < 20)
        return "Insufficient parameters passed to greeble plugin";

    struct PercentWord {
        int word;
        float *into;
        const char *message;
    };
    float bevelPercent = 0, greeblePercent = 0;
    const PercentWord percents[] = {
        {4, &bevelPercent, "Error parsing random bevel percent (%s)"},
        {5, &g.bevelHeightMin, "Error parsing bevel height minimum percent (%s)"},
        {6, &g.bevelHeightMax, "Error parsing bevel height maximum percent (%s)"},
        {7, &g.bevelIndentMin, "Error parsing bevel minimum indent percent (%s)"},
        {8, &g.bevelIndentMax, "Error parsing bevel maximum indent percent (%s)"},
        {10, &greeblePercent, "Error parsing random greeble percent (%s)"},
        {13, &g.greebleHeightMin, "Error parsing minimum greeble height percent (%s)"},
        {14, &g.greebleHeightMax, "Error parsing maximum greeble height percent (%s)"},
        {15, &g.greebleSizeMin, "Error parsing minimum greeble size percent (%s)"},
        {16, &g.greebleSizeMax, "Error parsing maximum greeble size percent (%s)"},
        {17, &g.rotationStep, "Error parsing greeble rotation increment degrees (%s)"},
    };
    options.realtime = FlagOn(words[1]);
    options.preview = FlagOn(words[2]);
    g.bevelOn = FlagOn(words[3]);
    g.greebleOn = FlagOn(words[9]);

    // words in order 4 to 18: the first that cannot be read ends the run
    size_t next = 0;
    for (int word = 4; word <= 18; word++) {
        if (next < sizeof percents / sizeof *percents && percents[next].word == word) {
            if (!ReadFloat(words[word], *percents[next].into))
                return Message(percents[next].message, words[word]);
            next++;
        } else if (word == 11 && !ReadCount(words[word], g.greebleCountMin)) {
            return Message("Error parsing minimum greebles per surface (%s)", words[word]);
        } else if (word == 12 && !ReadCount(words[word], g.greebleCountMax)) {
            return Message("Error parsing maximum greebles per surface (%s)", words[word]);
        } else if (word == 18) {
            float seed;
            if (!ReadFloat(words[word], seed))
                return Message("Error parsing random seed (%s)", words[word]);
            memcpy(&g.seed, &seed, sizeof g.seed);
        }
    }

    // the option string s|c|b|o|x|divided
    const char *option = words[19];
    float divided = 90;
    options.saveSettings = true;
    g.useCustom = false;
    g.useBuiltIn = true;
    g.separateObjects = false;
    g.fitCustom = false;
    if (strlen(option) >= 9) {
        options.saveSettings = option[0] != '0';
        g.useCustom = option[2] != '0';
        g.useBuiltIn = option[4] != '0';
        g.separateObjects = option[6] != '0';
        g.fitCustom = option[8] != '0';
        const char *number = option + (option[9] == '|' ? 10 : 9);
        if (!ReadFloat(number, divided))
            return Message("Error parsing divided bevel frequency (%s)", number);
    }

    g.randomBevel = bevelPercent < 100.0f;
    g.randomGreeble = greeblePercent < 100.0f;
    g.bevelFrequency = bevelPercent * 0.01f;
    g.greebleFrequency = greeblePercent * 0.01f;
    for (float *percent : {&g.bevelHeightMin, &g.bevelHeightMax, &g.bevelIndentMin,
                           &g.bevelIndentMax, &g.greebleHeightMin, &g.greebleHeightMax,
                           &g.greebleSizeMin, &g.greebleSizeMax})
        *percent *= 0.01f;
    g.dividedBevelFrequency = divided * 0.01f;

    struct Range {
        float *min;
        float max;
        const char *what;
    };
    const Range ranges[] = {{&g.bevelHeightMin, g.bevelHeightMax, "bevel height"},
                            {&g.bevelIndentMin, g.bevelIndentMax, "bevel indent"},
                            {&g.greebleHeightMin, g.greebleHeightMax, "greeble height"},
                            {&g.greebleSizeMin, g.greebleSizeMax, "greeble size"}};
    for (const Range &range : ranges)
        if (*range.min - 0.0000005f > range.max) {
            *range.min = range.max;
            printf("greeble : minimum %s must be less than or equal to maximum %s.\n",
                   range.what, range.what);
        }
    if (g.greebleCountMin > g.greebleCountMax) {
        g.greebleCountMin = g.greebleCountMax;
        printf("greeble : minimum number of greebles per surface must be less than or equal "
               "to maximum number of greebles per surface.\n");
    }
    return "";
}

std::string SettingsText(char **words, const CGreebler &generator)
{
    static const char *const kLines[] = {
        "Beveling on",          "Bevel frequency",
        "Bevel min height",     "Bevel max height",
        "Bevel min indent",     "Bevel max indent",
        "Greebling on",         "Greeble frequency",
        "Min greebles per surface", "Max greebles per surface",
        "Greeble min height",   "Greeble max height",
        "Greeble min size",     "Greeble max size",
        "Greeble rotation increment", "Random seed",
    };
    std::string text = "// Greeble settings (1.0)";
    for (int i = 0; i < 16; i++)
        text += std::string("\n// ") + kLines[i] + ": " + words[3 + i];
    char divided[64];
    snprintf(divided, sizeof divided, "\n// Divided bevel: %g",
             static_cast<double>(generator.dividedBevelFrequency));
    return text + divided;
}

int gbxgreeble_go(int count, char **words)
{
    CGreebler generator;
    RunOptions options;
    std::string error = ParseSettings(count, words, generator, options);
    if (!error.empty()) {
        message_dialog("%s", error.c_str());
        return 0;
    }
    RemovePreview();

    generator.refusalInStatus = options.realtime && options.preview;
    listitem *result = generator.Generate(!options.preview);
    if (result) {
        bool keep = false;
        if (options.realtime && options.preview) {
            KeepPreview(result);
            keep = true;
        } else if (options.realtime) {
            tcl_command("grab release .gbxgreeble");
        }
        if (!options.preview && options.saveSettings)
            vorl_object_set_data(static_cast<VorlObject *>(result->data),
                                 SettingsText(words, generator).c_str());
        if (!keep)
            list_free(&result);
        // Adding the result cleared the selection first, and the status
        // line would still say so beside the new selection.
        if (!options.preview)
            display_message("greeble done");
    }
    find_bounding_box();
    redraw_all();
    display_status();
    return 0;
}

void gbxgreeble_disable_realtime()
{
    tcl_command("grab release .gbxgreeble");
    if (RemovePreview()) {
        redraw_all();
        display_status();
    }
}

int gbxgreeble_sync_realtime(int count, char **words)
{
    if (count < 2)
        return 0;
    if (strcmp(words[1], "0") == 0)
        gbxgreeble_disable_realtime();
    else if (nothing_is_selected())
        tcl_command(".gbxgreeble.frmopt.gbxgreeble_realtime invoke");
    else
        tcl_command("grab .gbxgreeble");
    return 0;
}

int gbxgreeble_set_save_options(int count, char **words)
{
    if (count == 2)
        g_GbxGreebleStoreSettings = FlagOn(words[1]);
    return 0;
}

} // namespace greeble

using namespace greeble;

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
    list_free(&g_GbxGreebleCreatedObjectList);
    // the directory goes in as one word, never as script text
    std::string script = std::string(record && record->directory ? record->directory : ".") +
                         "/greeble.tcl";
    tcl_call("source", script.c_str(), static_cast<const char *>(nullptr));
    vorl_add_tools_menu_item("Greeble...", "gbxgreeble_dialog",
                             "Apply greebles to selected surfaces");
    vorl_add_command_full("gbxgreeble_go", reinterpret_cast<vorl_command_func>(gbxgreeble_go),
                          0, "argv", "<arg1> <arg2>", "Create greebles");
    vorl_add_command_full("gbxgreeble_sync_realtime",
                          reinterpret_cast<vorl_command_func>(gbxgreeble_sync_realtime), 0,
                          "argv", "<arg1>", "Sync realtime greeble interface");
    vorl_add_command_full(
        "gbxgreeble_set_save_options",
        reinterpret_cast<vorl_command_func>(gbxgreeble_set_save_options), 0, "argv", "<arg1>",
        "Sets whether to save generated greeble settings to the object's Data field");
    return 0;
}

VORL_PLUGIN_ENTRY int VorlPluginExit(void)
{
    return 0;
}

VORL_PLUGIN_ENTRY const char *VorlPluginAbout(void)
{
    return "Greeble - 1.1b - the Vorl developers";
}

VORL_PLUGIN_ENTRY const char *VorlPluginInfo(void)
{
    return "Greeble - the Vorl developers - Applies greebles to selected surfaces.";
}

/* greeble_plugin.h: reading the greeble command's setting words, and the
 * command handlers the plug-in registers. */
#ifndef GREEBLE_PLUGIN_H
#define GREEBLE_PLUGIN_H

#include "greebler.h"

#include <string>

namespace greeble {

/* What a run keeps for itself besides the generator's settings. */
struct RunOptions {
    bool realtime = false;     /* word 1 */
    bool preview = false;      /* word 2 is not "0" */
    bool saveSettings = true;  /* s letter of the option string */
};

/*
 * ParseSettings --
 *
 *   Reads the setting words (words[1] to words[19]; words[0] is the
 *   sub-command word) into generator and options, scales the percentages
 *   and puts every minimum and maximum in order, printing a line for each
 *   correction.
 *
 * Results:
 *   An empty text when every word was read; else the message naming the
 *   first word that could not be read (count below 20 included).
 */
std::string ParseSettings(int count, char **words, CGreebler &generator, RunOptions &options);

/* The text recording a run's setting words (the generator's divided-bevel
 * frequency after scaling) for the result's Data field. */
std::string SettingsText(char **words, const CGreebler &generator);

int gbxgreeble_go(int count, char **words);
int gbxgreeble_sync_realtime(int count, char **words);
int gbxgreeble_set_save_options(int count, char **words);
void gbxgreeble_disable_realtime();

/* The top object of the current realtime preview, NULL when idle. */
VorlObject *PreviewObject();

} // namespace greeble

#endif /* GREEBLE_PLUGIN_H */

/* fixture_plugin.c: one plug-in source, built as several fixture plug-ins. */
#include "vorl_plugin.h"

#include <stdio.h>
#include <string.h>

/*
 * Chosen per build (CMakeLists.txt):
 *   FIXTURE_NAME         the name the plug-in prints its lines under
 *   FIXTURE_INIT_RESULT  what VorlPluginInit returns
 *   FIXTURE_ABOUT        the text of VorlPluginAbout (none when not defined)
 *   FIXTURE_INFO         the text of VorlPluginInfo (none when not defined)
 *   FIXTURE_NO_EXIT      defined: no VorlPluginExit
 *   FIXTURE_EXTENDS      defined: init adds a sub-command, a menu item and an
 *                        importer through the host's exported functions, and
 *                        exit tells whether Tcl still works
 */

#ifdef FIXTURE_EXTENDS
/* vorl fixture_echo text */
static int echo(const char *text)
{
    printf("fixture_echo %s\n", text);
    return 1;
}

#ifdef FIXTURE_IMPORTER
/* Reads nothing: a new object named after the file shows the call arrived. */
static VorlObject *import_fixture(char *path)
{
    VorlObject *object = vorl_new_object();
    vorl_object_set_name(object, path);
    return object;
}
#endif
#endif

VORL_PLUGIN_ENTRY int VorlPluginInit(plugin_init_t *record)
{
    printf("%s init %s|%s|%s\n", FIXTURE_NAME, record->filename, record->directory,
           record->path);
#ifdef FIXTURE_EXTENDS
    vorl_add_command_full("fixture_echo", (vorl_command_func)echo, 1, "s", "<text>",
                          "print the text");
    vorl_add_tools_menu_item("Fixture...", "vorl fixture_echo menu", "print 'menu'");
#ifdef FIXTURE_IMPORTER
    vorl_register_file_importer("FIXTURE", ".fxt", "Fixture files", import_fixture,
                                "test importer");
#endif
#endif
    return FIXTURE_INIT_RESULT;
}

#ifndef FIXTURE_NO_EXIT
VORL_PLUGIN_ENTRY int VorlPluginExit(void)
{
#ifdef FIXTURE_EXTENDS
    /* In the program, exit functions run while Tcl still works, its
       channels included. */
    if (strcmp(tcl_command("catch {flush stdout}"), "0") == 0) {
        printf("%s exit (Tcl running)\n", FIXTURE_NAME);
        return 0;
    }
#endif
    printf("%s exit\n", FIXTURE_NAME);
    return 0;
}
#endif

#ifdef FIXTURE_ABOUT
VORL_PLUGIN_ENTRY const char *VorlPluginAbout(void)
{
    return FIXTURE_ABOUT;
}
#endif

#ifdef FIXTURE_INFO
VORL_PLUGIN_ENTRY const char *VorlPluginInfo(void)
{
    return FIXTURE_INFO;
}
#endif

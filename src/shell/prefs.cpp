// prefs.cpp: the preference values and their registry.
#include "shell/shell.h"

VorlPrefs prefs;

// prefs_values.cpp: the values of the built-in preferences, at their defaults.
#include "model/prefs_values.h"

VorlPrefs prefs;

# vorlprefs.tcl: the settings window of the full interface; the minimal set
# has none (each preference is the linked variable prefs_<name>).

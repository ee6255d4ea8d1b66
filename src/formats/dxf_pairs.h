// dxf_pairs.h: the lines of a DXF file, which come in pairs of a group
// code and its value.
#pragma once

// Trims blanks at both ends of a value line in place: writers pad names
// and words, and a file written on Windows ends its lines with "\r".
char *dxf_trimmed(char *value);

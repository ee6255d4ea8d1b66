// dxf_pairs.h: the lines of a DXF file, which come in pairs of a group
// code and its value.
#pragma once

#include <cstdio>

// Trims blanks at both ends of a value line in place: writers pad names
// and words, and a file written on Windows ends its lines with "\r".
char *dxf_trimmed(char *value);

// The kind of value a group code carries: a word, a real number, a colour
// number or another whole number; Unknown for a code DXF does not define.
enum class DxfValueKind { Word, Real, Colour, Whole, Unknown };
DxfValueKind dxf_value_kind(int code);

// Why a file is refused before its pairs are read: UTF-16 text, or the
// binary form of DXF. Results: NULL for a file of DXF text; the file is
// rewound.
const char *dxf_text_refusal(FILE *file);

// file_mutations.h: damaged copies of a text model file, and a digest that tells two reads apart.
#pragma once

#include "model/object_class.h"

#include <string>
#include <vector>

// One damaged copy of a file and what was done to it.
struct FileMutation {
    std::string what; // "line 7 cut", "line 7 deleted", "line 7 twice", "line 7 in another
                      // case", "line 7 word 2 garbled"
    std::string text;
};

// The text cut after each of its lines, without each line (with
// deletions), with each line twice, with each line's letters outside double
// quotes in the other case, and with each word outside double quotes
// replaced by garbage (one at a time): the damage a file meets on a disk or
// in an editor.
std::vector<FileMutation> file_mutations(const std::string &text, bool deletions = true);

// The text with the occurrence-th (from 1) of from replaced by to; the text
// as it was, after a test failure, when there are fewer.
std::string replaced(std::string text, const std::string &from, int occurrence,
                     const std::string &to);

// object_digest, with what it leaves out and a file carries: each object's
// rotation, crease, subdivision level, texture repeat and offset, data and
// URL, and each surface's material, flags and corners' texture coordinates.
std::string model_digest(VorlObject *object, int depth = 0);

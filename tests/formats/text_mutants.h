// text_mutants.h: a text reader's damaged copies, each judged refused, told
// or read whole.
#pragma once

#include "model/object_class.h"
#include "support/file_mutations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// What one read of a text gave: the model (NULL when refused) and the notes
// of the load's box.
struct TextRead {
    VorlObject *model;
    std::string notes;
};

// Reads every damaged copy of text (file_mutations: each line cut, twice,
// in another case, each word garbled) with read. Each must be refused, told
// (notes), or read whole: the model_digest of the valid text. Where every
// line is a record of its own (records_per_line), a copy cut after a line
// or with a line twice is a valid file of those lines: read whole, it has
// as many surfaces as records (blank lines and lines starting with '#'
// are none), the objects' surfaces counted. A line that begins with one of
// face_words (in any case) is a face of its own: given twice, it is a valid
// file of one more surface; one that begins with one of vertex_words, a
// valid file of one more vertex and the same surfaces. The valid text must
// read without a note.
void expect_mutants_refused_told_or_whole(const std::string &text,
                                          const std::function<TextRead(const std::string &)> &read,
                                          bool records_per_line,
                                          const std::vector<std::string> &face_words = {},
                                          const std::vector<std::string> &vertex_words = {});

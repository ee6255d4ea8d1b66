// dxf_inserts.h: what the copies a DXF drawing's inserts make take in
// memory, bounded before the drawing is read and while it is.
#pragma once

#include "model/object_class.h"

#include <cstdio>
#include <string>

// What a copy of an object and its descendants takes in memory.
long long dxf_copy_bytes(VorlObject *object);
// The refusal of a drawing whose inserts would copy more than max_bytes.
void dxf_refuse_inserts(long long max_bytes, long long line, const std::string &block);
// Counts, from the drawing's structure alone and before anything is made,
// the least the copies of its inserts take. Results: true when it stays
// within max_bytes; false after the refusal.
bool dxf_inserts_fit(FILE *file, long long max_bytes);

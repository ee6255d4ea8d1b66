// mutate_chunks.h: damaged copies of a chunked binary model file, and a
// digest of what a reader built, so that a test can tell a mutant read
// whole from one changed in silence.
#pragma once

#include "model/object_class.h"

#include <cstddef>
#include <string>
#include <vector>

// Where one chunk of a file lies and how its header is written.
struct ChunkPlace {
    size_t start = 0;          // first byte of its header
    size_t end = 0;            // one past its last byte (pad byte not counted)
    size_t id_at = 0;          // first byte of its id
    size_t length_at = 0;      // first byte of its length word
    int length_bytes = 4;      // 2 or 4
    bool big_endian = false;
    int parent = -1;           // index of the chunk holding it, -1 at the top
};

// One damaged copy and what was done to it.
struct ChunkMutant {
    std::string what; // "chunk 3 (0x4110 at 40) length shortened"
    std::string bytes;
};

// For every chunk: its length word one less, one more and zero; the chunk
// written twice (the lengths of the chunks holding it grown to match); the
// lowest bit of its id's first byte flipped. name(i) names chunk i in the
// mutants' descriptions.
std::vector<ChunkMutant> chunk_mutants(const std::string &bytes,
                                       const std::vector<ChunkPlace> &chunks);

// The 16-bit little-endian chunks of a 3DS file, nested where a chunk is
// known to hold chunks after its own data.
std::vector<ChunkPlace> chunks_3ds(const std::string &bytes);

// The chunks of an IFF form: the form itself, its chunks (32-bit
// big-endian sizes, odd sizes padded) and, inside the chunks named in
// nested_ids, their 16-bit sub-chunks after a padded name.
std::vector<ChunkPlace> chunks_iff(const std::string &bytes,
                                   const std::vector<std::string> &nested_ids);

// What an import built, in the order built: each object's name, type and
// texture, its vertices' positions and its surfaces' corners (positions
// and texture coordinates), sides, shading and material (its name and
// colours, not its place in the palette, which grows with every read).
std::string built_digest(VorlObject *object);

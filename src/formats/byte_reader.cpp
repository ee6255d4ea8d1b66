// Bounded reading of binary files: whole files into memory, and numbers of
// either byte order read from them without ever passing their end.
#include "formats/formats.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

// Fills *bytes with the whole file and returns true, or returns false when the path is null, the
// file cannot be opened, a read fails or more than limit bytes are read. On false, bytes is left
// empty with its storage released.
bool read_whole_file(const char *path, std::vector<unsigned char> *bytes, size_t limit)
{
    bytes->clear();
    FILE *file = path ? fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    // The size fstat reports sizes the first read; the reads go on until the
    // end, so a pipe or a file that grows while it is read is still read
    // whole (and bounded by limit).
    struct stat status;
    // Sixty-four KiB is the first read's size when the size is unknown, as for a pipe.
    size_t block = 1 << 16;
    if (fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        block = std::min((size_t)status.st_size, limit) + 1;
    bool good = true;
    for (;;) {
        const size_t have = bytes->size();
        // More than limit bytes have already been read. A file over the limit reaches this after
        // one full read of limit + 1 bytes.
        if (have > limit) {
            good = false;
            break;
        }
        bytes->resize(have + block);
        const size_t got = fread(bytes->data() + have, 1, block, file);
        bytes->resize(have + got);
        if (got < block) {
            good = !ferror(file) && bytes->size() <= limit;
            break;
        }
        // Each block is at least as large as all bytes read so far, so the buffer roughly doubles
        // and the number of reads grows only logarithmically.
        block = std::max(block, have);
    }
    fclose(file);
    if (!good) {
        bytes->clear();
        bytes->shrink_to_fit();
    }
    return good;
}

const unsigned char *ByteReader::take(size_t count)
{
    // Failure is sticky: once a take fails, every later take, seek and read fails too, and the
    // offset stays at the end, so at_end holds.
    if (failed_ || count > left()) {
        failed_ = true;
        offset_ = size_;
        return nullptr;
    }
    const unsigned char *at = data_ + offset_;
    offset_ += count;
    return at;
}

bool ByteReader::seek(size_t offset)
{
    if (failed_ || offset > size_) {
        failed_ = true;
        offset_ = size_;
        return false;
    }
    offset_ = offset;
    return true;
}

bool ByteReader::skip(size_t count)
{
    return take(count) != nullptr;
}

bool ByteReader::bytes(void *out, size_t count)
{
    const unsigned char *at = take(count);
    if (!at) {
        // The output is zeroed on failure so callers never see stale bytes.
        memset(out, 0, count);
        return false;
    }
    memcpy(out, at, count);
    return true;
}

ByteReader ByteReader::sub(size_t length)
{
    const unsigned char *at = take(length);
    // The parent moves past the part's bytes. On failure the part is empty and already failed, so
    // reads from it fail as well.
    ByteReader part(at, at ? length : 0);
    part.failed_ = !at;
    return part;
}

uint8_t ByteReader::u8()
{
    const unsigned char *at = take(1);
    return at ? at[0] : 0;
}

uint16_t ByteReader::u16le()
{
    const unsigned char *at = take(2);
    // Little-endian: bytes 0x34 0x12 give 0x1234. Every numeric reader returns 0 when short, so
    // callers must check failed().
    return at ? (uint16_t)(at[0] | at[1] << 8) : 0;
}

uint32_t ByteReader::u32le()
{
    const unsigned char *at = take(4);
    return at ? (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 |
                    (uint32_t)at[3] << 24
              : 0;
}

uint16_t ByteReader::u16be()
{
    const unsigned char *at = take(2);
    return at ? (uint16_t)(at[0] << 8 | at[1]) : 0;
}

uint32_t ByteReader::u32be()
{
    const unsigned char *at = take(4);
    return at ? (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 |
                    (uint32_t)at[3]
              : 0;
}

float ByteReader::f32le()
{
    const uint32_t bits = u32le();
    float value;
    // memcpy gives the float the same bit pattern as the integer read.
    memcpy(&value, &bits, sizeof value);
    return value;
}

float ByteReader::f32be()
{
    const uint32_t bits = u32be();
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

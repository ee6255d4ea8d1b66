// mutate_bytes.h: damaged copies of a small text model file, byte by byte,
// in its encoding and in its numbers: what a disk, a transfer or another
// program's writer does to a file.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

struct ByteMutant {
    std::string what; // "byte 7 flipped", "cut at 12", "number 3 (5) in hexadecimal", ...
    std::string text;
    bool cut;         // the text is the file's start only (cut at an offset)
};

namespace byte_mutation_detail {

// Where each number of the text lies: a run of digits, with a sign, a
// point and an exponent, that stands as a word of its own.
struct NumberPlace {
    size_t start, end;
};

inline std::vector<NumberPlace> numbers_in(const std::string &text)
{
    std::vector<NumberPlace> places;
    for (size_t at = 0; at < text.size();) {
        if (at > 0 && !isspace((unsigned char)text[at - 1])) {
            at++;
            continue;
        }
        const char *start = text.c_str() + at;
        char *end = nullptr;
        strtod(start, &end);
        const size_t length = (size_t)(end - start);
        if (length > 0 && (at + length == text.size() || isspace((unsigned char)text[at + length])) &&
            (isdigit((unsigned char)*start) || *start == '-' || *start == '+' || *start == '.') &&
            text.compare(at, 2, "0x") != 0) {
            places.push_back({at, at + length});
            at += length;
        } else {
            at++;
        }
    }
    return places;
}

// The offsets of a file of size bytes the mutants change: all of them,
// or past most, the first header ones and others drawn with a fixed seed
// up to most in all.
inline std::set<size_t> offsets_of(size_t size, size_t most, size_t header = 64)
{
    std::set<size_t> offsets;
    if (size <= most) {
        for (size_t i = 0; i < size; i++)
            offsets.insert(i);
        return offsets;
    }
    for (size_t i = 0; i < header && i < most; i++)
        offsets.insert(i);
    std::mt19937 draw(20261217);
    std::uniform_int_distribution<size_t> offset(0, size - 1);
    while (offsets.size() < most)
        offsets.insert(offset(draw));
    return offsets;
}

// The mutants at offset i of bytes: the byte with the bit flipped, for
// each of two bits; a byte 0x80 inserted before it; the byte deleted; the
// file cut there.
inline void add_offset_mutants(const std::string &bytes, size_t i, unsigned char first_bit,
                               unsigned char second_bit, std::vector<ByteMutant> *mutants)
{
    const std::string at = std::to_string(i);
    for (unsigned char bit : {first_bit, second_bit}) {
        std::string flipped = bytes;
        flipped[i] = (char)(flipped[i] ^ bit);
        mutants->push_back(
            {"byte " + at + " bit " + std::to_string(bit) + " flipped", flipped, false});
    }
    mutants->push_back(
        {"byte 0x80 inserted at " + at, std::string(bytes).insert(i, 1, '\x80'), false});
    mutants->push_back({"byte " + at + " deleted", std::string(bytes).erase(i, 1), false});
    mutants->push_back({"cut at " + at, bytes.substr(0, i), true});
}

} // namespace byte_mutation_detail

// The mutants of text:
// - each byte with its top bit flipped (a byte no text of the format
//   holds), and with its 0x20 bit flipped (a letter's case, a digit made a
//   control character, a blank made a zero byte);
// - a byte 0x80 inserted before each byte, and each byte deleted;
// - the text cut at every offset (cut set);
// - the whole with a UTF-8 byte order mark, with CR LF and with lone CR
//   line ends, and in UTF-16 (little-endian, with its mark);
// - each number written in hexadecimal (when it is a whole number: the
//   same value) and as 1e999 (beyond the range of every number type).
// The byte mutants are made at most offsets (see offsets_of), the number
// mutants for at most most numbers.
inline std::vector<ByteMutant> byte_mutants(const std::string &text, size_t most = SIZE_MAX)
{
    std::vector<ByteMutant> mutants;
    for (size_t i : byte_mutation_detail::offsets_of(text.size(), most))
        byte_mutation_detail::add_offset_mutants(text, i, 0x80, 0x20, &mutants);
    mutants.push_back({"with a byte order mark", "\xEF\xBB\xBF" + text, false});
    std::string crlf, cr, utf16 = "\xFF\xFE";
    for (char c : text) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
        utf16 += c;
        utf16 += '\0';
    }
    mutants.push_back({"with CR LF line ends", crlf, false});
    mutants.push_back({"with CR line ends", cr, false});
    mutants.push_back({"in UTF-16", utf16, false});
    int n = 0;
    for (const byte_mutation_detail::NumberPlace &place :
         byte_mutation_detail::numbers_in(text)) {
        if ((size_t)n == most)
            break;
        const std::string number = text.substr(place.start, place.end - place.start);
        const std::string which = "number " + std::to_string(++n) + " (" + number + ")";
        char *end = nullptr;
        const long long whole = strtoll(number.c_str(), &end, 10);
        if (*end == '\0' && whole >= 0) {
            char hex[32];
            snprintf(hex, sizeof hex, "0x%llX", whole);
            mutants.push_back({which + " in hexadecimal",
                               std::string(text).replace(place.start, number.size(), hex),
                               false});
        }
        mutants.push_back({which + " beyond any range",
                           std::string(text).replace(place.start, number.size(), "1e999"),
                           false});
    }
    return mutants;
}

// The mutants of a binary file, at most `most` offsets (see offsets_of):
// each byte with its top and its lowest bit flipped, a byte 0x80 inserted
// before it, the byte deleted, the file cut there (cut set); and each of
// the first header bytes made one more, one less and 0xFF: the low byte of
// a count or an offset of either byte order, so that the header disagrees
// with the data.
inline std::vector<ByteMutant> binary_byte_mutants(const std::string &bytes, size_t most = 400,
                                                   size_t header = 64)
{
    const std::set<size_t> offsets = byte_mutation_detail::offsets_of(bytes.size(), most, header);
    std::vector<ByteMutant> mutants;
    for (size_t i : offsets) {
        byte_mutation_detail::add_offset_mutants(bytes, i, 0x80, 0x01, &mutants);
        const std::string at = std::to_string(i);
        if (i < header)
            for (int change : {1, -1, 0x100}) {
                std::string changed = bytes;
                changed[i] = change == 0x100 ? '\xFF' : (char)(changed[i] + change);
                mutants.push_back({"byte " + at + (change == 1 ? " one more" : change == -1 ? " one less" : " made 0xFF"),
                                   changed, false});
            }
    }
    return mutants;
}

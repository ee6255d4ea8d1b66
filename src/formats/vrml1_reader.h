// vrml1_reader.h: the character, word and field-value reading of the VRML 1.0
// reader, shared by the node parser and the node-description database.
#pragma once

#include "formats/vrml1_nodes.h"

#include <cstdio>
#include <string>
#include <unordered_map>

// Separator sets: single values, list elements, and node types and field
// names. A zero byte belongs to every set.
#define WRL_SEP_VALUE " \t\r\n}"
#define WRL_SEP_ELEMENT " \t\r\n,]"
#define WRL_SEP_NODE " \t\r\n{["

// The state of one parse: a file or a text with one character of push-back,
// the word buffer, the line number, and the import's DEF dictionary and
// bounds.
class wrl_parse_ctx {
public:
    wrl_parse_ctx(FILE *file, int first_line) : line(first_line), file_(file) {}
    wrl_parse_ctx(const char *text, size_t size, int first_line)
        : line(first_line), text_(text), size_(size)
    {
    }

    // Takes one character (EOF at the end).
    int take();
    // Puts the last character taken back, once.
    void put_back();

    int line;
    // The word read last (at most kWrlWordMax characters).
    std::string word;
    // Set when the last word ran into the end of file.
    bool end = false;
    // Set when the last word was too long and was refused (with a message).
    bool word_refused = false;

    // Named nodes, by DEF name; the nodes stay alive until the parse ends.
    std::unordered_map<std::string, wrl_node *> dictionary;
    // Nodes that failed: kept (not freed) until the parse ends, since the
    // dictionary may name nodes inside them.
    std::vector<std::unique_ptr<wrl_node>> released;
    size_t nodes_made = 0;
    size_t bytes_copied = 0;
    // Set when a bound of the whole file was passed: the parse stops.
    bool fatal = false;

private:
    FILE *file_ = nullptr;
    const char *text_ = nullptr;
    size_t size_ = 0;
    size_t position_ = 0;
    static constexpr int kNone = -2;
    int last_ = kNone;
};

// Takes characters while they belong to skip, passing over "#" comments.
// Results: the first other character, or EOF.
int wrl_next_char(wrl_parse_ctx &ctx, const char *skip);

// Reads one word ended by a character of separators (put back) into
// ctx.word. Results: 1 when a whole word was read; 0 at the end of file
// (ctx.end) or for a word longer than the buffer (ctx.word_refused, after a
// message).
int wrl_read_word(wrl_parse_ctx &ctx, const char *separators);

// The value parsers: 1 when a value was read, 0 after a message.
int wrl_float_parse(float *dest, wrl_parse_ctx &ctx, const char *separators);
int wrl_long_parsex(int32_t *dest, wrl_parse_ctx &ctx, const char *separators);
int wrl_pt2d_parse(point3_t *dest, wrl_parse_ctx &ctx, const char *separators);
int wrl_point_parse(point3_t *dest, wrl_parse_ctx &ctx, const char *separators);
int wrl_rgbtriplet_parse(Vorlrgb_t *dest, wrl_parse_ctx &ctx, const char *separators);

// Parses the value of the field by its type. Results: 1, or 0 after a
// message (values read before the fault remain).
int wrl_field_parse(wrl_field *field, wrl_parse_ctx &ctx);

// The type code of a type name, or -1.
int wrl_field_type_code(const std::string &name);

// The fields of a node of that description, in order, each default parsed
// from its text (fields without a default stay zero or empty).
std::vector<wrl_field> wrl_node_init_fields(const wrl_node_description &description);

// Reads a node description "[ type name, … ]". Results: 1, or 0 after a
// message (description then holds no fields).
int wrl_description_parse(wrl_node_description *description, wrl_parse_ctx &ctx);

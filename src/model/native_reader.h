// native_reader.h: the state of one read of a native model file, and the line readers its parts share.
#pragma once

#include "model/file_text.h"
#include "model/list.h"
#include "model/native_read_losses.h"
#include "model/object.h"
#include "model/object_class.h"

#include <deque>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct Surface;
struct Vertex;

namespace native_read_detail {

// The tokenizer's limit: a line of more words is wrong for every keyword
// that checks its count.
const int kMaxWords = 30;

// The current object's vertices by their position in its list, kept up to
// date between numsurf lines: vertices come behind (numvert, primitives)
// and in front (primitives), never out, so each is taken once however many
// numsurf lines the block has.
struct VertexPositions {
    std::deque<Vertex *> vertices;
    listitem *first = nullptr; // the list's first and last links when last
    listitem *last = nullptr;  // brought up to date (NULL: none yet)

    const std::deque<Vertex *> &of(VorlObject *object)
    {
        listitem *link = object->vertexlist;
        std::vector<Vertex *> in_front;
        for (; link && link != first; link = link->next)
            in_front.push_back((Vertex *)link->data);
        for (auto vertex = in_front.rbegin(); vertex != in_front.rend(); ++vertex)
            vertices.push_front(*vertex);
        for (link = last ? last->next : nullptr; link; link = link->next)
            vertices.push_back((Vertex *)link->data);
        first = object->vertexlist;
        last = list_end(last ? last : first);
        return vertices;
    }
};

// The state of one read. It lives on the caller's stack, not in globals:
// the dialogs and the progress bar run nested event loops, which may start
// another read.
struct Reader {
    explicit Reader(FILE *file) : text(file) {}

    FileText text;
    const char *path = nullptr;
    long long size = 0; // bytes in the file
    int line_number = 0;
    double shown_fraction = 0; // last fraction sent to the progress bar
    // Palette index of each MATERIAL line read so far, in file order.
    std::vector<int> materials;
    // The first fault that makes the whole read yield nothing, and its
    // line; empty while the read goes on.
    std::string error;
    int error_line = 0;
    // What the read went on without.
    NativeReadLosses losses;
    // The OBJECT line of each object read, for faults found once the tree
    // is complete.
    std::unordered_map<const VorlObject *, int> object_lines;
    // The current object's vertices by position, and the ends of its lists
    // kept across its lines, so that an object of many numvert, numsurf or
    // shape lines reads in linear time.
    VertexPositions positions;
    std::optional<ObjectEnds> ends;
    // The current object's subdiv line, set once its surfaces are read
    // (their count bounds the level): the level and its line (0: none).
    long long subdivision_level = 0;
    int subdivision_line = 0;

    // The line read last is to be read again, as a line of the block: a
    // vertex or corner line that turned out to be a keyword line, when a
    // count promised more of them than the file holds.
    bool again = false;
    char *line = nullptr; // the line read last, in the text's buffer
    char *words[kMaxWords] = {};
    int count = 0;  // words on the line (at most kMaxWords)
    int result = 0; // the tokenizer's answer: count, or -1 for too many words
};

// How a surface block ended.
enum class SurfaceEnd { Refs, Interrupted, EndOfFile };

// How the lines of an object block ended.
enum class BlockEnd { Kids, EndOfFile };

// Whether word is keyword: strcmp, written out so that it is inlined for
// the keywords every surface block repeats.
inline bool is_word(const char *word, const char *keyword)
{
    while (*keyword && *word == *keyword) {
        word++;
        keyword++;
    }
    return *word == *keyword;
}

// Gives object the level of its block's subdiv line, if it had one, and
// tells a level that could not be kept (native_read_keywords.cpp).
void set_file_subdivision(Reader &r, VorlObject *object);

// Reading lines and their words (native_read_lines.cpp).
bool failed(const Reader &r);
void skip_line(Reader &r);
void lose_corners(Reader &r, long count);
void lose_words(Reader &r, long count);
void lose_numbers(Reader &r, long count);
bool fail_at(Reader &r, int line, const char *format, ...) __attribute__((format(printf, 3, 4)));
void skip_line_feed(Reader &r);
long long bytes_left(const Reader &r);
bool read_line(Reader &r);
bool read_words(Reader &r);
// Splits the line read_line read into r.words.
void split_words(Reader &r);
// The lines a large model is made of, read without splitting them into
// words: a line of count numbers and nothing else (a vertex), and a corner
// "index u v". Results: false for any other line, which is then read word
// by word to find and tell what is wrong with it.
bool plain_reals(const char *text, float *out, int count);
bool plain_corner(const char *text, int *index, float *u, float *v);
int int_word(const char *word);
int int_at(const Reader &r, int i);
bool whole_word(const char *word, long long *out);
int count_at(Reader &r, int i);
int flag_word(Reader &r, const char *word);
bool starts_block_line(const char *word);
bool refuse_number(Reader &r, const char *text);
bool real_word(Reader &r, const char *word, float *out);
bool real_words(Reader &r, int first, int count, float *out);
bool line_reals(Reader &r, int first, int count, float *out);
int corner_words(Reader &r, int *index, float *u, float *v);
bool surface_material_fits(Reader &r, int palette_index);
bool file_material(Reader &r, bool of_surface, int *index);

// One surface block (native_read.cpp).
Surface *read_surface(Reader &r, const std::deque<Vertex *> &vertices, SurfaceEnd *end);

// The lines of an object block (native_read_keywords.cpp).
// A keyword handler. Results: false only when the whole read has failed
// (the fault recorded).
typedef bool (*KeywordHandler)(Reader &r, VorlObject *&object);

struct Keyword {
    const char *word;
    int words;         // words the line must have, keyword included; 0: any
    bool needs_object; // acts on the current object
    const char *wrong; // printed with the line number and the word count
    KeywordHandler handle;
};

const Keyword *find_keyword(const char *word);

} // namespace native_read_detail

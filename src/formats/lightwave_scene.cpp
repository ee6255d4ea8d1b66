// LightWave scene files: the objects a scene loads or adds as nulls, their
// parents and their first motion key, placed into one world container.
#include "formats/formats.h"
#include "model/file_text.h"
#include "model/finite_numbers.h"
#include "model/hierarchy.h"
#include "model/load_notes.h"
#include "model/matrix.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "shell/program.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Scene words and object names are kept to these many characters.
constexpr size_t kMaxSceneWord = 255;
constexpr size_t kMaxSceneName = 79;
// Parents nest at most this deep; a deeper object is placed at the top.
constexpr int kMaxSceneDepth = 256;

// The words of a text, separated by white space.
class SceneWords {
public:
    // A byte order mark before the first word is no part of it.
    explicit SceneWords(const std::vector<unsigned char> &text) : text_(text)
    {
        if (text.size() >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF)
            at_ = 3;
    }

    // The next word, at most kMaxSceneWord characters of it; false at the end.
    bool next(std::string *word)
    {
        // A line ends in LF, CR LF or a lone CR.
        while (at_ < text_.size() && is_space(text_[at_])) {
            const unsigned char c = text_[at_++];
            line_ += c == '\n' || (c == '\r' && (at_ == text_.size() || text_[at_] != '\n'));
        }
        if (at_ >= text_.size())
            return false;
        line_before_ = word_line_;
        word_line_ = line_;
        const size_t start = at_;
        while (at_ < text_.size() && !is_space(text_[at_]))
            at_++;
        word->assign((const char *)text_.data() + start, std::min(at_ - start, kMaxSceneWord));
        return true;
    }
    // The next word as a finite number; false (the word left unread) when
    // the next word is none. A number that is not finite as a float (nan,
    // inf, 1e39) is none either, and the first such word is kept: the
    // scene is refused for it.
    bool number(double *value)
    {
        const size_t before = at_, saved_line = line_, saved_before = line_before_,
                     saved_word = word_line_;
        std::string word;
        if (next(&word)) {
            const char *end = nullptr;
            const NumberScan scanned = number_scan_double(word.c_str(), value, &end);
            if (scanned != NumberScan::None && *end == '\0') {
                if (scanned == NumberScan::Read && finite_as_float(*value))
                    return true;
                if (non_finite_.empty())
                    non_finite_ = word;
            }
        }
        at_ = before;
        line_ = saved_line;
        line_before_ = saved_before;
        word_line_ = saved_word;
        return false;
    }
    // The line of the last word read, from 1, and of the word before it.
    size_t line() const { return line_; }
    size_t line_before() const { return line_before_; }
    // The first number word that was not finite, or "".
    const std::string &non_finite() const { return non_finite_; }

  private:
    static bool is_space(unsigned char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    const std::vector<unsigned char> &text_;
    size_t at_ = 0;
    size_t line_ = 1;
    size_t word_line_ = 0;   // the line of the last word read
    size_t line_before_ = 0; // the line of the word before it
    std::string non_finite_;
};

struct SceneRecord {
    std::string name;
    bool null_object = false;
    long parent = 0; // 1-based record number, 0 for none
    size_t parent_line = 0;
    bool moved = false; // its ObjectMotion was read
    size_t motion_unread_line = 0; // the line of an ObjectMotion that could not be read
    point3_t position = {0, 0, 0};
    point3_t angles = {0, 0, 0}; // heading, pitch, bank in degrees
    VorlObject *object = nullptr;
};

// A count read as a number: whole and not negative.
bool is_count(double value)
{
    return value >= 0 && value == std::floor(value);
}

// The first key of a motion. Version 1 scenes write the channel and key
// counts, then each key as a line of a value per channel and a line of its
// frame and four spline values; later ones write each channel as its key
// count and a line per key of value, time and four spline values. The
// counts must match the lines: one key more or less, or a number lost,
// would shift every value after it into the wrong channel. Results: false,
// the record unchanged, when they do not.
bool read_first_key(SceneWords *words, int version, SceneRecord *record)
{
    double values[9] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    double channels, keys, value;
    // Reads a line of count numbers, a line after the word before, keeping
    // the first nine in kept when it is given.
    auto line_of = [words](double count, double *kept) {
        const size_t before = words->line();
        for (double i = 0; i < count; i++) {
            double number;
            if (!words->number(&number) || words->line() == before ||
                (i > 0 && words->line() != words->line_before()))
                return false;
            if (kept && i < 9)
                kept[(int)i] = number;
        }
        return true;
    };
    if (!words->number(&channels) || !is_count(channels))
        return false;
    if (version < 2) {
        if (!words->number(&keys) || !is_count(keys))
            return false;
        // The values of the first key are kept, those of the others only
        // read.
        for (double key = 0; key < keys; key++)
            if (!line_of(channels, key == 0 ? values : nullptr) || !line_of(5, nullptr))
                return false;
    } else {
        for (double channel = 0; channel < channels; channel++) {
            if (!words->number(&keys) || !is_count(keys))
                return false;
            for (double key = 0; key < keys; key++) {
                double key_values[6];
                if (!line_of(6, key_values))
                    return false;
                if (key == 0 && channel < 9)
                    values[(int)channel] = key_values[0];
            }
        }
    }
    // Numbers left over mean the counts say less than the motion holds.
    bool left_over = false;
    while (words->number(&value))
        left_over = true;
    if (left_over)
        return false;
    record->position = {(float)values[0], (float)values[1], (float)values[2]};
    record->angles = {(float)values[3], (float)values[4], (float)values[5]};
    return true;
}

// The words this reader acts on.
const char *const kSceneKeywords[] = {"LoadObject", "AddNullObject", "ParentObject",
                                      "ObjectMotion", "ShadowOptions"};

// Whether word is one edit (a character changed, added or dropped) away
// from keyword.
bool one_edit_apart(const std::string &word, const char *keyword)
{
    const std::string key = keyword;
    const std::string &longer = word.size() >= key.size() ? word : key;
    const std::string &shorter = word.size() >= key.size() ? key : word;
    if (longer.size() - shorter.size() > 1)
        return false;
    size_t head = 0;
    while (head < shorter.size() && shorter[head] == longer[head])
        head++;
    size_t tail = 0;
    while (tail < shorter.size() - head &&
           shorter[shorter.size() - 1 - tail] == longer[longer.size() - 1 - tail])
        tail++;
    return head + tail + 1 >= longer.size() && word != key;
}

// The keyword that word looks like a damaged copy of (one edit away, the
// same letters in another case or with other characters among them, or
// run into the word after it), or NULL: a scene whose keyword is damaged
// would lose what it says in silence, since other words are skipped.
const char *damaged_keyword(const std::string &word)
{
    std::string letters;
    for (char c : word)
        if (isalpha((unsigned char)c))
            letters += (char)tolower((unsigned char)c);
    for (const char *keyword : kSceneKeywords) {
        std::string key;
        for (const char *c = keyword; *c; c++)
            key += (char)tolower((unsigned char)*c);
        if (one_edit_apart(word, keyword) || letters == key ||
            (word.size() > key.size() && word.compare(0, key.size(), keyword) == 0))
            return keyword;
    }
    return nullptr;
}

// The keyword a name ends in, or NULL: the line end after the name was
// lost, and the keyword's line with it.
const char *keyword_run_into(const std::string &name)
{
    for (const char *keyword : kSceneKeywords) {
        const size_t length = strlen(keyword);
        if (name.size() > length && name.compare(name.size() - length, length, keyword) == 0)
            return keyword;
    }
    return nullptr;
}

// Reads the records of the words after "LWSC".
std::vector<SceneRecord> read_records(SceneWords *words)
{
    std::vector<SceneRecord> records;
    int version = 1;
    double number;
    if (words->number(&number) && number >= 2)
        version = 2;
    // The record the words after it belong to; none after "ShadowOptions".
    size_t current = SIZE_MAX;
    std::string keyword, word;
    while (words->next(&keyword)) {
        if (keyword == "ShadowOptions") {
            current = SIZE_MAX;
            continue;
        }
        const bool starts_record = keyword == "LoadObject" || keyword == "AddNullObject";
        if (!starts_record && keyword != "ParentObject" && keyword != "ObjectMotion") {
            if (const char *meant = damaged_keyword(keyword))
                load_note("'%s' at line %zu is no word of a scene, though it looks like %s: "
                          "it is left out\n",
                          keyword.c_str(), words->line(), meant);
            continue;
        }
        if (!words->next(&word)) {
            load_note("the scene ends after %s (line %zu)\n", keyword.c_str(),
                      words->line());
            break;
        }
        const size_t line = words->line();
        if (starts_record) {
            if (const char *lost = keyword_run_into(word))
                load_note("the name '%s' at line %zu runs into %s: what that keyword says is "
                          "left out\n",
                          word.c_str(), line, lost);
            SceneRecord record;
            record.null_object = keyword == "AddNullObject";
            record.name = word.substr(0, kMaxSceneName);
            current = records.size();
            records.push_back(std::move(record));
            continue;
        }
        // The lines of an object whose LoadObject line was not read (a
        // misspelt keyword, a kind of record not known here) would be
        // taken for the object before it.
        const SceneRecord *last = current < records.size() ? &records[current] : nullptr;
        if (!last || (keyword == "ObjectMotion" ? last->moved : last->parent_line != 0)) {
            load_note("%s at line %zu follows no LoadObject or AddNullObject line: an object "
                      "was left out\n",
                      keyword.c_str(), line);
            current = SIZE_MAX;
            continue;
        }
        SceneRecord &record = records[current];
        if (keyword == "ParentObject") {
            // Out of range, strtol's answer names no record either.
            char *end = nullptr;
            const long parent = strtol(word.c_str(), &end, 10);
            record.parent_line = line;
            if (end == word.c_str() || *end != '\0') {
                load_note("ParentObject %s of '%s' is not an object number: it is placed at the "
                          "top level (line %zu)\n",
                          word.c_str(), record.name.c_str(), line);
                record.parent = 0;
            } else {
                record.parent = parent;
            }
        } else {
            record.moved = true;
            if (!read_first_key(words, version, &record))
                record.motion_unread_line = line;
        }
    }
    return records;
}

// The parent of each record as a 0-based number, -1 for the top level. A
// parent number that names no record, a cycle and nesting deeper than
// kMaxSceneDepth put the record at the top level, with a line that says so.
std::vector<long> resolve_parents(const std::vector<SceneRecord> &records)
{
    const long count = (long)records.size();
    std::vector<long> parent(count, -1);
    for (long i = 0; i < count; i++) {
        const long number = records[i].parent;
        if (number == 0)
            continue;
        if (number < 1 || number > count) {
            load_note("ParentObject %ld of '%s' names no object: it is placed at the top level "
                      "(line %zu)\n",
                      number, records[i].name.c_str(), records[i].parent_line);
            continue;
        }
        parent[i] = number - 1;
    }
    // Each record is walked up to a placed one once, so this is linear.
    enum : char { kUnseen, kOnPath, kPlaced };
    std::vector<char> state(count, kUnseen);
    std::vector<int> depth(count, 0);
    std::vector<long> path;
    for (long i = 0; i < count; i++) {
        path.clear();
        long at = i;
        while (at >= 0 && state[at] == kUnseen) {
            state[at] = kOnPath;
            path.push_back(at);
            at = parent[at];
        }
        if (at >= 0 && state[at] == kOnPath) {
            const long last = path.back();
            load_note("ParentObject of '%s' makes a cycle: it is placed at the top level\n",
                      records[last].name.c_str());
            parent[last] = -1;
        }
        for (size_t k = path.size(); k-- > 0;) {
            const long record = path[k];
            depth[record] = parent[record] < 0 ? 0 : depth[parent[record]] + 1;
            if (depth[record] > kMaxSceneDepth) {
                load_note("'%s' is nested more than %d deep: it is placed at the top level\n",
                          records[record].name.c_str(), kMaxSceneDepth);
                parent[record] = -1;
                depth[record] = 0;
            }
            state[record] = kPlaced;
        }
    }
    return parent;
}

// The directory part of path with its separator, "" for a bare name.
std::string directory_of(const char *path)
{
    const std::string text = path;
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
}

// The objects of a scene that were not read, told in one note each kind.
struct UnreadObjects {
    std::vector<std::string> second_generation; // LWO2 forms
    std::vector<std::string> failed;            // every other reason, told on its own too

    // Takes the notes: the names of each kind, the first kMaxNamed.
    void tell(const char *path) const
    {
        if (!second_generation.empty())
            load_note("LightWave scene '%s': %zu %s LightWave 6 objects, which this importer "
                      "does not read (an importer plug-in for newer LightWave objects, a .p "
                      "file in %s/plugins, can read them); empty objects stand for them: %s\n",
                      path, second_generation.size(),
                      second_generation.size() == 1 ? "object is one of the" : "objects are",
                      VORL_HOME ? VORL_HOME : ".", named(second_generation).c_str());
        if (!failed.empty())
            load_note("LightWave scene '%s': %zu %s not be read; empty objects stand for "
                      "them: %s\n",
                      path, failed.size(), failed.size() == 1 ? "object could" : "objects could",
                      named(failed).c_str());
    }

  private:
    static constexpr size_t kMaxNamed = 20;
    static std::string named(const std::vector<std::string> &names)
    {
        std::string text;
        for (size_t i = 0; i < names.size() && i < kMaxNamed; i++)
            text += (i ? ", '" : "'") + names[i] + "'";
        if (names.size() > kMaxNamed)
            text += " and " + std::to_string(names.size() - kMaxNamed) + " more";
        return text;
    }
};

VorlObject *record_object(const SceneRecord &record, const std::string &directory,
                          UnreadObjects *unread)
{
    VorlObject *object = nullptr;
    if (!record.null_object) {
        const std::string path = directory + record.name;
        printf("loading scene object: %s\n", path.c_str());
        // A scene may name any path: a pipe would never end, a device
        // might not either.
        struct stat info;
        bool second_generation = false;
        if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            load_note("'%s' is not a regular file: an empty object stands for it\n",
                      path.c_str());
        else
            object = load_lightwave_scene_object(path.c_str(), &second_generation);
        if (!object)
            (second_generation ? unread->second_generation : unread->failed)
                .push_back(record.name);
    }
    if (!object)
        object = vorl_new_object();
    if (!object)
        return nullptr;
    vorl_object_set_name(object, record.name.c_str());
    object->loc = record.position;
    object->import_rotation = record.angles;
    return object;
}

// A scene is text: a byte no text holds (a zero, a control character
// other than white space) means what follows is something else, a damaged
// disk block or another file run on. The text ends at the line holding the
// first such byte, with a note, so that the reader takes no word of it.
void cut_at_binary_bytes(const char *path, std::vector<unsigned char> *text)
{
    auto binary = [](unsigned char c) {
        return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') ||
               c == 0x7f;
    };
    const auto found = std::find_if(text->begin(), text->end(), binary);
    if (found == text->end())
        return;
    auto line_start = found;
    while (line_start != text->begin() && line_start[-1] != '\n')
        --line_start;
    const size_t line = 1 + (size_t)std::count(text->begin(), line_start, '\n');
    load_note("LightWave scene '%s': line %zu holds bytes that are no text (at offset %zu): the "
              "scene is read up to that line, the rest left out\n",
              path, line, (size_t)(found - text->begin()));
    text->erase(line_start, text->end());
}

} // namespace

void filter_trans(VorlObject *object)
{
    const float radians = 3.141592653589793 / 180;
    // Parents first, each once: no recursion, however deep the tree.
    std::vector<VorlObject *> pending = {object};
    while (!pending.empty()) {
        VorlObject *each = pending.back();
        pending.pop_back();
        set_global_matrix_rotate(each->import_rotation.x * radians,
                                 each->import_rotation.y * radians,
                                 each->import_rotation.z * radians);
        rotate_object_only(each);
        VorlObject *parent = each->parent;
        if (parent && parent->type != OBJECT_WORLD) {
            each->loc.x += parent->loc.x;
            each->loc.y += parent->loc.y;
            each->loc.z += parent->loc.z;
        }
        for (listitem *link = each->vertexlist; link; link = link->next) {
            point3_t &position = ((Vertex *)link->data)->position;
            position.x += each->loc.x;
            position.y += each->loc.y;
            position.z += each->loc.z;
        }
        for (listitem *link = each->childrenlist; link; link = link->next)
            pending.push_back((VorlObject *)link->data);
    }
}

VorlObject *load_lightwave_scene(const char *path)
{
    std::vector<unsigned char> text;
    if (!read_whole_file(path, &text)) {
        load_note("can't open file\n");
        return nullptr;
    }
    CNumericLocale c_numbers;
    cut_at_binary_bytes(path, &text);
    SceneWords words(text);
    std::string word;
    if (!words.next(&word) || word != "LWSC") {
        display_message("'%s' is not a valid Lightwave Scene file", path);
        load_note("'%s' is not a valid Lightwave Scene file\n", path);
        return nullptr;
    }
    VorlObject *scene = vorl_new_world();
    if (!scene)
        return nullptr;
    display_message("loading lightwave scene");
    std::vector<SceneRecord> records = read_records(&words);
    if (!words.non_finite().empty()) {
        load_note("LightWave scene '%s': %s is not a finite number\n", path,
                  words.non_finite().c_str());
        object_free(scene);
        return nullptr;
    }
    // Told only now: a scene refused for a number places nothing.
    for (const SceneRecord &record : records)
        if (record.motion_unread_line)
            load_note("ObjectMotion of '%s' could not be read (line %zu): it is placed at "
                      "its origin\n",
                      record.name.c_str(), record.motion_unread_line);

    const std::string directory = directory_of(path);
    UnreadObjects unread;
    for (SceneRecord &record : records)
        record.object = record_object(record, directory, &unread);
    unread.tell(path);

    std::vector<long> parent = resolve_parents(records);
    // The last child of each record, and of the scene, to append behind.
    std::vector<listitem *> last_child(records.size(), nullptr);
    listitem *last_top = nullptr;
    for (size_t i = 0; i < records.size(); i++) {
        VorlObject *object = records[i].object;
        if (!object)
            continue;
        if (parent[i] >= 0 && !records[parent[i]].object)
            parent[i] = -1;
        listitem *link;
        if (parent[i] >= 0)
            link = last_child[parent[i]] =
                object_add_child_fast(records[parent[i]].object, object, last_child[parent[i]]);
        else
            link = last_top = object_add_child_fast(scene, object, last_top);
        if (!link) {
            object_free(object);
            records[i].object = nullptr;
        }
    }
    for (size_t i = 0; i < records.size(); i++) {
        if (parent[i] >= 0 || !records[i].object)
            continue;
        printf("*filtering toplevel %s\n", records[i].name.c_str());
        filter_trans(records[i].object);
    }
    // Positions and angles read finite may still be beyond a float's range
    // or move the objects' points beyond it.
    if (object_tree_find_non_finite(scene)) {
        load_note("LightWave scene '%s': a position lies beyond the range of numbers\n", path);
        object_free(scene);
        return nullptr;
    }
    // Turned and moved: the normals and centres follow.
    object_calc_normals_force(scene);
    display_message("done");
    return scene;
}

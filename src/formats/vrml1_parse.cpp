// vrml1_parse.cpp: nodes of VRML 1.0 text: node types described in the
// file, DEF/USE with copies, and the top node of a file.

#include "formats/vrml1_parse.h"
#include "formats/vrml1_reader.h"
#include "model/file_text.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <new>
#include <utility>

// The path or name of the file being read, set by start_import. It lies outside the anonymous
// namespace, so it has external linkage.
std::string current_filename;

namespace {

// The types parse_top accepts for the top node, matched through wrl_node_types, so a node whose
// isA lists one of them also passes.
const char *const kTopTypes[] = {"Separator", "WWWAnchor", "Group", nullptr};

// A DEF or USE name: no leading digit, no control character, none of
// blank, quotes, backslash and braces.
bool valid_node_name(const std::string &name)
{
    // "2box" is refused for its leading digit; "my box" is refused below for its blank.
    if (name.empty() || isdigit((unsigned char)name[0]))
        return false;
    // Taken as unsigned char, so bytes from 128 up, other than 127, pass and do not read as
    // negative.
    for (unsigned char c : name)
        if (c < 32 || c == 127 || strchr(" \"'\\{}", c))
            return false;
    return true;
}

// A type name: an upper-case letter, then none of the characters that
// delimit other constructs.
bool valid_type_name(const std::string &type)
{
    // The character search starts at 1, since the first character has just been checked to be a
    // capital.
    if (type.empty() || type[0] < 'A' || type[0] > 'Z')
        return false;
    return type.find_first_of("{}[]'\"#\\&", 1) == std::string::npos;
}

// Reads on to the brace that closes the node being read (comments skipped).
// Results: false at the end of file, after the message.
bool skip_rest_of_node(wrl_parse_ctx &ctx)
{
    // The level starts at 1 because the node's opening brace has already been read. Each '{' adds
    // one and each '}' removes one, so nested nodes are passed over whole.
    for (int level = 1;;) {
        int c = wrl_next_char(ctx, "");
        if (c == EOF) {
            wrl_message("Unexpected end of file (line %d)", ctx.line);
            return false;
        }
        if (c == '{')
            level++;
        else if (c == '}' && --level == 0)
            return true;
    }
}

// A node that failed: kept until the parse ends, since the dictionary may
// name nodes inside it. Results: null.
std::unique_ptr<wrl_node> failed(wrl_parse_ctx &ctx, std::unique_ptr<wrl_node> node)
{
    // The dictionary holds raw pointers (set where a node's body succeeds), and DEF'd nodes inside
    // a failed parent were already entered there. Keeping the parent alive in ctx.released keeps
    // those pointers valid for later USEs.
    ctx.released.push_back(std::move(node));
    return nullptr;
}

// Reads a DEF or USE name into name. Results: false after a message.
bool read_node_name(wrl_parse_ctx &ctx, std::string *name)
{
    // When word_refused is set, the reader has already reported the word, so only a plain end of
    // file is told here.
    if (!wrl_read_word(ctx, WRL_SEP_VALUE)) {
        if (!ctx.word_refused)
            wrl_message("Unexpected end of file when parsing node name (line %d)", ctx.line);
        return false;
    }
    if (!valid_node_name(ctx.word)) {
        wrl_message("Wrong syntax for node name '%s' (line %d)", ctx.word.c_str(), ctx.line);
        return false;
    }
    *name = ctx.word;
    return true;
}

// The size of a subtree (its memory roughly), measured until it passes the
// room left.
struct Extent {
    // Nodes counted, bytes estimated, and levels, with the measured root at level 1.
    size_t nodes = 0;
    size_t bytes = 0;
    int height = 0;
};

size_t field_bytes(const wrl_field &field)
{
    // An estimate, not an exact size. For example, a field holding 100 points adds
    // sizeof(wrl_field), its name, and 1600 bytes (16 per element).
    size_t bytes = sizeof(wrl_field) + field.name.size() + field.text.size() +
                   field.image.pixels.size() + 16 * field.count();
    for (const std::string &word : field.words)
        bytes += word.size();
    return bytes;
}

void measure(const wrl_node &node, int level, size_t node_room, size_t byte_room,
             Extent *extent)
{
    extent->nodes++;
    extent->height = std::max(extent->height, level);
    // Each node adds its struct size, its two names and one pointer slot per child, before its
    // children are measured.
    extent->bytes += sizeof(wrl_node) + node.def_name.size() + node.type.size() +
                     sizeof(node.children[0]) * node.children.size();
    for (const wrl_field &field : node.fields)
        extent->bytes += field_bytes(field);
    for (const auto &child : node.children) {
        // Once either room is passed, measuring stops: that is enough to refuse the copy, and it
        // avoids walking all of a huge source.
        if (extent->nodes > node_room || extent->bytes > byte_room)
            return;
        measure(*child, level + 1, node_room, byte_room, extent);
    }
}

// A copy of the node a USE names, placed at depth; refused when it would
// nest too deep or pass the bounds of the file.
std::unique_ptr<wrl_node> use_copy(wrl_parse_ctx &ctx, const wrl_node &source,
                                   const std::string &name, int depth)
{
    // std::min keeps the subtraction from wrapping below zero when the counts already stand past a
    // bound.
    size_t node_room = kWrlMaxNodes - std::min(kWrlMaxNodes, ctx.nodes_made);
    size_t byte_room = kWrlMaxCopiedBytes - std::min(kWrlMaxCopiedBytes, ctx.bytes_copied);
    Extent extent;
    measure(source, 1, node_room, byte_room, &extent);
    // Too big is fatal: ctx.fatal makes every enclosing node_parse and parse_node_body stop, and
    // parse_top fails the whole file.
    if (extent.nodes > node_room || extent.bytes > byte_room) {
        wrl_message("Can not USE '%s', the copies would pass the limit of %zu nodes or %zu MiB "
                    "per file (line %d)",
                    name.c_str(), kWrlMaxNodes, kWrlMaxCopiedBytes >> 20, ctx.line);
        ctx.fatal = true;
        return nullptr;
    }
    // The copy's root sits at depth, so its deepest node sits at depth + height - 1. For example,
    // at depth 999 with height 3, that is 1001 > 1000, and only this USE is left out, since the
    // error is not fatal.
    if (depth + extent.height - 1 > kWrlMaxDepth) {
        wrl_message("Nodes nested deeper than %d levels (line %d)", kWrlMaxDepth, ctx.line);
        return nullptr;
    }
    // Counted only once the copy is accepted, so a refused USE takes no share of the bounds.
    ctx.nodes_made += extent.nodes;
    ctx.bytes_copied += extent.bytes;
    return wrl_node_copy(source);
}

// True when the file's self-description of a standard node has as many fields as the database's,
// and each of its (type, name) pairs appears there. The order of the fields does not matter.
bool description_matches(const wrl_node_description &own,
                         const wrl_node_description *standard, const std::string &type)
{
    if (!standard || standard->name != type || own.fields.size() != standard->fields.size())
        return false;
    for (const wrl_field_description &field : own.fields) {
        bool found = false;
        for (const wrl_field_description &known : standard->fields)
            found = found || (known.type == field.type && known.name == field.name);
        if (!found)
            return false;
    }
    return true;
}

// Declared ahead of its definition because parse_node_body and node_parse call each other.
std::unique_ptr<wrl_node> node_parse(wrl_parse_ctx &ctx, const std::string *first_word,
                                     int depth);

// A word of small letters in a node that holds nodes: a node type written
// wrongly when a brace follows it (read on as a node), else a field the
// node does not have, told and passed over with its value (a list in
// brackets or one word). Results: whether it is read as a node.
bool unknown_field_is_node(wrl_parse_ctx &ctx, const wrl_node *node)
{
    // Saved first: skipping blanks may pass line ends, and the message should give the field's own
    // line.
    const std::string name = ctx.word;
    const int line = ctx.line;
    int c = wrl_next_char(ctx, " \t\r\n");
    // The brace is put back so that node_parse, called with this word, finds it where it expects
    // the node's opening brace.
    if (c == '{') {
        ctx.put_back();
        return true;
    }
    wrl_message("Unknown field %s in %s (line %d), left out", name.c_str(), node->type.c_str(),
                line);
    // A bracketed list is passed over up to the first ']'; a single value is read as a word and
    // dropped. A '}' or end of file is put back so that the body loop sees the node's end.
    if (c == '[') {
        while ((c = wrl_next_char(ctx, "")) != EOF && c != ']') {
        }
    } else if (c != EOF && c != '}') {
        ctx.put_back();
        wrl_read_word(ctx, WRL_SEP_VALUE);
    } else {
        ctx.put_back();
    }
    return false;
}

// Reads the body of a node after its "{" up to its closing brace.
// Results: false when the node fails (after a message, or at the end of
// file).
bool parse_node_body(wrl_parse_ctx &ctx, wrl_node *node, const wrl_node_description *standard,
                     bool leaf, int depth)
{
    // The fields given so far: a second value of one replaces the first.
    std::vector<const wrl_field *> given;
    for (;;) {
        // Checked on every round, so a fatal error deep inside stops every enclosing body in turn.
        if (ctx.fatal)
            return false;
        // '{' and '[' are in the skip set along with the blanks, so stray opening braces and
        // brackets between fields are passed over.
        int c = wrl_next_char(ctx, " \t\r\n{[");
        if (c == EOF) {
            wrl_message("Unexpected end of file when parsing field (line %d)", ctx.line);
            return false;
        }
        if (c == '}')
            return true;
        // Put back so that the word reader starts with this character.
        ctx.put_back();
        if (!wrl_read_word(ctx, WRL_SEP_NODE)) {
            if (ctx.word_refused)
                continue;  // reported; its characters are passed over
            wrl_message("Unexpected end of file when parsing field (line %d)", ctx.line);
            return false;
        }
        // A standard node's "fields [ ... ]" is read and compared, but the database's fields stay
        // in force; a mismatch is only remarked. A description that cannot be read fails the node.
        if (ctx.word == "fields") {
            wrl_node_description own;
            if (!wrl_description_parse(&own, ctx)) {
                wrl_message("Error when describing a standard node (line %d)", ctx.line);
                return false;
            }
            if (!description_matches(own, standard, node->type))
                wrl_remark("Self-description of a standard node does not match the specification, "
                       "keeping the one from the specification (line %d)",
                       ctx.line);
            continue;
        }
        // The pointers in given stay valid, since fields is not resized while the body is read. A
        // repeat is told, and its value is then parsed over the first.
        if (wrl_field *field = node->field(ctx.word.c_str())) {
            if (std::find(given.begin(), given.end(), field) != given.end())
                wrl_message("Field %s given twice in %s (line %d), its first value left out",
                            ctx.word.c_str(), node->type.c_str(), ctx.line);
            else
                given.push_back(field);
            wrl_field_parse(field, ctx);
            continue;
        }
        // Node types begin with a capital, field names with a small letter.
        const bool field_name = !ctx.word.empty() && islower((unsigned char)ctx.word[0]);
        // In a leaf, any unknown word ends the node: the rest is skipped to its brace, and the
        // node is kept with the fields read so far. For example, in "Cube { width 1 foo 2 height 3
        // }", width is 1 and height keeps its default of 2.
        if (leaf) {
            if (field_name)
                wrl_message("Unknown field %s in %s (line %d), the rest of the node left out",
                            ctx.word.c_str(), node->type.c_str(), ctx.line);
            else if (!valid_type_name(ctx.word))
                wrl_message("Unexpected %s in %s (line %d), the rest of the node left out",
                            ctx.word.c_str(), node->type.c_str(), ctx.line);
            else
                wrl_message("Found %s inside %s, which holds no nodes (line %d), the rest of the "
                            "node left out",
                            ctx.word.c_str(), node->type.c_str(), ctx.line);
            skip_rest_of_node(ctx);
            return true;
        }
        // In a node that holds nodes, any word that is not a lower-case field (a type, DEF, USE,
        // NULL) is read as a child node.
        if (field_name && !unknown_field_is_node(ctx, node))
            continue;
        std::string word = ctx.word;
        // A child that yields nothing (a failure, NULL, an unknown or refused USE) is dropped, and
        // the body goes on.
        if (auto child = node_parse(ctx, &word, depth + 1)) {
            child->parent = node;
            node->children.push_back(std::move(child));
        }
    }
}

std::unique_ptr<wrl_node> node_parse(wrl_parse_ctx &ctx, const std::string *first_word,
                                     int depth)
{
    if (ctx.fatal)
        return nullptr;
    std::string word;
    if (first_word) {
        word = *first_word;
    } else {
        if (!wrl_read_word(ctx, WRL_SEP_NODE)) {
            // An empty word at the end of file is left for the caller to report.
            if (!ctx.word_refused && !ctx.word.empty())
                wrl_message("Unexpected end of file when parsing node type (line %d)", ctx.line);
            return nullptr;
        }
        word = ctx.word;
    }
    // NULL makes no node and counts toward no bound.
    if (word == "NULL")
        return nullptr;
    // A USE gives a copy of the node most recently DEF'd under the name. It is counted by use_copy
    // through its extent rather than by the counter below, and the copy is not entered in the
    // dictionary.
    if (word == "USE") {
        std::string name;
        if (!read_node_name(ctx, &name))
            return nullptr;
        wrl_trace(1, "Using node of with name '%s'", name.c_str());
        auto found = ctx.dictionary.find(name);
        if (found == ctx.dictionary.end()) {
            wrl_message("Can not USE '%s', it has never been DEF'ined (line %d)", name.c_str(),
                   ctx.line);
            return nullptr;
        }
        return use_copy(ctx, *found->second, name, depth);
    }

    // Counted before the node is made. Passing the bound is fatal for the whole file.
    if (++ctx.nodes_made > kWrlMaxNodes) {
        wrl_message("More than %zu nodes in the file (line %d)", kWrlMaxNodes, ctx.line);
        ctx.fatal = true;
        return nullptr;
    }
    auto node = std::make_unique<wrl_node>();
    // After DEF come the name, then the type word.
    if (word == "DEF") {
        if (!read_node_name(ctx, &node->def_name))
            return failed(ctx, std::move(node));
        wrl_trace(1, "Defining node with name '%s'", node->def_name.c_str());
        if (!wrl_read_word(ctx, WRL_SEP_NODE)) {
            if (!ctx.word_refused)
                wrl_message("Unexpected end of file when parsing node type (line %d)", ctx.line);
            return failed(ctx, std::move(node));
        }
        word = ctx.word;
    }
    if (!valid_type_name(word)) {
        wrl_message("Wrong syntax for node type - %s (line %d)", word.c_str(), ctx.line);
        return failed(ctx, std::move(node));
    }
    // After a type other than '{', the character read is not put back.
    int c = wrl_next_char(ctx, WRL_SEP_VALUE);
    if (c == EOF) {
        wrl_message("Unexpected end of file when parsing '{' (line %d)", ctx.line);
        return failed(ctx, std::move(node));
    }
    if (c != '{') {
        wrl_message("No opening brace after node type - %s (line %d)", word.c_str(), ctx.line);
        return failed(ctx, std::move(node));
    }
    node->type = word;
    node->line = ctx.line;
    wrl_trace(1, "Parsing node of type '%s'", word.c_str());
    // Checked after the brace is read, so skip_rest_of_node can pass over the whole body and the
    // parse goes on after this node.
    if (depth > kWrlMaxDepth) {
        wrl_message("Nodes nested deeper than %d levels (line %d)", kWrlMaxDepth, ctx.line);
        skip_rest_of_node(ctx);
        return failed(ctx, std::move(node));
    }

    // A standard type copies the prototype's fields, with defaults already parsed, and takes its
    // leaf flag from bit 0. Any other type must open with "fields [ ... ]" and stays a leaf, since
    // leaf is never cleared for it.
    const wrl_node_description *standard = wrl_find_description(word);
    bool leaf = true;
    if (standard) {
        // It cannot be nullptr here: standard was found for the same word.
        node->fields = wrl_new_standard_node(word)->fields;
        leaf = standard->flags & 1;
    } else {
        if (!wrl_read_word(ctx, WRL_SEP_NODE)) {
            if (!ctx.word_refused)
                wrl_message("Unexpected end of file when parsing '{' (line %d)", ctx.line);
            return failed(ctx, std::move(node));
        }
        if (ctx.word != "fields") {
            wrl_message("Unknown node type %s (line %d), left out with all it holds", word.c_str(),
                        ctx.line);
            // When the next word is "}", the body has already closed; otherwise it is skipped to
            // its closing brace.
            if (ctx.word != "}")
                skip_rest_of_node(ctx);
            return failed(ctx, std::move(node));
        }
        wrl_node_description own;
        if (!wrl_description_parse(&own, ctx)) {
            wrl_message("Unrecognized node type - %s (line %d)", word.c_str(), ctx.line);
            return failed(ctx, std::move(node));
        }
        // Fields from a file's description have no defaults, so their values start zero or empty.
        node->fields = wrl_node_init_fields(own);
    }
    if (!parse_node_body(ctx, node.get(), standard, leaf, depth))
        return failed(ctx, std::move(node));
    // Entered only after the whole body succeeded, so a node cannot USE itself or an enclosing
    // node still being read. A later DEF of the same name replaces the entry. The raw pointer
    // stays valid when ownership moves to the parent, since the node itself does not move.
    if (!node->def_name.empty())
        ctx.dictionary[node->def_name] = node.get();
    return node;
}

void show_failure()
{
    display_message("Importing VRML1 file FAILED");
}

// The next character after a top-level node. A closing brace there closes
// no node: one too many inside ended the node before it early, and what
// follows is read outside the properties and transforms it should follow.
int next_top_char(wrl_parse_ctx &ctx)
{
    int c;
    bool told = false;
    // Each stray '}' is passed over, and it is told once per call. The first other character has
    // already been taken, so callers put it back.
    while ((c = wrl_next_char(ctx, " \t\r\n")) == '}') {
        if (!told)
            wrl_message("A closing brace that closes no node (line %d), the nodes before it may "
                        "end early",
                        ctx.line);
        told = true;
    }
    return c;
}

// Reads the heading line, the top node and any further top-level nodes.
std::unique_ptr<wrl_node> parse_top(wrl_parse_ctx &ctx)
{
    // Blanks and stray closing braces before the heading are passed over.
    int c;
    do
        c = ctx.take();
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '}');
    if (c == EOF) {
        wrl_message("Unexpected end of file when parsing '#' (line %d)", ctx.line);
        show_failure();
        return nullptr;
    }
    if (c == '#') {
        std::string heading;
        // At most 510 characters of the heading are kept.
        while (heading.size() < 510) {
            c = ctx.take();
            if (c == EOF || c == 0xFF) {
                wrl_message(c == EOF ? "Unexpected end of file in the heading line (line %d)"
                                     : "A byte 0xFF in the heading line (line %d)",
                            ctx.line);
                show_failure();
                return nullptr;
            }
            // A line end or a zero byte ends the heading.
            if (c == '\n' || c == '\r' || c == 0)
                break;
            heading += (char)c;
        }
        // The program's own VRML 2.0 files share the suffix: their nodes
        // are of another language, which this reader would turn into a
        // flood of faults and an empty scene.
        if (strncasecmp(heading.c_str(), "VRML V2.0", 9) == 0) {
            wrl_message("The file is VRML 2.0 (its heading line \"#%s\"), which is not read: "
                        "only VRML 1.0 and Inventor 2.1 are",
                        heading.c_str());
            show_failure();
            return nullptr;
        }
        // Inventor's binary form holds its fields as bytes after this line.
        if (strncasecmp(heading.c_str(), "Inventor ", 9) == 0 && heading.size() > 7 &&
            strcasecmp(heading.c_str() + heading.size() - 7, " binary") == 0) {
            wrl_message("The file is binary Inventor (its heading line \"#%s\"), which is not "
                        "read: only VRML 1.0 and Inventor 2.1 text are",
                        heading.c_str());
            show_failure();
            return nullptr;
        }
        // Any other heading is only remarked, and the parse goes on. Without a '#', the character
        // is put back and read as the start of the top node.
        if (heading != "VRML V1.0 ascii" && heading != "Inventor V2.1 ascii")
            wrl_remark("File does not starts with a valid VRML heading line,\ntrying to continue as "
                   "VRML 1.0 anyhow...");
    } else {
        ctx.put_back();
    }

    // The top node sits at depth 1.
    std::unique_ptr<wrl_node> top = node_parse(ctx, nullptr, 1);
    if (!top) {
        if (!ctx.fatal)
            wrl_message("Could not parse any top node");
        show_failure();
        return nullptr;
    }
    if (next_top_char(ctx) != EOF) {
        wrl_remark("Adding additional topmost node");
        std::unique_ptr<wrl_node> wrapper = wrl_new_standard_node("Separator");
        ctx.put_back();
        top->parent = wrapper.get();
        wrapper->children.push_back(std::move(top));
        while (!ctx.fatal && next_top_char(ctx) != EOF) {
            ctx.put_back();
            if (auto node = node_parse(ctx, nullptr, 1)) {
                node->parent = wrapper.get();
                wrapper->children.push_back(std::move(node));
            }
        }
        top = std::move(wrapper);
    }
    // A fatal error in any top-level node fails the whole file, even when the first top node was
    // read.
    if (ctx.fatal) {
        show_failure();
        return nullptr;
    }
    // A wrapper made above is always a Separator, so this can refuse only a single top node.
    if (!wrl_node_types(top.get(), kTopTypes)) {
        wrl_message("wrl_parse: Top node is not of an allowed type!");
        return nullptr;
    }
    return top;
}

// Runs the parse; exhausted memory fails the import.
std::unique_ptr<wrl_node> parse_guarded(wrl_parse_ctx &ctx)
{
    // Memory exhausted anywhere in the parse, vector growth included, ends here. ctx still owns
    // its released nodes and frees them with itself.
    try {
        return parse_top(ctx);
    } catch (const std::bad_alloc &) {
        wrl_message("Not enough memory to create new node");
        show_failure();
        return nullptr;
    }
}

// The first call to wrl_build_description_db builds the database, so that is done before any node
// is read.
void start_import(const char *path)
{
    wrl_remark("VRML Parsing %s", path);
    display_message("Importing VRML1 file...");
    wrl_build_description_db();
    current_filename = path;
}

}  // namespace

// Reads "[ type name, type name, ... ]" into a nameless description with flags 3. Each field gets
// no allowed words and no default. "[ ]" gives no fields and 1. On any failure the fields are
// emptied and the result is 0.
int wrl_description_parse(wrl_node_description *description, wrl_parse_ctx &ctx)
{
    description->name.clear();
    description->flags = 3;
    description->fields.clear();
    int c = wrl_next_char(ctx, WRL_SEP_VALUE);
    if (c == EOF) {
        wrl_message("Unexpected end of file when parsing node description (line %d)", ctx.line);
        return 0;
    }
    if (c != '[') {
        wrl_message("Node description must start with a '['");
        return 0;
    }
    c = wrl_next_char(ctx, WRL_SEP_VALUE);
    if (c == EOF) {
        wrl_message("Unexpected end of file while parsing node descrition (line %d)", ctx.line);
        return 0;
    }
    if (c == ']')
        return 1;
    ctx.put_back();
    for (;;) {
        // -1 marks that no type word was read; that case falls through to the end-of-file message
        // below unless the reader refused the word.
        int type = -1;
        if (wrl_read_word(ctx, WRL_SEP_ELEMENT)) {
            type = wrl_field_type_code(ctx.word);
            if (type < 0) {
                wrl_message("'%s' is an unknown field type (line %d)", ctx.word.c_str(), ctx.line);
                break;
            }
        }
        if (type >= 0 && wrl_read_word(ctx, WRL_SEP_ELEMENT)) {
            description->fields.push_back({type, ctx.word, nullptr, ""});
            // Each pair is followed by ',' or ']'. For example, "[ SFFloat radius, SFLong count ]"
            // gives two fields, radius and then count.
            c = wrl_next_char(ctx, WRL_SEP_VALUE);
            if (c == ']')
                return 1;
            if (c == ',')
                continue;
            // The end of file falls through to the end-of-file message below.
            if (c != EOF) {
                wrl_message("Missing coma after field description (line %d)", ctx.line);
                break;
            }
        }
        if (!ctx.word_refused)
            wrl_message("Unexpected end of file when parsing node description (line %d)", ctx.line);
        break;
    }
    // Emptied so that a partly read list is never used.
    description->fields.clear();
    return 0;
}

// A linear search that returns the first field with the name, so in a file's own description that
// repeats a name, the first one wins.
wrl_field *wrl_node::field(const char *name)
{
    for (wrl_field &field : fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

const wrl_field *wrl_node::field(const char *name) const
{
    // The const_cast is sound because the non-const overload does not modify the node.
    return const_cast<wrl_node *>(this)->field(name);
}

// Returns the matching entry of names: by the node's own type first, then by the words of an isA
// field of type MFString, in their order. The result is nullptr for a null node, an empty type or
// no match. No database type has an isA field, so only a file's own description can supply one.
const char *wrl_node_types(const wrl_node *node, const char *const *names)
{
    if (!node || node->type.empty())
        return nullptr;
    for (const char *const *name = names; *name; name++)
        if (node->type == *name)
            return *name;
    const wrl_field *isa = node->field("isA");
    if (!isa || isa->type != WRL_MFSTRING)
        return nullptr;
    for (const std::string &word : isa->words)
        for (const char *const *name = names; *name; name++)
            if (word == *name)
                return *name;
    return nullptr;
}

const char *wrl_node_type(const wrl_node *node, const char *name)
{
    // A one-name list for wrl_node_types.
    const char *const names[] = {name, nullptr};
    return wrl_node_types(node, names);
}

// A deep copy of the node. line is not copied, so it stays 0, and the root copy has no parent; the
// caller places it. Each child's parent points at its copied parent.
std::unique_ptr<wrl_node> wrl_node_copy(const wrl_node &node)
{
    auto copy = std::make_unique<wrl_node>();
    copy->def_name = node.def_name;
    copy->type = node.type;
    copy->fields = node.fields;
    copy->children.reserve(node.children.size());
    for (const auto &child : node.children) {
        copy->children.push_back(wrl_node_copy(*child));
        copy->children.back()->parent = copy.get();
    }
    return copy;
}

// UTF-16 text is refused before any reading, and a byte-order mark is skipped. The file is closed
// once the parse returns.
std::unique_ptr<wrl_node> wrl_parse_file(const char *path)
{
    start_import(path);
    FILE *file = fopen(path, "r");
    if (!file) {
        wrl_message("Could not open file");
        show_failure();
        return nullptr;
    }
    if (file_begins_utf16(file)) {
        wrl_message("%s", kUtf16TextRefused);
        show_failure();
        fclose(file);
        return nullptr;
    }
    skip_byte_order_mark(file);
    wrl_parse_ctx ctx(file, 1);
    std::unique_ptr<wrl_node> top = parse_guarded(ctx);
    fclose(file);
    return top;
}

// The same parse from text in memory. name is used only for messages and current_filename.
std::unique_ptr<wrl_node> wrl_parse_string(const std::string &text, const char *name)
{
    start_import(name);
    wrl_parse_ctx ctx(text.data(), text.size(), 1);
    return parse_guarded(ctx);
}

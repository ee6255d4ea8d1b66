// vrml1_parse.h: the reader of VRML 1.0 and Inventor 2.1 text files.
//
// The reader turns the text into a tree of generic nodes whose fields are
// typed by a node-description database (the standard node types plus the
// types a file describes itself). The scene builder walks the tree.
//
// The text is outside data: nesting depth, the nodes a file may create
// (USE copies included), word lengths and image sizes are bounded, and every
// problem is reported on standard output and recovered from as far as the
// format allows.
#pragma once

#include "formats/vrml1_nodes.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// The path of the file being (or last) imported; textures are looked for
// relative to it.
extern std::string current_filename;

// Reads the file at path into a node tree: checks the heading line, parses
// the top node, wraps several top-level nodes in a Separator and checks that
// the top node is a Separator, WWWAnchor or Group. Prints the diagnostics,
// shows the status messages and sets current_filename.
// Results: the top node, or null when the file gave no usable top node.
std::unique_ptr<wrl_node> wrl_parse_file(const char *path);

// The same for a text held in memory (line numbers from 1); name stands for
// the path in messages and current_filename.
std::unique_ptr<wrl_node> wrl_parse_string(const std::string &text,
                                           const char *name = "<text>");

// The database of the standard node types, in order (built on first use and
// kept for the life of the process).
const std::vector<wrl_node_description> &wrl_build_description_db();
// The database entry of that type name, or null.
const wrl_node_description *wrl_find_description(const std::string &type);

// Returns the entry of the null-terminated names equal to the node's type;
// failing that, when the node has an MFString field "isA", the first entry
// equal to one of its words (in the order of the words); else null (also
// for a null node or a node without a type).
const char *wrl_node_types(const wrl_node *node, const char *const *names);
// The same for one name: name or null.
const char *wrl_node_type(const wrl_node *node, const char *name);

// A new node of a standard type with its fields at their defaults; null
// when the type is not in the database.
std::unique_ptr<wrl_node> wrl_new_standard_node(const std::string &type);

// A deep copy of the node (names, fields, children); the copy has no parent.
std::unique_ptr<wrl_node> wrl_node_copy(const wrl_node &node);


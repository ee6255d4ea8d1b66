// vrml1_nodes.h: the records of the VRML 1.0 reader: the generic node tree, its typed
// fields and the node descriptions that type them; the reader's trace.
#pragma once

#include "model/plugin_api.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// A colour of three floats, each within 0 to 1.
struct Vorlrgb_t {
    float r, g, b;
};

// Field type codes: the position of the type's name in wrl_field_type_names.
enum wrl_field_type {
    WRL_SFBITMASK = 0,
    WRL_SFBOOL = 1,
    WRL_SFCOLOR = 2,
    WRL_SFENUM = 3,
    WRL_SFFLOAT = 4,
    WRL_SFIMAGE = 5,
    WRL_SFLONG = 6,
    WRL_SFMATRIX = 7,
    WRL_SFROTATION = 8,
    WRL_SFSTRING = 9,
    WRL_SFVEC2F = 10,
    WRL_SFVEC3F = 11,
    WRL_MFCOLOR = 12,
    WRL_MFFLOAT = 13,
    WRL_MFLONG = 14,
    WRL_MFSTRING = 15,
    WRL_MFVEC2F = 16,
    WRL_MFVEC3F = 17,
    WRL_FIELD_TYPE_COUNT = 18
};

// The type names, indexed by code ("SFBitMask" … "MFVec3f").
extern const char *const wrl_field_type_names[WRL_FIELD_TYPE_COUNT];

// Bounds on what one file may make the reader build.
constexpr int kWrlMaxDepth = 1000;             // nesting of nodes
constexpr size_t kWrlMaxNodes = 1000000;       // nodes per file, USE copies included
constexpr size_t kWrlMaxCopiedBytes = size_t(256) << 20;  // memory USE copies may take per file
constexpr size_t kWrlWordMax = 1023;            // characters of one word
constexpr size_t kWrlMaxImageBytes = size_t(1) << 28;  // pixel bytes of one SFImage

// An SFMatrix read as m11 m12 … m44 (four rows of four).
struct wrl_matrix {
    float rotation[9];     // m11 m12 m13 m21 m22 m23 m31 m32 m33
    float translation[3];  // m41 m42 m43
    float column4[4];      // m14 m24 m34 m44
};

// An SFImage: pixels holds width × height × components bytes, row by row,
// each pixel's components most significant byte first (empty when the
// product is 0).
struct wrl_image {
    int32_t width = 0, height = 0, components = 0;
    std::vector<unsigned char> pixels;
};

// A field of a node. Only the members of its type hold its value:
//   SFBitMask  words (the flags set)     MFColor   colors
//   SFBool     integer (0 or 1)          MFFloat   floats
//   SFColor    color                     MFLong    longs
//   SFEnum     text                      MFString  words
//   SFFloat    number                    MFVec2f   points (x and y used)
//   SFImage    image                     MFVec3f   points
//   SFLong     integer
//   SFMatrix   matrix
//   SFRotation rotation (axis x, y, z, angle in radians)
//   SFString   text
//   SFVec2f    vec (x and y used)
//   SFVec3f    vec
// An empty MF list has no elements.
struct wrl_field {
    std::string name;
    int type = 0;
    const char *const *allowed = nullptr;  // null-terminated words, or none: any word

    std::vector<std::string> words;
    std::string text;
    int32_t integer = 0;
    float number = 0;
    Vorlrgb_t color = {0, 0, 0};
    point3_t vec = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 0};
    wrl_matrix matrix = {};
    wrl_image image;
    std::vector<Vorlrgb_t> colors;
    std::vector<float> floats;
    std::vector<int32_t> longs;
    std::vector<point3_t> points;

    // The number of list elements (MF types), or 0.
    size_t count() const;
};

// A field of a node description; default_text is parsed like a value in a
// file (empty: no default, the value stays zero or empty).
struct wrl_field_description {
    int type = 0;
    std::string name;
    const char *const *allowed = nullptr;
    std::string default_text;
};

// A node type: the standard ones come from the database; a description read
// from a file has no name. Bit 0 of flags marks a leaf (no child nodes).
struct wrl_node_description {
    std::string name;
    int flags = 0;
    std::vector<wrl_field_description> fields;
};

// A node of the tree: one field per field of its description, in order, and
// its children in file order. A node owns its fields and children.
struct wrl_node {
    std::string def_name;  // empty unless defined with DEF
    std::string type;
    int line = 0;  // where its type word stands in the file (0: made by the reader)
    std::vector<wrl_field> fields;
    std::vector<std::unique_ptr<wrl_node>> children;
    wrl_node *parent = nullptr;

    // The field of that name, or null.
    wrl_field *field(const char *name);
    const wrl_field *field(const char *name) const;
};

// Says what the file's text made the reader leave out or refuse (a value,
// a node and what it holds, the whole file), with the line where the text
// shows one: printed on standard output, ended by a line end so that
// consecutive ones stay apart, and kept for the box the load ends with
// (model/load_notes.h).
void wrl_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same for a value that could not be read and whose default is kept:
// told after what was left out.
void wrl_default(const char *format, ...) __attribute__((format(printf, 1, 2)));
// A remark that loses nothing (the file's name, a heading that is not the
// usual one): printed on standard output only, ended by a line end.
void wrl_remark(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Prints "Debug (%d): %s\n" on standard error when level does not exceed
// the trace threshold (0: nothing is printed).
void wrl_trace(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

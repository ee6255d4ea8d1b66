// texture.h: images and the texture registry
#pragma once

#include "model/entity.h"
#include "model/plugin_api.h"

#include <string>
#include <vector>

class VorlObject;

// ===========================================================================
// image.cpp: images (entity class "image")
// ===========================================================================

// A picture read from a file: a registered texture or a view's background.
// new_vorlimage, free_vorlimage and the vorl_image_* accessors are in
// vorl_plugin.h.
class VorlImage : public VorlGlobalEntity {
public:
    int width = 0;
    int height = 0;
    int depth = 0;                 // bytes per pixel: 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA
    unsigned char *data = nullptr; // width x height x depth bytes from malloc, owned
    int index = 0;                 // GL texture name; 0 until first built
    char *name = nullptr;          // the file read (myalloc text, owned)
    int amask = 0;                 // alpha-mask flags
    char *origname = nullptr;      // the name as asked for (myalloc text or NULL)
    int userdata = 0;              // free for the caller

    // Class "image", an empty name / a copy of name (NULL: empty).
    VorlImage();
    explicit VorlImage(const char *name);
    // Frees data, name and origname.
    ~VorlImage() override;
    VorlImage(const VorlImage &) = delete;
    VorlImage &operator=(const VorlImage &) = delete;

    // Vetoes, with a printed line, script writes to width, height, depth
    // and data, which must keep describing the pixel buffer.
    int set_value_check(VorlResource *resource, void *value) override;
};

// Makes the "image" class descriptor with its eight resources and
// registers it; called by init_classes.
VorlClass *init_and_register_class_image();

// ===========================================================================
// texture.cpp: images and the texture registry
// ===========================================================================

// Texture ids are positions in texture[0 .. numtextures - 1]; entries are
// replaced by reloading but never removed. The array grows by 20.
extern VorlImage **texture;
extern int numtextures;
extern int maxtextures;

// vorl_register_texture_loader, vorl_get_texture_loader_by_suffix,
// vorl_get_num_textures, texture_id_to_image, texture_id_to_name and
// object_texture_set are in vorl_plugin.h.

struct vorl_texture_loader_t {
    char *suffixes;    // ".rgb .rgba": with the dot, blank-separated (owned)
    char *description; // for the file dialog (owned)
    vorl_texture_load_func load;
};
// vorl_texture_loader_t*, the most recently registered first.
extern listitem *vorl_texture_loader_list;
// The GIF, SGI and BMP loaders, in that order; once, before the plug-ins.
// The table is the formats' (formats/format_table.cpp).
void vorl_register_builtin_texture_loaders();

// Reads one image through the loader of the file's suffix (the last dot of
// its file part; first a loader whose suffixes text is exactly the suffix,
// then one with the suffix among its words, both in any case).
// Results: the new image, not registered, with a copy of origname and
// slashes for backslashes in both names; NULL when it cannot be read.
// Side effects: "loading texture %s" in the status line, replaced by
// "texture %s not loaded: <reason>" (or without a reason when the loader
// gave none) when the loader returns NULL; a name without a
// suffix shows the "texture_read:I need a filename ..." dialog; the first
// suffix without a loader in the run prints the loaders and shows the
// "Sorry, there is no texture loader ..." dialog (later ones: nothing).
VorlImage *texture_read(const char *filename, const char *origname);
// A loader's reason for the NULL it is about to return, for texture_read's
// status line (the first reason of a read counts; NULL is none).
void texture_read_refused(const char *reason);
// The id of the texture registered under filename, else of the file newly
// read and registered (built in every view, added to the texture menu,
// watch_texture told). Results: the id; -1 when the file cannot be read.
int add_new_texture_opt(const char *filename, const char *origname);
// The id of an image without pixels registered under filename that keeps
// the names of a texture a model names and that could not be read, so that
// the model's objects keep it and a save writes it back; a later
// add_new_texture_opt of the name reads the file again into the same id.
// It is not built, not listed in the texture menu and not told to the
// scripts. Results: the id (the one registered under the name, if any);
// -1 for an empty name or when the registry cannot grow.
int texture_register_unread(const char *filename, const char *origname);
// As add_new_texture_opt, but a registered file is read again ("reloading
// texture %s" printed) into the same image: id, handle and GL name stay,
// and a failed read keeps the old pixels. Also the row add_new_texture.
int add_new_texture_reload(const char *filename, const char *origname);
// add_new_texture_opt, then object_texture_set on the object's tree.
// Results: 1; 0 after "can't assign texture %s" on standard error when the
// file cannot be read, or after object_texture_set's refusal.
// Side effects: a file that cannot be read is still registered, as an image
// without pixels that keeps its names, and set on the tree, so that a save
// writes the name back; asking for it again reads the file again.
int object_set_init_texture(VorlObject *object, const char *fullname, const char *origname);
// Clears has_texture on the object, its descendants and their subdivided
// copies.
void object_texture_clear(VorlObject *object);
// As texture_id_to_name, for origname (may be NULL for a valid id).
const char *texture_id_to_origname(int id);
// The first id whose image name is exactly name, or -1.
int texture_find_by_name(const char *name);
// Prints the registry, one line per texture.
void print_textures();
// Does nothing (the menu gets one entry per texture as it is added).
void create_texture_menu();

// The texture file that a model file names, found as: an absolute name;
// a name with a path, below the model's directory; the file part in the
// model's directory, in its "textures" directory, in $VORL_HOME/textures.
// Only regular files count.
// Results: the path (valid until the next call), or NULL.
const char *search_texture(const char *modelfile, const char *texturename);
// Why search_texture found nothing: "file not found", or the first place
// it looked that holds something other than a regular file (a folder, a
// pipe), named.
std::string texture_not_found_reason(const char *modelfile, const char *texturename);
// The texture name to store in a model file: the path below the model's
// directory (which must end at a separator there), else the file part when
// search_texture finds it from the model, else the full path.
// Results: a text valid until the next call.
const char *search_texture_save(const char *modelfile, const char *texturefile);
// Searches the texture a model file names and shows it on the object's
// tree (none for a NULL object), loading it unless registered.
// Results: 1; 0 after "can't load texture file: %s" (not found), "can't
// assign texture %s" on standard error (unreadable) or object_texture_set's
// refusal.
// Side effects: a texture not found or not read goes to the open texture
// report (model/texture_load_report.h) and is kept on the tree as
// object_set_init_texture keeps it, not found under the place the model
// names (the name joined to the model's directory unless absolute).
int search_and_set_texture(VorlObject *object, const char *modelfile, const char *texturename);
// The pairs (description, patterns) of the texture dialog, ended by NULL:
// every loader's suffixes together, each loader, then all files. The texts
// live in suffixes_all and the loader records.
std::vector<const char *> texture_filters(std::string &suffixes_all);
// vorl search_and_set_new_texture geometryfilename texturename: searches
// the texture from the model file and loads it (without reload, origname
// the texture name); sets it on no object and answers nothing.
int search_and_set_new_texture(const char *modelfile, const char *texturename);

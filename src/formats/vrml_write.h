// vrml_write.h: what the VRML 1.0 and VRML 2.0 writers share.
#pragma once

#include "formats/exact_printf.h"
#include "formats/formats.h"
#include "formats/text_write.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The writers print their numbers through exact_fprintf (model/file_text.h):
// "%g" below is its "%g", the text that reads back as the same float.

namespace vrml_write {

// What the preferences ask of the writers (output_vrml_normals,
// output_vrml_textures, vrml1_flexsim_mode, vrml2_use_object_name_as_desc)
// and the path that texture names are given for.
struct Options {
    const char *path;
    bool normals;
    bool textures;
    bool flexsim;
    bool name_as_description;
};
Options options_for(const char *path);

// The text inside a VRML 2.0 string (or a RenderMan one): '"' as \" and,
// with backslash set, '\' as \\.
std::string quoted(const char *text, bool backslash);
// A VRML 1.0 or Inventor string value, quotes included. Its readers (ours
// and Coin) take a backslash before a double quote as a quote and keep
// every other backslash as it is, so a quote is written \" and backslashes
// stay. A quoted text cannot end in a backslash (it would take the closing
// quote with it): such a text is written as a bare word when it holds no
// blank, control character, brace, bracket, comma or "#" and does not
// begin with a quote, which both readers take as it is; otherwise a blank
// follows the last backslash inside the quotes, the nearest text that
// every reader reads.
std::string vrml1_string(const char *text);
// The text on one comment line: carriage returns and line feeds as blanks.
std::string comment(const char *text);

// An object's polygons and its lines (closed and open), each list in the
// reverse of the object's surface order, and its vertices numbered once in
// their index words.
class ObjectSurfaces
{
  public:
    explicit ObjectSurfaces(VorlObject *object);
    std::vector<Surface *> polygons;
    std::vector<Surface *> lines;
    // The position of the corner's vertex in the object's vertex list; -1
    // for a vertex that is not the object's own: such a corner is left out
    // of every list, so that the lists stay parallel.
    int vertex_number(const svertex_t *corner) const;

  private:
    VorlObject *object_;
    std::vector<Vertex *> vertices_;
};

// opener, " { \npoint [\n", the object's vertices as "%g %g %g" separated by
// ",\n", then "]\n}\n".
void write_points(FILE *file, const char *opener, VorlObject *object);
// Per surface its corners' vertex numbers as "%d, " (a closed line repeats
// its first), then "-1"; surfaces separated by separator; then "]".
void write_coord_index(FILE *file, const ObjectSurfaces &object,
                       const std::vector<Surface *> &surfaces, const char *separator);
// "\n    vector [ \n", the polygons' corner normals (the surface normal on
// a flat polygon) as "%g %g %g", ", " between corners and ",\n" between
// polygons, then "\n]\n}\n".
void write_corner_normals(FILE *file, const ObjectSurfaces &object);
// head, then the polygons' corners numbered from 0 as "%d, ", "-1" after
// each polygon, ",\n" between polygons, then "]\n".
void write_corner_numbers(FILE *file, const char *head, const ObjectSurfaces &object);
// "\n    point [ \n", the polygons' corners' u and v, times scale_u and
// scale_v, as "%g %g", each followed by ", " except the very last, "\n"
// after each polygon, then "\n]\n}\n".
void write_texture_points(FILE *file, const ObjectSurfaces &object, float scale_u, float scale_v);

// The name a file gives the object's texture (relative to path where it can
// be): "" when the id names none.
std::string texture_name(VorlObject *object, const char *path);

// Writes options.path through save_file_safely: "Generating VRML (with
// normals or no normals, with texture support or no texture support)" once
// the file is open, then write. Results: 1 and "written file %s"; 0 and "can't open
// file for writing" or "can't write file %s" (the old file is then kept).
int save(const Options &options, const std::function<void(FILE *)> &write);

// The tree walk the writers nest their blocks by.
using text_write::walk_nested;

} // namespace vrml_write

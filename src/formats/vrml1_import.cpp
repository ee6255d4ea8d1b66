// The VRML 1.0 / Inventor 2.1 importer: reads the file into a node tree,
// rearranges it and builds a world container from it.
#include "formats/vrml1_build.h"
#include "model/file_text.h"
#include "model/load_notes.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/world.h"

#include <cstdio>

const char vorl_import_vrml_info[] =
    "internal, v1.23, reads VRML 1.0 and Inventor 2.1 text files";

VorlObject *vorl_import_vrml(char *path)
{
    std::unique_ptr<wrl_node> top = wrl_parse_file(path);
    if (!top)
        return nullptr;
    printf("VRML Objectification in %s", path);
    wrl_objectify(top.get());
    display_message("Assembling Vorl structure...");
    VorlObject *world = new_object(OBJECT_WORLD);
    if (!world)
        return nullptr;
    wrl_build_reset();
    const int built = wrl_build_node(top.get(), world, 0);
    wrl_build_reset();
    top.reset();
    // Numbers read finite may still multiply up to infinities.
    const bool finite = !built || !object_tree_find_non_finite(world);
    if (!finite)
        load_note("VRML import: a position lies beyond the range of numbers\n");
    if (!built || !finite) {
        object_free(world);
        display_message("Importing VRML1 file FAILED");
        return nullptr;
    }
    display_message("Calculating normals...");
    object_calc_normals_force(world);
    display_message("Done");
    return world;
}

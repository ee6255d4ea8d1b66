// surface_attributes.h: material, shading, sides, type, facing and texture of the selection
#pragma once

#include "model/plugin_api.h"
#include "shell/undo.h"

#include <vector>

// ===========================================================================
// surface_attributes.cpp: material, shading, sides, type, facing and
// corner order of the selected surfaces
// ===========================================================================

// Each command takes the whole surfaces the selection stands for
// (vorl_selection_get_whole_surfaces_all) once, when it is given, and its
// record keeps that list: undo and redo act on the same surfaces whatever
// is selected by then. None selected, or a value out of range, is a status
// message and pushes nothing. After a change the owners of the surfaces
// are refreshed, every view redrawn and the scripts told (display_status).

// How a record reads, writes and announces one surface attribute.
struct SurfaceAttribute;

// The record of a change of one attribute: each surface's value before
// (taken by execute, in list order) and the value given. It owns its lists,
// never the surfaces.
class UndoableSurfacesSetAttribute : public Undoable {
public:
    UndoableSurfacesSetAttribute(const SurfaceAttribute &attribute,
                                 std::vector<Surface *> surfaces, int value);
    // Says what it does, sets the value, says how many surfaces took it.
    void execute() override;
    // Puts each old value back and says so.
    void undo() override;
    // Sets the value again, silently.
    void redo() override;
    // The old values are all taken before the first is set: undo puts
    // back those set.
    bool undo_partial() override
    {
        undo();
        return true;
    }

private:
    void set_all(int value);
    void refresh();

    const SurfaceAttribute &attribute;
    std::vector<Surface *> surfaces;
    std::vector<int> old_values;
    int value;
};

// The four attributes' records, under their undo names.
class UndoableSurfacesSetCol : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetCol(std::vector<Surface *> surfaces, int material);
};
class UndoableSurfacesSetShading : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetShading(std::vector<Surface *> surfaces, int smooth);
};
class UndoableSurfacesSetTwoSided : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetTwoSided(std::vector<Surface *> surfaces, int twosided);
};
class UndoableSurfacesSetType : public UndoableSurfacesSetAttribute {
public:
    UndoableSurfacesSetType(std::vector<Surface *> surfaces, int type);
};

// Reverses the corner order of its surfaces; undo and redo reverse again.
class UndoableFlipNormals : public Undoable {
public:
    explicit UndoableFlipNormals(std::vector<Surface *> surfaces);
    void execute() override;
    void undo() override;
    // Reverses back the surfaces execute had reversed.
    bool undo_partial() override;

private:
    void reverse(size_t count);

    std::vector<Surface *> surfaces;
    size_t reversed = 0; // by the latest execute, from the front
};

// Moves the first corner of each surface to the end; undo moves the last
// to the front.
class UndoableChangeVertexOrder : public Undoable {
public:
    explicit UndoableChangeVertexOrder(std::vector<Surface *> surfaces);
    void execute() override;
    void undo() override;
    // The surfaces the first run turned before it stopped turn back.
    bool undo_partial() override;

private:
    void rotate(void (*step)(Surface *));

    std::vector<Surface *> surfaces;
    size_t turned_ = 0; // of surfaces, by the run going on or last run
};

// vorl set_col index: palette index 0 to 65535, "set surface material".
// vorl surface_set_shaded flag: smooth when flag is not 0, "set surface
// shading". vorl surface_set_twosided flag: two-sided when flag is not 0,
// "set surface sides". vorl set_surface_type type: 0 polygon, 1 closed
// line, 2 line, "set surface type".
// Results: 1 when a step was pushed, else 0.
int selected_set_surface_col_index(int material);
int selected_set_surface_shading(int smooth);
int selected_set_surface_twosided(int twosided);
int selected_set_surface_type(int type);
// vorl surface_flip_normals: "flip normals". Results: as above.
int selected_flip_surface_normals();
// vorl surface_change_vertex_order: "change vertex order". Results: as
// above.
int selected_surface_change_vertex_order();
// The inverse of surface_change_vertex_order: the last corner goes to the
// front (fewer than 2 corners: nothing), with the same marks.
void surface_change_vertex_order2(Surface *surface);

// ===========================================================================
// texture_commands.cpp: texture, offset and repeat of the selected objects
// ===========================================================================

// The objects are those whose selected flag is set
// (vorl_selection_get_objects).

// vorl texture_set / set_texture id: object_texture_set on each selected
// object as one undo step ("set texture"), then a redraw and the
// announcement "set texture"; also the texture chooser's. An id that is not
// registered, no object selected, or objects that all show that texture
// already: a status message, no change and no step. The status line counts
// the selected objects whose texture changed. Results: 1 when set, else 0.
int selected_texture_set(int id);
// vorl selected_texture_off / set_no_texture: object_texture_clear on each
// selected object as one undo step ("clear texture"), a redraw and the
// announcement "clear texture"; the status line counts the objects that had
// a texture, or says that none had one (no step) or that none is selected.
int selected_texture_off();
// vorl set_texture_offsets x y / set_texture_repeats x y: on each selected
// object, without a redraw or an announcement; with no object selected
// (the selection's object count 0) "No objects selected" on standard
// output. Results: 1 when set, else 0.
int selected_set_texture_offsets(float x, float y);
int selected_set_texture_repeats(float x, float y);

// Asks the scripts' texture file dialog (get_opentexturename) with a
// file-type list built from the loaders.
// Results: the chosen path (valid until the next call); NULL when none.
const char *file_select_texture_name(const char *title);

// vorl file_select_texture: asks for a texture, loads it with reload and
// shows it on every selected object. Answers nothing.
int command_file_select_texture();
// vorl file_select_texture_noset: asks for a texture and loads it.
int command_file_select_texture_noset();

// vorl_tclsh.cpp: a Tcl shell without Tk around the headless core, for the Tcl-level tests.
//
// Usage: vorl_tclsh SCRIPT [ARG...]. Runs SCRIPT with the core's vorl
// command and the test-only command vorltest; the status is the one the
// script passes to exit, else 0, or 1 when the script fails or a tcltest
// test in it failed (whatever it passes to exit).
#include "formats/format_table.h"
#include "model/bounds.h"
#include "model/entity.h"
#include "model/material.h"
#include "model/native_file.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/undo.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/scene_digest.h"
#include "tclsh/failing_allocations.h"
#include "uv/uv_edit_model.h"

#include <tcl.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

Tcl_Obj *handle_obj(const void *p)
{
    return Tcl_NewWideIntObj(handle_of(p));
}

int fail(Tcl_Interp *tcl, const std::string &message)
{
    Tcl_SetObjResult(tcl, Tcl_NewStringObj(message.c_str(), -1));
    return TCL_ERROR;
}

// The live entity a handle word names, or NULL after an error result.
VorlEntity *entity_word(Tcl_Interp *tcl, Tcl_Obj *word)
{
    Tcl_WideInt handle;
    if (Tcl_GetWideIntFromObj(tcl, word, &handle) != TCL_OK)
        return nullptr;
    VorlEntity *entity = entity_of_handle((vorl_handle_t)handle);
    if (!entity)
        fail(tcl, std::string("no entity with handle ") + Tcl_GetString(word));
    return entity;
}

VorlObject *object_word(Tcl_Interp *tcl, Tcl_Obj *word)
{
    VorlEntity *entity = entity_word(tcl, word);
    if (!entity)
        return nullptr;
    VorlObject *object = dynamic_cast<VorlObject *>(entity);
    if (!object)
        fail(tcl, std::string("not an object: ") + Tcl_GetString(word));
    return object;
}

// vorltest describe HANDLE: the entity's class and, for an object, its
// counts and flags, as a dictionary.
int describe(Tcl_Interp *tcl, Tcl_Obj *word)
{
    VorlEntity *entity = entity_word(tcl, word);
    if (!entity)
        return TCL_ERROR;
    Tcl_Obj *dict = Tcl_NewDictObj();
    auto put = [&](const char *key, Tcl_Obj *value) {
        Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj(key, -1), value);
    };
    const char *class_name = entity->get_class_name();
    put("class", Tcl_NewStringObj(class_name ? class_name : "", -1));
    if (VorlObject *object = dynamic_cast<VorlObject *>(entity)) {
        put("type", Tcl_NewIntObj(object->type));
        put("name", Tcl_NewStringObj(object->name ? object->name : "", -1));
        put("data", Tcl_NewStringObj(object->data ? object->data : "", -1));
        put("parent", handle_obj(object->parent));
        put("children", Tcl_NewIntObj(object->numchildren));
        put("vertices", Tcl_NewIntObj(object->numvert));
        put("surfaces", Tcl_NewIntObj(object->numsurface));
        put("visible", Tcl_NewIntObj(object->visible));
        put("selected", Tcl_NewIntObj(object->selected));
        put("locked", Tcl_NewIntObj(object->locked));
        put("crease", Tcl_NewDoubleObj(object->crease));
    }
    Tcl_SetObjResult(tcl, dict);
    return TCL_OK;
}

// vorltest stdout SCRIPT: runs the script and answers what the core printed
// on standard output meanwhile.
int capture_stdout(Tcl_Interp *tcl, Tcl_Obj *script)
{
    FILE *capture = tmpfile();
    if (!capture)
        return fail(tcl, "no temporary file");
    fflush(stdout);
    int saved = dup(STDOUT_FILENO);
    dup2(fileno(capture), STDOUT_FILENO);
    int code = Tcl_EvalObjEx(tcl, script, 0);
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    std::string text = stream_text(capture);
    fclose(capture);
    if (code != TCL_OK)
        return code;
    Tcl_SetObjResult(tcl, Tcl_NewStringObj(text.data(), (int)text.size()));
    return TCL_OK;
}

// The place of an item in its owner's list, as "object/N".
template <class Item> std::string item_place(Item *item, listitem *VorlObject::*items)
{
    VorlObject *owner = item->owner;
    if (!owner)
        return "?";
    int n = 0;
    for (listitem *link = owner->*items; link && link->data != item; link = link->next)
        n++;
    return std::string(owner->name ? owner->name : "") + "/" + std::to_string(n);
}

// The items a snapshot of the selection holds, in its order: object names,
// or the places of surfaces and vertices.
Tcl_Obj *snapshot_items()
{
    Tcl_Obj *items = Tcl_NewListObj(0, nullptr);
    VorlSelection *snapshot = vorl_selection_get_snapshot();
    for (listitem *link = snapshot->items; link; link = link->next) {
        std::string text;
        if (snapshot->mode == kSelectSurface)
            text = item_place(static_cast<Surface *>(link->data), &VorlObject::surfacelist);
        else if (snapshot->mode == kSelectVertex)
            text = item_place(static_cast<Vertex *>(link->data), &VorlObject::vertexlist);
        else if (const char *name = static_cast<VorlObject *>(link->data)->name)
            text = name;
        Tcl_ListObjAppendElement(nullptr, items, Tcl_NewStringObj(text.data(), (int)text.size()));
    }
    vorl_selection_free(snapshot);
    return items;
}

// vorltest selection: the select mode, the counts, the names of the
// flagged objects in order-number order and the items a snapshot of the
// selection holds, as a dictionary.
int describe_selection(Tcl_Interp *tcl)
{
    Tcl_Obj *names = Tcl_NewListObj(0, nullptr);
    listitem *objects = vorl_selection_get_objects_ordered();
    for (listitem *link = objects; link; link = link->next) {
        const char *name = static_cast<VorlObject *>(link->data)->name;
        Tcl_ListObjAppendElement(nullptr, names, Tcl_NewStringObj(name ? name : "", -1));
    }
    list_free(&objects);
    Tcl_Obj *dict = Tcl_NewDictObj();
    auto put = [&](const char *key, Tcl_Obj *value) {
        Tcl_DictObjPut(nullptr, dict, Tcl_NewStringObj(key, -1), value);
    };
    put("mode", Tcl_NewIntObj(selectmode));
    put("vertices", Tcl_NewIntObj(currentselection->num_vertices));
    put("surfaces", Tcl_NewIntObj(currentselection->num_surfaces));
    put("objects", Tcl_NewIntObj(currentselection->num_objects));
    put("names", names);
    put("items", snapshot_items());
    Tcl_SetObjResult(tcl, dict);
    return TCL_OK;
}

// vorltest pick ADD REMOVE HANDLE...: selection_alter as a view's pick
// would call it. The hits are the named objects in group and object mode;
// in surface and vertex mode every surface or vertex of the named objects.
int pick(Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    int add, remove;
    if (objc < 4 || Tcl_GetBooleanFromObj(tcl, objv[2], &add) != TCL_OK ||
        Tcl_GetBooleanFromObj(tcl, objv[3], &remove) != TCL_OK)
        return fail(tcl, "vorltest pick ADD REMOVE HANDLE...");
    listitem *hits = nullptr;
    for (int i = 4; i < objc; i++) {
        VorlObject *object = object_word(tcl, objv[i]);
        if (!object) {
            list_free(&hits);
            return TCL_ERROR;
        }
        listitem *items = selectmode == kSelectSurface  ? object->surfacelist
                          : selectmode == kSelectVertex ? object->vertexlist
                                                        : nullptr;
        if (selectmode != kSelectSurface && selectmode != kSelectVertex)
            list_add_item(&hits, object);
        for (listitem *link = items; link; link = link->next)
            list_add_item(&hits, link->data);
    }
    int changed = selection_alter(hits, add, remove);
    list_free(&hits);
    Tcl_SetObjResult(tcl, Tcl_NewIntObj(changed));
    return TCL_OK;
}

// vorltest pick_vertices HANDLE N...: the vertices at these places of the
// object's vertex list added to the selection as a view's pick would add
// them, in the order given. vorltest pick_surfaces HANDLE N...: the same
// with the surfaces at these places of its surface list.
int pick_places(Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[], listitem *VorlObject::*items,
                const char *kind)
{
    if (objc < 3)
        return fail(tcl, std::string("vorltest ") + Tcl_GetString(objv[1]) + " HANDLE N...");
    VorlObject *object = object_word(tcl, objv[2]);
    if (!object)
        return TCL_ERROR;
    std::vector<void *> places;
    for (listitem *link = object->*items; link; link = link->next)
        places.push_back(link->data);
    listitem *hits = nullptr;
    for (int i = 3; i < objc; i++) {
        int n;
        if (Tcl_GetIntFromObj(tcl, objv[i], &n) != TCL_OK || n < 0 ||
            size_t(n) >= places.size()) {
            list_free(&hits);
            return fail(tcl, std::string("no ") + kind + " " + Tcl_GetString(objv[i]));
        }
        list_add_item(&hits, places[size_t(n)]);
    }
    int changed = selection_alter(hits, 1, 0);
    list_free(&hits);
    Tcl_SetObjResult(tcl, Tcl_NewIntObj(changed));
    return TCL_OK;
}

void describe_tree(Tcl_Obj *list, VorlObject *object)
{
    const char *class_name = object->get_class_name();
    Tcl_Obj *words[] = {
        Tcl_NewStringObj(object->name ? object->name : "", -1),
        Tcl_NewStringObj(class_name ? class_name : "", -1),
        Tcl_NewIntObj(object->numvert),
        Tcl_NewIntObj(object->numsurface),
        Tcl_NewIntObj(object->numchildren),
    };
    Tcl_ListObjAppendElement(nullptr, list, Tcl_NewListObj(5, words));
    for (listitem *link = object->childrenlist; link; link = link->next)
        describe_tree(list, static_cast<VorlObject *>(link->data));
}

// vorltest load PATH: reads a native model file outside the scene and
// answers one {name class vertices surfaces children} per object of it,
// the top first, depth first; the objects are freed again.
int load_file(Tcl_Interp *tcl, Tcl_Obj *path)
{
    VorlObject *top = readfile_vorl2(Tcl_GetString(path));
    if (!top)
        return fail(tcl, std::string("nothing read from ") + Tcl_GetString(path));
    Tcl_Obj *list = Tcl_NewListObj(0, nullptr);
    describe_tree(list, top);
    object_free(top);
    Tcl_SetObjResult(tcl, list);
    return TCL_OK;
}

int vorltest_proc(ClientData, Tcl_Interp *tcl, int objc, Tcl_Obj *const objv[])
{
    const std::string usage = "vorltest describe|validate|delete|hide|lock HANDLE, "
                              "vorltest class|new|fixture|find NAME, vorltest stdout SCRIPT, "
                              "vorltest undo_levels N, vorltest name HANDLE TEXT, "
                              "vorltest digest|reset|selection|uv_editor|undo_depth, vorltest digest attributes, vorltest pick ADD REMOVE HANDLE..., "
                              "vorltest pick_vertices|pick_surfaces HANDLE N..., "
                              "vorltest load PATH";
    if (objc < 2)
        return fail(tcl, usage);
    const std::string what = Tcl_GetString(objv[1]);
    if (what == "pick")
        return pick(tcl, objc, objv);
    if (what == "pick_vertices")
        return pick_places(tcl, objc, objv, &VorlObject::vertexlist, "vertex");
    if (what == "pick_surfaces")
        return pick_places(tcl, objc, objv, &VorlObject::surfacelist, "surface");
    if (objc == 2 && what == "digest") {
        const std::string digest = scene_digest();
        Tcl_SetObjResult(tcl, Tcl_NewStringObj(digest.data(), (int)digest.size()));
        return TCL_OK;
    }
    if (objc == 3 && what == "digest" && std::string(Tcl_GetString(objv[2])) == "attributes") {
        // With the surfaces' and objects' attributes, surfaces in any order.
        const std::string digest = scene_digest_with_attributes();
        Tcl_SetObjResult(tcl, Tcl_NewStringObj(digest.data(), (int)digest.size()));
        return TCL_OK;
    }
    if (objc == 2 && what == "reset") {
        // A fresh world with nothing selected, in group mode.
        fixture::reset_scene();
        return TCL_OK;
    }
    if (objc == 2 && what == "undo_depth") {
        // The records and the steps on the undo list.
        Tcl_Obj *depth[] = {Tcl_NewIntObj(undo_count), Tcl_NewIntObj(undo_step_count())};
        Tcl_SetObjResult(tcl, Tcl_NewListObj(2, depth));
        return TCL_OK;
    }
    if (objc == 2 && what == "selection")
        return describe_selection(tcl);
    if (objc == 2 && what == "uv_editor") {
        // A texture-coordinate editor without a window, refreshed from the
        // selection; vorl closeuv ends it.
        (new UVEditModel())->vorl_selection_changed();
        return TCL_OK;
    }
    if (objc == 4 && what == "name") {
        // Names the object as an imported file could: any text at all.
        VorlObject *object = object_word(tcl, objv[2]);
        if (!object)
            return TCL_ERROR;
        object_set_name(object, Tcl_GetString(objv[3]));
        return TCL_OK;
    }
    if (objc != 3)
        return fail(tcl, usage);
    if (what == "fixture") {
        // Adds the named scene of fixtures.h to the world; answers the
        // handle of the first object added.
        VorlObject *first = fixture::build_scene(Tcl_GetString(objv[2]));
        if (!first)
            return fail(tcl, std::string("no fixture ") + Tcl_GetString(objv[2]));
        Tcl_SetObjResult(tcl, handle_obj(first));
        return TCL_OK;
    }
    if (what == "find") {
        VorlObject *found = fixture::find(Tcl_GetString(objv[2]));
        if (!found)
            return fail(tcl, std::string("no object named ") + Tcl_GetString(objv[2]));
        Tcl_SetObjResult(tcl, handle_obj(found));
        return TCL_OK;
    }
    if (what == "undo_levels") {
        // Sets the undo_levels2 preference; answers the value it had.
        int levels;
        if (Tcl_GetIntFromObj(tcl, objv[2], &levels) != TCL_OK)
            return TCL_ERROR;
        Tcl_SetObjResult(tcl, Tcl_NewIntObj(prefs.undo_levels2));
        prefs.undo_levels2 = levels;
        return TCL_OK;
    }
    if (what == "hide" || what == "lock") {
        // As the program hides or locks: the object and its descendants.
        VorlObject *object = object_word(tcl, objv[2]);
        if (!object)
            return TCL_ERROR;
        if (what == "hide")
            fixture::hide(object);
        else
            fixture::lock(object);
        return TCL_OK;
    }
    if (what == "load")
        return load_file(tcl, objv[2]);
    if (what == "describe")
        return describe(tcl, objv[2]);
    if (what == "stdout")
        return capture_stdout(tcl, objv[2]);
    if (what == "validate") {
        // The number of problems found; the details are printed.
        VorlObject *object = object_word(tcl, objv[2]);
        if (!object)
            return TCL_ERROR;
        Tcl_SetObjResult(tcl, Tcl_NewIntObj(object_validate(object, 0)));
        return TCL_OK;
    }
    if (what == "class") {
        VorlClass *klass = vorl_find_class(Tcl_GetString(objv[2]));
        if (!klass)
            return fail(tcl, std::string("no class ") + Tcl_GetString(objv[2]));
        Tcl_SetObjResult(tcl, handle_obj(klass));
        return TCL_OK;
    }
    if (what == "new") {
        // A new entity of the class, outside the scene.
        VorlEntity *entity = vorl_new_entity(Tcl_GetString(objv[2]));
        if (!entity)
            return fail(tcl, std::string("cannot make a ") + Tcl_GetString(objv[2]));
        Tcl_SetObjResult(tcl, handle_obj(entity));
        return TCL_OK;
    }
    if (what == "delete") {
        VorlObject *object = object_word(tcl, objv[2]);
        if (!object)
            return TCL_ERROR;
        if (object == world)
            return fail(tcl, "the world stays");
        object_delete(object);
        return TCL_OK;
    }
    return fail(tcl, usage);
}

// Notes in ::tclsh_failed_tests whenever tcltest counts a failed test: its
// count is reset by cleanupTests, before the script ends or exits.
const char kWatchFailures[] = R"(
namespace eval ::tcltest {}
trace add variable ::tcltest::numTests write {apply {{name index op} {
    if {$index eq "Failed" && $::tcltest::numTests(Failed) > 0} {
        set ::tclsh_failed_tests 1
    }
}}}
)";

// Whether tcltest counted a failed test in the script run.
bool script_tests_failed(Tcl_Interp *tcl)
{
    return Tcl_GetVar(tcl, "::tclsh_failed_tests", TCL_GLOBAL_ONLY) != nullptr;
}

// The script's exit: a status of 0 after a failed test becomes 1, so that
// "exit 0" cannot hide a failure either.
[[noreturn]] void exit_unless_failed(ClientData status)
{
    int code = (int)(intptr_t)status;
    if (code == 0 && script_tests_failed(interp))
        code = 1;
    Tcl_SetExitProc(nullptr);
    Tcl_Exit(code);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s SCRIPT [ARG...]\n", argv[0]);
        return 2;
    }
    Tcl_FindExecutable(argv[0]);

    // The core starts headless, as the program does before its scripts
    // exist: the palette's buttons are not sent to any script.
    init_classes();
    world = new_world();
    create_palette();
    // load_file reads native files, and their textures, as the program does.
    vorl_register_builtin_texture_loaders();
    vorl_register_internal_file_importers();
    // Exports run through the registry, with the scripts' settings dialogs.
    vorl_register_internal_file_exporters();

    interp = Tcl_CreateInterp();
    if (Tcl_Init(interp) != TCL_OK) {
        fprintf(stderr, "Tcl_Init: %s\n", Tcl_GetStringResult(interp));
        return 1;
    }
    if (Tcl_Eval(interp, kWatchFailures) != TCL_OK) {
        fprintf(stderr, "%s\n", Tcl_GetStringResult(interp));
        return 1;
    }
    Tcl_SetExitProc(exit_unless_failed);
    register_vorl_command(interp);
    Tcl_CreateObjCommand(interp, "vorltest", vorltest_proc, nullptr, nullptr);
    register_failing_allocations(interp);

    Tcl_Obj *args = Tcl_NewListObj(0, nullptr);
    for (int i = 2; i < argc; i++)
        Tcl_ListObjAppendElement(nullptr, args, Tcl_NewStringObj(argv[i], -1));
    Tcl_SetVar2Ex(interp, "argv", nullptr, args, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(argc - 2), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(argv[1], -1), TCL_GLOBAL_ONLY);

    if (Tcl_EvalFile(interp, argv[1]) != TCL_OK) {
        const char *trace = Tcl_GetVar(interp, "errorInfo", TCL_GLOBAL_ONLY);
        fprintf(stderr, "%s\n", trace ? trace : Tcl_GetStringResult(interp));
        return 1;
    }
    // A script that ends without "exit $::tests_failed" fails all the same
    // when a test failed.
    return script_tests_failed(interp) ? 1 : 0;
}

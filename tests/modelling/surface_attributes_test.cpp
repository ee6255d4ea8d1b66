// Tests of the surface attribute commands (material, shading, sides, type,
// facing, corner order) and of the texture commands of the selected objects.
#include "app/command_table.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/surface_attributes.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "modelling/surface_edit_cases.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using edit_case::surfaces_of;

// The first two surfaces of the object, selected in surface mode.
void select_two(VorlObject *object)
{
    // Assumes the object has at least two surfaces; surfaces_of gives them in the object's own
    // order, so the same two are picked each time a scene is rebuilt.
    std::vector<Surface *> surfaces = surfaces_of(object);
    edit_case::select_surfaces({surfaces[0], surfaces[1]});
}

// Selects every vertex of the object, so each of its surfaces has all its corners selected; the
// "from vertices" cases use this to reach whole surfaces through vertex selection.
void select_every_vertex(VorlObject *object)
{
    edit_case::select_vertices(edit_case::vertices_of(object));
}

// Every command of the kind, on the scenes of the surface edits and in the
// select modes that make whole surfaces: the mesh stays as it was.
TEST(SurfaceAttributes, EveryCommandRoundTripsThroughUndoAndRedo)
{
    using edit_case::select_all_surfaces;
    using edit_case::select_object;
    // Each case names a scene, a selection, a command and counts that the scene holds before and
    // after. For example, the cube's {1, 8, 6} is one object, its 8 corners and its 6 faces.
    // Material 65535 is the top of the accepted range (the refusal rows reject 65536), and types 1
    // and 2 are the two non-zero values that set surface type accepts.
    const edit_case::Case cases[] = {
        {"material on two faces", "cube", select_two,
         [] { selected_set_surface_col_index(3); }, {1, 8, 6}},
        {"material of a whole object", "grid", select_object,
         [] { selected_set_surface_col_index(65535); }, {1, 16, 9}},
        {"flat shading", "grid", select_all_surfaces, [] { selected_set_surface_shading(0); },
         {1, 16, 9}},
        {"one-sided from vertices", "two_triangles", select_every_vertex,
         [] { selected_set_surface_twosided(0); }, {1, 4, 2}},
        {"closed line", "l_shape", select_all_surfaces, [] { selected_set_surface_type(1); },
         {1, 6, 1}},
        {"open line", "open_box", select_object, [] { selected_set_surface_type(2); },
         {1, 8, 5}},
        {"flip two faces", "cube", select_two, [] { selected_flip_surface_normals(); },
         {1, 8, 6}},
        {"flip keeps texture coordinates on their corners", "textured_quad",
         select_all_surfaces, [] { selected_flip_surface_normals(); }, {1, 4, 1}},
        {"flip from vertices", "open_box", select_every_vertex,
         [] { selected_flip_surface_normals(); }, {1, 8, 5}},
        {"vertex order", "grid", select_two, [] { selected_surface_change_vertex_order(); },
         {1, 16, 9}},
        {"vertex order of a concave polygon", "l_shape", select_object,
         [] { selected_surface_change_vertex_order(); }, {1, 6, 1}},
        {"vertex order keeps texture coordinates on their corners", "textured_quad",
         select_object, [] { selected_surface_change_vertex_order(); }, {1, 4, 1}},
    };
    // edit_case::check_round_trip checks each case in turn, and a failing case is reported under
    // its name.
    for (const edit_case::Case &c : cases)
        edit_case::check_round_trip(c);
    // Reset after the loop so the scenes the cases built do not carry into the next test.
    fixture::reset_scene();
}

// Nothing to work on and values outside what a surface can hold: a status
// message, no step, nothing changed.
TEST(SurfaceAttributes, RefusalsPushNothing)
{
    // Each row is a selection, a command and the status line that command must give; the row is
    // refused when it leaves the cube unchanged and pushes no step.
    const struct {
        const char *name;
        // Left null for the rows that test an empty selection, so check_refused gets no selection
        // to make.
        std::function<void(VorlObject *)> select;
        std::function<void()> run;
        const char *message;
    } refusals[] = {
        {"material, nothing selected", nullptr, [] { selected_set_surface_col_index(2); },
         "col set on surfaces: 0"},
        {"shading, nothing selected", nullptr, [] { selected_set_surface_shading(0); },
         "new shading set on surfaces: 0"},
        {"sides, nothing selected", nullptr, [] { selected_set_surface_twosided(0); },
         "new sides set on surfaces: 0"},
        {"type, nothing selected", nullptr, [] { selected_set_surface_type(1); },
         "new type set on surfaces: 0"},
        {"flip, nothing selected", nullptr, [] { selected_flip_surface_normals(); },
         "flip normals: no whole surfaces selected"},
        {"vertex order, nothing selected", nullptr,
         [] { selected_surface_change_vertex_order(); },
         "change vertex order: no whole surfaces selected"},
        {"flip, one vertex is no whole surface",
         [](VorlObject *cube) { edit_case::select_vertices({edit_case::vertices_of(cube)[0]}); },
         [] { selected_flip_surface_normals(); }, "flip normals: no whole surfaces selected"},
        {"material below 0", select_two, [] { selected_set_surface_col_index(-1); },
         "set surface material: the material must be 0 to 65535"},
        {"material past 16 bits", select_two, [] { selected_set_surface_col_index(65536); },
         "set surface material: the material must be 0 to 65535"},
        {"type 3", select_two, [] { selected_set_surface_type(3); },
         "set surface type: the type must be 0, 1 or 2"},
        {"type -1", select_two, [] { selected_set_surface_type(-1); },
         "set surface type: the type must be 0, 1 or 2"},
        {"texture not registered", edit_case::select_object,
         [] { selected_texture_set(vorl_get_num_textures()); },
         "set texture: there is no texture"},
        {"negative texture", edit_case::select_object, [] { selected_texture_set(-1); },
         "set texture: there is no texture -1"},
    };
    // Every refusal runs on a fresh cube and expects the same {1, 8, 6} counts as a normal cube.
    // vorl_get_num_textures() is one past the last registered index, so there is no texture there,
    // and -1 is below every index.
    for (const auto &r : refusals)
        edit_case::check_refused({r.name, "cube", r.select, r.run, {1, 8, 6}}, r.message);
    fixture::reset_scene();
}

// Each attribute record: the value given (flags as 0 or 1) on every
// surface, each surface's own old value back on undo, the value again on
// redo; and what each step says.
TEST(SurfaceAttributes, RecordsRestoreEachSurfacesOwnValue)
{
    // first_old and other_old differ, so undo must put back each surface's own value instead of
    // one shared value. given and stored differ for the flags. For example, shading -4 is stored
    // as 1 and sides 9 is stored as 1. Undo then returns s[0] to 0 and s[1] to 1.
    const struct {
        const char *undo_name;
        std::function<int(int)> command;
        std::function<int(Surface *)> get;
        std::function<void(Surface *, int)> set;
        int first_old;  // given to the first surface beforehand
        int other_old;  // what the second surface has from the start
        int given;
        int stored;
        std::vector<std::string> said, said_by_undo;
    } rows[] = {
        {"set surface material", selected_set_surface_col_index,
         [](Surface *s) { return int(s->material); }, surface_set_col, 5, 1, 7, 7,
         {"setting material on surfaces...", "col set on surfaces: 2"},
         {"restoring surface materials", "col set on surfaces: 2"}},
        {"set surface shading", selected_set_surface_shading, surface_get_shading,
         surface_set_shading, 0, 1, 0, 0,
         {"setting shading on surfaces...", "new shading set on surfaces: 2"},
         {"restoring surface shading", "shading set on surfaces: 2"}},
        {"set surface shading", selected_set_surface_shading, surface_get_shading,
         surface_set_shading, 0, 1, -4, 1,
         {"setting shading on surfaces...", "new shading set on surfaces: 2"},
         {"restoring surface shading", "shading set on surfaces: 2"}},
        {"set surface sides", selected_set_surface_twosided, surface_get_twosided,
         surface_set_twosided, 0, 1, 9, 1,
         {"setting sides on surfaces...", "new sides set on surfaces: 2"},
         {"restoring surface sides", "sides set on surfaces: 2"}},
        {"set surface type", selected_set_surface_type, surface_get_type, surface_set_type, 2,
         0, 1, 1, {"setting surface type on surfaces...", "new type set on surfaces: 2"},
         {"restoring surface types", "type set on surfaces: 2"}},
    };
    for (const auto &row : rows) {
        // The two shading rows share an undo name, so the given value is added to the trace to
        // tell them apart.
        SCOPED_TRACE(std::string(row.undo_name) + " " + std::to_string(row.given));
        UiSink ui;
        VorlObject *cube = edit_case::build("cube");
        std::vector<Surface *> s = surfaces_of(cube);
        // The old value is written straight onto the surface before selecting. clear_all_undos
        // then leaves the stack holding only the command's own record.
        row.set(s[0], row.first_old);
        // The cube's surfaces start with other_old. The check at s[2] also relies on this, because
        // nothing sets that surface.
        ASSERT_EQ(row.get(s[1]), row.other_old);
        edit_case::select_surfaces({s[0], s[1]});
        clear_all_undos();
        ui.clear();

        // 1 is the success return. The messages come from the command itself, so ui was cleared
        // just before it.
        EXPECT_EQ(row.command(row.given), 1);
        EXPECT_EQ(ui.messages(), row.said);
        // Other undo strings may be set along the way, so only the last one pushed has to be the
        // step's name.
        const std::vector<std::string> pushed = ui.calls("set_undo_string");
        ASSERT_FALSE(pushed.empty());
        EXPECT_EQ(pushed.back(), row.undo_name);
        EXPECT_EQ(row.get(s[0]), row.stored);
        EXPECT_EQ(row.get(s[1]), row.stored);
        EXPECT_EQ(row.get(s[2]), row.other_old) << "an unselected surface changed";

        // The stack's own lines stand around what the record says.
        const std::string name = row.undo_name;
        // Undo wraps the record's lines in the stack's "undoing ..." and "undo ... done" lines.
        // The record's own words differ from the command's, for example "shading set" where the
        // command said "new shading set".
        std::vector<std::string> said_by_undo = row.said_by_undo;
        said_by_undo.insert(said_by_undo.begin(), "undoing " + name + "...");
        said_by_undo.push_back("undo " + name + " done");
        ui.clear();
        UNDO();
        EXPECT_EQ(ui.messages(), said_by_undo);
        EXPECT_EQ(row.get(s[0]), row.first_old);
        EXPECT_EQ(row.get(s[1]), row.other_old);

        ui.clear();
        REDO();
        // On redo the only lines are the stack's two. The record adds no status line of its own.
        EXPECT_EQ(ui.messages(),
                  (std::vector<std::string>{"redoing " + name + "...", "redo " + name + " done"}));
        EXPECT_EQ(row.get(s[0]), row.stored);
        EXPECT_EQ(row.get(s[1]), row.stored);
        // Both stacks are emptied so the next row starts with no steps to undo or redo.
        clear_all_undos();
        clear_all_redos();
    }
    fixture::reset_scene();
}

// Every record keeps the surfaces it was given: a selection changed before
// undo (by a step that is not undone) does not redirect undo or redo.
TEST(SurfaceAttributes, UndoAndRedoActOnTheSurfacesOfTheCommand)
{
    // The flip and vertex-order commands reorder corners; the material and type commands change
    // attributes. Together they cover both kinds of record.
    const struct {
        const char *name;
        std::function<void()> run;
    } commands[] = {
        {"flip", [] { selected_flip_surface_normals(); }},
        {"vertex order", [] { selected_surface_change_vertex_order(); }},
        {"material", [] { selected_set_surface_col_index(4); }},
        {"type", [] { selected_set_surface_type(1); }},
    };
    for (const auto &command : commands) {
        SCOPED_TRACE(command.name);
        VorlObject *cube = edit_case::build("cube");
        std::vector<Surface *> s = surfaces_of(cube);
        edit_case::select_surfaces({s[0]});
        clear_all_undos();
        // The digest includes the attributes, so a material or type change shows up in it, not
        // only the geometry.
        const std::string before = scene_digest_with_attributes();
        // s[3]'s corners are kept so the test can check that redo left this unselected face in its
        // order.
        const std::vector<Vertex *> other = corner_vertices(s[3]);
        command.run();
        const std::string after = scene_digest_with_attributes();

        // s[3] is selected before undo. If undo acted on the current selection, it would change
        // s[3], and the digest would not match.
        edit_case::select_surfaces({s[3]});
        UNDO();
        // s[0] is selected again before comparing, so the selection is the same as when the digest
        // was taken.
        edit_case::select_surfaces({s[0]});
        EXPECT_EQ(scene_digest_with_attributes(), before);

        edit_case::select_surfaces({s[3]});
        REDO();
        edit_case::select_surfaces({s[0]});
        EXPECT_EQ(scene_digest_with_attributes(), after);
        // Compares s[3]'s corners against the copy from before the command, so a record that
        // followed the selection would have reordered this face.
        EXPECT_EQ(corner_vertices(s[3]), other);
        clear_all_undos();
        clear_all_redos();
    }
    fixture::reset_scene();
}

// A surface of one corner is left alone and counted; undo brings the first
// corner of the others back to the front, also for a surface of the most
// corners a surface holds.
TEST(SurfaceAttributes, VertexOrderMovesTheFirstCornerAndBack)
{
    UiSink ui;
    fixture::reset_scene();
    // The "rings" object is one vertex at the origin and one surface whose single corner is that
    // vertex.
    VorlObject *object = fixture::add_to_world(fixture::mesh("rings", {{0, 0, 0}}, {{0}}));
    Surface *single = surfaces_of(object)[0];
    // A surface with the most corners a surface may hold. The fast add calls take and return the
    // list tail, so each vertex and corner is appended after the previous one. corner_tail starts
    // null for the empty corner list.
    Surface *big = new_surface();
    listitem *vertex_tail = list_end(object->vertexlist);
    listitem *corner_tail = nullptr;
    for (int i = 0; i < kMaxSurfaceCorners; i++) {
        // i % 7 varies y, so consecutive corners are not collinear along one axis.
        Vertex *vertex = new_vertex_set(float(i), float(i % 7), 0);
        vertex_tail = vorl_object_add_vertex_fast(object, vertex, vertex_tail);
        corner_tail = surface_add_vertex_fast(big, vertex, 0, 0, corner_tail);
    }
    object_add_surface(object, big);
    // Normals are forced once the big surface is complete and added.
    object_calc_normals_force(object);
    const std::vector<Vertex *> big_before = corner_vertices(big);
    const std::vector<Vertex *> single_before = corner_vertices(single);
    edit_case::select_object(object);
    clear_all_undos();
    ui.clear();

    // The message counts 2 surfaces because the one-corner surface is counted even though its
    // order cannot change.
    EXPECT_EQ(selected_surface_change_vertex_order(), 1);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"changing vertex order...",
                                                       "vertex order changed in surfaces: 2"}));
    // The expected order after the change is the old one rotated by one. For example, corners a,
    // b, c become b, c, a.
    std::vector<Vertex *> moved(big_before.begin() + 1, big_before.end());
    moved.push_back(big_before.front());
    EXPECT_EQ(corner_vertices(big), moved);
    EXPECT_EQ(corner_vertices(single), single_before);
    // The rotation keeps the count at kMaxSurfaceCorners, so the surface gains no corner.
    EXPECT_EQ(big->corner_count, kMaxSurfaceCorners);

    ui.clear();
    UNDO();
    // Undo repeats the command's own two status lines between the stack's lines.
    EXPECT_EQ(ui.messages(),
              (std::vector<std::string>{"undoing change vertex order...", "changing vertex order...",
                                        "vertex order changed in surfaces: 2",
                                        "undo change vertex order done"}));
    EXPECT_EQ(corner_vertices(big), big_before);
    EXPECT_EQ(corner_vertices(single), single_before);
    // After undo, the world must pass validation with no problems.
    EXPECT_EQ(validation_problems(world), 0);
    fixture::reset_scene();
}

// Flipping reverses the corners and the stored normal; flipping twice, or
// flipping and undoing, gives the first order back.
TEST(SurfaceAttributes, FlipReversesAndTwiceRestores)
{
    UiSink ui;
    VorlObject *cube = edit_case::build("cube");
    Surface *face = surfaces_of(cube)[0];
    const std::vector<Vertex *> before = corner_vertices(face);
    // The normal is copied before the flip, so it can be compared with the flipped surface's
    // stored normal.
    const point3_t normal = face->normal;
    edit_case::select_surfaces({face});
    clear_all_undos();
    ui.clear();

    EXPECT_EQ(selected_flip_surface_normals(), 1);
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{"flip normals...", "flip normals done"}));
    // The flip reverses the corner order exactly, for example a, b, c, d becomes d, c, b, a.
    EXPECT_EQ(corner_vertices(face), std::vector<Vertex *>(before.rbegin(), before.rend()));
    EXPECT_FLOAT_EQ(face->normal.x, -normal.x);
    EXPECT_FLOAT_EQ(face->normal.y, -normal.y);
    EXPECT_FLOAT_EQ(face->normal.z, -normal.z);
    // A second flip returns the original order and pushes a second record, so the two undos below
    // have one flip each to take back.
    EXPECT_EQ(selected_flip_surface_normals(), 1);
    EXPECT_EQ(corner_vertices(face), before);
    // The first undo takes back the second flip, leaving the order reversed. The second undo takes
    // back the first flip and brings the original order back.
    UNDO();
    UNDO();
    EXPECT_EQ(corner_vertices(face), before);
    EXPECT_FLOAT_EQ(face->normal.z, normal.z);
    fixture::reset_scene();
}

// The selection's announcements, for the texture commands.
void record_reason(const char *reason, void *heard)
{
    // heard is the user data registered with the callback below; the void pointer is cast back to
    // the vector it was given as.
    static_cast<std::vector<std::string> *>(heard)->push_back(reason);
}

// The texture set and cleared is a step each time, redrawn and announced;
// offsets and repeats change the objects at once, with no step and neither.
TEST(SurfaceAttributes, TextureCommandsAreStepsOffsetsAndRepeatsAreNot)
{
    std::vector<std::string> heard;
    // heard is a local vector, so the callback is removed before the test returns. Otherwise later
    // selection changes would write into a vector that no longer exists.
    vorl_add_selection_changed_callback(record_reason, &heard);
    VorlObject *quad = edit_case::build("textured_quad");
    // An unselected cube shows that the texture commands reach only the selected object.
    VorlObject *other = fixture::add_to_world(fixture::cube("unselected"));
    // The loader is registered for the ".blank" extension so add_new_texture_opt can load the file
    // name below. A negative index is its failure.
    fixture::register_blank_texture_loader(".blank");
    const int second = add_new_texture_opt("texture_commands.blank", "texture_commands.blank");
    ASSERT_GE(second, 0);
    ASSERT_EQ(quad->has_texture, 1);
    // The quad must start with a different texture, so setting second is an actual change.
    ASSERT_NE(quad->texture_index, second);
    edit_case::select_object(quad);
    clear_all_undos();
    heard.clear();

    EXPECT_EQ(selected_texture_set(second), 1);
    EXPECT_EQ(quad->texture_index, second);
    EXPECT_EQ(quad->has_texture, 1);
    EXPECT_EQ(other->has_texture, 0);
    // Offsets and repeats are applied straight to the selected object and return 1 on success.
    EXPECT_EQ(selected_set_texture_offsets(0.5f, 0.25f), 1);
    EXPECT_EQ(selected_set_texture_repeats(2, 3), 1);
    EXPECT_EQ(quad->texture_offset_x, 0.5f);
    EXPECT_EQ(quad->texture_offset_y, 0.25f);
    EXPECT_EQ(quad->texture_repeat_x, 2.0f);
    EXPECT_EQ(quad->texture_repeat_y, 3.0f);
    // The unselected cube keeps its repeat of 1.
    EXPECT_EQ(other->texture_repeat_x, 1.0f);
    EXPECT_EQ(selected_texture_off(), 1);
    EXPECT_EQ(quad->has_texture, 0);
    // Only setting and clearing the texture announce a selection change; offsets and repeats
    // announce nothing.
    EXPECT_EQ(heard, (std::vector<std::string>{"set texture", "clear texture"}));
    // Two steps are on the stack, one for setting and one for clearing, so offsets and repeats
    // pushed none.
    EXPECT_EQ(undo_count, 2);
    // The first undo takes back the clear, so the texture comes back with index second.
    UNDO();
    EXPECT_EQ(quad->has_texture, 1);
    EXPECT_EQ(quad->texture_index, second);
    // The second undo takes back the set. The offset stays 0.5 because no step recorded it.
    UNDO();
    EXPECT_NE(quad->texture_index, second);
    EXPECT_EQ(quad->texture_offset_x, 0.5f);

    // No object selected: a line on standard output and nothing else.
    clear_selection();
    const std::string before = scene_digest_with_attributes();
    heard.clear();
    // With nothing selected, the offsets and repeats commands report only through standard output,
    // so that output is captured and compared in full.
    testing::internal::CaptureStdout();
    // 0 is the refusal return; the 9s would have changed any selected object.
    EXPECT_EQ(selected_set_texture_offsets(9, 9), 0);
    EXPECT_EQ(selected_set_texture_repeats(9, 9), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "No objects selected\nNo objects selected\n");
    EXPECT_EQ(scene_digest_with_attributes(), before);
    EXPECT_TRUE(heard.empty());

    vorl_remove_selection_changed_callback(record_reason);
    fixture::reset_scene();
}

} // namespace

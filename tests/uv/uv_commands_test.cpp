// Tests of the uv_* sub-commands run with their words: each edit's
// coordinates, its undo record through undo and redo, the refusals, and the
// selection, view and query commands.
#include "uv_sheet.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "shell/undo.h"

#include "support/commands.h"

#include <cmath>
#include <string>

namespace
{

using Words = std::vector<std::string>;

// The left quad's coordinates before any edit, corner by corner: u 0.2..0.4, v 0.5..0.9. Refusals
// and view commands compare against it with EXPECT_EQ, so any change at all, even a rounding one,
// fails them.
const Uvs kLeft = {{0.2f, 0.5f}, {0.4f, 0.5f}, {0.4f, 0.9f}, {0.2f, 0.9f}};

// Adds one helper that drives a command through the shell and checks its undo record, on top of
// the sheet fixture with its left and right quads.
class UvCommands : public UvSheet {
protected:
    // The edit through undo, redo and undo again: one record of that name,
    // the left quad as expected and the right one untouched; undo gives the
    // coordinates back bit for bit and the box with them, redo repeats.
    void check_edit(const Words &words, const char *undo_name, const Uvs &expected)
    {
        // Names the command and its first argument, such as "uv_flip 1", so a failure inside a
        // loop of edits says which one broke; a command with no argument is traced alone.
        SCOPED_TRACE(words[0] + (words.size() > 1 ? " " + words[1] : ""));
        // The editor is read before and after undo to check that its selection box is restored
        // together with the coordinates.
        UVEditModel &e = *current_uveditor;
        // Copies taken before the edit, so every later comparison is against the exact starting
        // values.
        const Uvs left_before = uvs_of(left), right_before = uvs_of(right);
        // The box as four plain floats, compared with std::equal after undo, so even a last-bit
        // difference counts.
        const float box_before[] = {e.box_min_u, e.box_min_v, e.box_max_u, e.box_max_v};
        // An edit must add exactly one record: none means undo would skip it, two would need two
        // undos.
        const int records = undo_count;
        // A successful edit answers with an empty string; refusals answer with text.
        EXPECT_EQ("", answer(words));
        EXPECT_EQ(records + 1, undo_count);
        EXPECT_EQ(undo_name, newest_undo_name());
        // The edit itself is only checked near the expected values, because the arithmetic rounds;
        // undo and redo are then checked exactly.
        expect_uvs_near(expected, uvs_of(left));
        EXPECT_EQ(right_before, uvs_of(right));
        // Kept so redo can be held to the exact result of the first run, not just a near one.
        const Uvs left_after = uvs_of(left);

        answer({"undo"});
        EXPECT_EQ(left_before, uvs_of(left));
        EXPECT_EQ(right_before, uvs_of(right));
        const float box_undone[] = {e.box_min_u, e.box_min_v, e.box_max_u, e.box_max_v};
        EXPECT_TRUE(std::equal(box_before, box_before + 4, box_undone));
        // Redo must replay the stored result rather than recompute it, so it is compared bit for
        // bit.
        answer({"redo"});
        EXPECT_EQ(left_after, uvs_of(left));
        // Ending on undo puts the left quad back to kLeft, so each call in a loop starts from the
        // same coordinates and every expected row can be worked out from kLeft.
        answer({"undo"});
        EXPECT_EQ(left_before, uvs_of(left));
    }
};

// Each row is worked from the centre (0.3, 0.7). uv_flip 1 mirrors u: 0.2 becomes 0.4. uv_rotate
// 90 turns the offset (-0.1, -0.2) into (-0.2, 0.1), giving (0.1, 0.8). uv_move_to puts the centre
// at (0.5, 0.5), a shift of (+0.2, -0.2). uv_size_to 0.5 0.5 grows about the centre, so u runs
// 0.05..0.55.
TEST_F(UvCommands, EditsOfTheSelectedSurface)
{
    // The left quad spans u 0.2..0.4, v 0.5..0.9: centre (0.3, 0.7).
    const struct {
        // The command and its arguments as the shell receives them.
        Words words;
        // The undo record's name, which must match exactly.
        const char *undo_name;
        // The left quad's four corners after the edit, in the same order as kLeft.
        Uvs expected;
    } kEdits[] = {
        {{"uv_flip", "1"},
         "flip texture coords",
         {{0.4f, 0.5f}, {0.2f, 0.5f}, {0.2f, 0.9f}, {0.4f, 0.9f}}},
        {{"uv_flip", "0"},
         "flip texture coords",
         {{0.2f, 0.9f}, {0.4f, 0.9f}, {0.4f, 0.5f}, {0.2f, 0.5f}}},
        // Clockwise with v up, square texture.
        {{"uv_rotate", "90"},
         "rotate texture coords",
         {{0.1f, 0.8f}, {0.1f, 0.6f}, {0.5f, 0.6f}, {0.5f, 0.8f}}},
        {{"uv_move_to", "0.5", "0.5"},
         "move texture coords",
         {{0.4f, 0.3f}, {0.6f, 0.3f}, {0.6f, 0.7f}, {0.4f, 0.7f}}},
        {{"uv_move_relative", "0.1", "-0.25"},
         "move texture coords",
         {{0.3f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.65f}, {0.3f, 0.65f}}},
        {{"uv_snap_to_side", "left"},
         "move texture coords",
         {{0, 0.5f}, {0.2f, 0.5f}, {0.2f, 0.9f}, {0, 0.9f}}},
        {{"uv_snap_to_side", "right"},
         "move texture coords",
         {{0.8f, 0.5f}, {1, 0.5f}, {1, 0.9f}, {0.8f, 0.9f}}},
        {{"uv_snap_to_side", "bottom"},
         "move texture coords",
         {{0.2f, 0}, {0.4f, 0}, {0.4f, 0.4f}, {0.2f, 0.4f}}},
        {{"uv_snap_to_side", "top"},
         "move texture coords",
         {{0.2f, 0.6f}, {0.4f, 0.6f}, {0.4f, 1}, {0.2f, 1}}},
        {{"uv_snap_to_edges", "1"},
         "size texture coords",
         {{0, 0.5f}, {1, 0.5f}, {1, 0.9f}, {0, 0.9f}}},
        {{"uv_snap_to_edges", "2"},
         "size texture coords",
         {{0.2f, 0}, {0.4f, 0}, {0.4f, 1}, {0.2f, 1}}},
        {{"uv_snap_to_edges", "3"}, "size texture coords", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {{"uv_size_to", "0.5", "0.5"},
         "size-to texture coords",
         {{0.05f, 0.45f}, {0.55f, 0.45f}, {0.55f, 0.95f}, {0.05f, 0.95f}}},
        // From x and y over the quad's own unit box.
        {{"uv_remap", "0"}, "remap texture coords", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        // From x and 1 - z: z is 0 everywhere.
        {{"uv_remap", "2"}, "remap texture coords", {{0, 1}, {1, 1}, {1, 1}, {0, 1}}},
        {{"uv_remap", "9"}, "remap texture coords", {{0, 0}, {0, 0}, {0, 0}, {0, 0}}},
    };
    // Every case edits the left quad alone; check_edit also insists that the right quad is left
    // untouched.
    left_selected();
    for (const auto &c : kEdits)
        check_edit(c.words, c.undo_name, c.expected);
}

// Edits of corners rather than whole surfaces, including selections whose box is flat or a single
// point.
TEST_F(UvCommands, EditsOfSelectedCorners)
{
    UVEditModel &e = left_selected();
    // Corner mode: the left quad's four corners become the selection, as the query test shows with
    // its count of 4.
    e.change_select_mode(1);
    // All four corners meet at the box centre (0.3, 0.7).
    check_edit({"uv_snap_together"}, "snap texture coords", Uvs(4, {0.3f, 0.7f}));
    // Moves are not clamped to 0..1: (0.2, 0.5) plus (1, 2) lands at (1.2, 2.5). check_edit has
    // undone the snap, so this starts from kLeft.
    check_edit({"uv_move_relative", "1", "2"}, "move texture coords",
               {{1.2f, 2.5f}, {1.4f, 2.5f}, {1.4f, 2.9f}, {1.2f, 2.9f}});

    // Two corners on one u: the width has no extent and stays as it is.
    std::vector<svertex_t *> corners = corners_of(left);
    // Corners 0 and 3 are (0.2, 0.5) and (0.2, 0.9), which share one u.
    e.selected_corners = {corners[0], corners[3]};
    // Assigning selected_corners directly does not update the box, so calc_bb must follow or the
    // command would size the old box.
    e.calc_bb();
    // In v the box 0.5..0.9 (centre 0.7, height 0.4) becomes 0.45..0.95. u stays 0.2, and corners
    // 1 and 2, not selected, keep their values.
    check_edit({"uv_size_to", "0.5", "0.5"}, "size-to texture coords",
               {{0.2f, 0.45f}, {0.4f, 0.5f}, {0.4f, 0.9f}, {0.2f, 0.95f}});
    // One point: snapped to the texture's corner.
    e.selected_corners = {corners[1]};
    // Recomputed for the single corner (0.4, 0.5); the box has no extent in either direction.
    e.calc_bb();
    // Only corner 1 moves, from (0.4, 0.5) to (0, 0).
    check_edit({"uv_snap_to_edges", "3"}, "size texture coords",
               {{0.2f, 0.5f}, {0, 0}, {0.4f, 0.9f}, {0.2f, 0.9f}});
}

// Remapping from positions scales so that one unit of x and one of y cover the same number of
// texture pixels.
TEST_F(UvCommands, RemapKeepsTexturePixelProportions)
{
    // Both quads together span 2 x 1 in x and y, and the remap spreads them over u 0..1.
    select_surfaces({left, right});
    UVEditModel &e = open_editor();
    answer({"uv_remap", "0"});
    // 2 x 1 in x, y on a square texture: u 0..1, v 0..0.5.
    expect_uvs_near({{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}, uvs_of(left));
    // The right quad takes the second half in u; v reaches only 0.5, because one unit of y must
    // cover as many pixels as one unit of x.
    expect_uvs_near({{0.5f, 0}, {1, 0}, {1, 0.5f}, {0.5f, 0.5f}}, uvs_of(right));
    // The same pixels per unit of x and of y on textures that are not square.
    const struct {
        int width, height;
        Uvs right;
    } kTextures[] = {{512, 256, {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}},
                     {256, 512, {{0.5f, 0}, {1, 0}, {1, 0.25f}, {0.5f, 0.25f}}}};
    // On 512 x 256, u 0..1 is 512 pixels for 2 units, so 256 pixels per unit; one unit of y is 256
    // pixels, which is v 1. On 256 x 512 it is 128 pixels per unit, which is v 0.25. Each remap is
    // worked from positions, so the cases need no undo between them.
    for (const auto &c : kTextures) {
        e.update_texture_size(c.width, c.height);
        answer({"uv_remap", "0"});
        expect_uvs_near(c.right, uvs_of(right));
    }
}

TEST_F(UvCommands, RemapOfASelectionWithoutExtent)
{
    // Corners on a line along x: no extent in y or z, for any mapping.
    VorlObject *line = fixture::add_to_world(
        fixture::mesh("line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}));
    // The line mesh has one surface, with three corners on the x axis.
    Surface *sliver = list_items<Surface>(line->surfacelist)[0];
    select_surfaces({sliver});
    open_editor();
    // Mode 0 spreads x over u (0, 0.5, 1). Mode 1 gives every corner (0, 0). Mode 2 puts every v
    // at 1 - z = 1. Each result is finite.
    const struct {
        const char *code;
        Uvs expected;
    } kCases[] = {{"0", {{0, 0}, {0.5f, 0}, {1, 0}}},
                  {"1", {{0, 0}, {0, 0}, {0, 0}}},
                  {"2", {{0, 1}, {0.5f, 1}, {1, 1}}}};
    for (const auto &c : kCases) {
        answer({"uv_remap", c.code});
        expect_uvs_near(c.expected, uvs_of(sliver));
    }
}

// Each flip is its own record, and undo restores stored values rather than flipping again.
TEST_F(UvCommands, FlipTwiceIsTwoStepsBackToTheStart)
{
    left_selected();
    answer({"uv_flip", "1"});
    answer({"uv_flip", "1"});
    // Two flips land back on the start only within rounding, hence the near comparison.
    expect_uvs_near(kLeft, uvs_of(left));
    answer({"undo"});
    // One undo gives the state after the first flip.
    expect_uvs_near({{0.4f, 0.5f}, {0.2f, 0.5f}, {0.2f, 0.9f}, {0.4f, 0.9f}}, uvs_of(left));
    answer({"undo"});
    // The second undo is exact, because it restores what was stored.
    EXPECT_EQ(kLeft, uvs_of(left));
}

// Each refused command must leave the coordinates as they were and push no undo record.
TEST_F(UvCommands, RefusalsLeaveCoordinatesAndUndoAlone)
{
    // One row for each kind of refusal: wrong argument count, a number that is not finite, an
    // empty or wrong selection, a bad side name, and an edit that would change nothing.
    const struct {
        Words words;
        // 1 only for uv_remap, which needs whole surfaces, so corner mode makes it refuse.
        int corner_mode;
        std::string said; // in the answer, the status line or standard output
    } kRefused[] = {
        {{"uv_flip"},
         0,
         "incorrect number of args for uv_flip (should be 1, got 0) - usage:\n    <0 or 1 horiz or "
         "vert>"},
        {{"uv_move_to", "1"},
         0,
         "incorrect number of args for uv_move_to (should be 2, got 1) - usage:\n    <x, y>"},
        {{"uv_size_to", "1", "2", "3"},
         0,
         "incorrect number of args for uv_size_to (should be 2, got 3) - usage:\n    <width, "
         "height>"},
        {{"uv_rotate", "nan"}, 0, "uv_rotate: numbers must be finite"},
        {{"uv_move_to", "inf", "0"}, 0, "uv_move_to: numbers must be finite"},
        {{"uv_move_relative", "0", "1e39"}, 0, "uv_move_relative: numbers must be finite"},
        {{"uv_size_to", "nan", "1"}, 0, "uv_size_to: numbers must be finite"},
        {{"uv_snap_together"}, 0, "select some svs first"},
        {{"uv_remap", "0"}, 1, "no surfaces selected"},
        {{"uv_snap_to_side", "middle"}, 0,
         "uv_snap_to_side: the side must be top, bottom, left or right"},
        {{"uv_rotate", "0"}, 0, "rotate texture coords: a turn of 0 degrees changes nothing"},
        {{"uv_move_relative", "0", "0"}, 0, "move texture coords: they are there already"},
    };
    // "1e39" is beyond the float range (about 3.4e38), so it reads as infinite and is refused like
    // "inf".
    for (const auto &c : kRefused) {
        SCOPED_TRACE(c.words[0]);
        // Each case starts from the left quad freshly selected and then sets its own mode.
        UVEditModel &e = left_selected();
        e.change_select_mode(c.corner_mode);
        const int records = undo_count;
        // Cleared so that only this command's status messages are counted.
        sink.clear();
        // Some refusals print to standard output, so it is captured for the check below.
        testing::internal::CaptureStdout();
        const std::string reply = answer(c.words);
        const std::string output = testing::internal::GetCapturedStdout();
        const auto messages = sink.messages();
        // The text may come back in any of three places: the answer, standard output, or as the
        // only status message.
        EXPECT_TRUE(reply == c.said || output.find(c.said) != std::string::npos ||
                    (messages.size() == 1 && messages[0] == c.said))
            << reply << "|" << output;
        // Nothing pushed, so a following undo will not step back past an earlier edit.
        EXPECT_EQ(records, undo_count);
        EXPECT_EQ(kLeft, uvs_of(left));
    }

    // Without a selection nothing is done and no step pushed.
    UVEditModel &e = left_selected();
    // With the selection cleared, commands that work on the selection box have no box to work
    // with.
    answer({"uv_clear_selection"});
    const int records = undo_count;
    for (const Words &words : {Words{"uv_snap_to_side", "left"}, Words{"uv_snap_to_edges", "3"},
                               Words{"uv_size_to", "1", "1"}})
        answer(words);
    // Not one of the three commands added a record.
    EXPECT_EQ(records, undo_count);
    // Nor do the others: no step that would change nothing.
    for (const Words &words : {Words{"uv_flip", "1"}, Words{"uv_rotate", "30"},
                               Words{"uv_move_to", "0", "0"}, Words{"uv_move_relative", "1", "1"}})
        answer(words);
    // Flip, rotate and the moves push nothing either when nothing is selected.
    EXPECT_EQ(records, undo_count);
    EXPECT_EQ(kLeft, uvs_of(left));
    // Clearing leaves the box invalid, which the editing commands and the queries use.
    EXPECT_EQ(0, e.box_valid);
}

// Queries print numbers in two styles: a valid box as six-decimal floats, an empty box as "0 0".
TEST_F(UvCommands, SelectionCommandsAndQueries)
{
    // The left quad is selected in surface mode, so the first query answers 1.
    UVEditModel &e = left_selected();
    const struct {
        Words words;
        std::string answer;
    } kSteps[] = {
        {{"uv_get_selected_surfaces"}, "1"},
        {{"uv_get_selected_vertices"}, "0"},
        {{"uv_get_bb_centre"}, "0.300000 0.700000"},
        {{"uv_get_bb_size"}, "0.200000 0.400000"},
        {{"uv_selectmode", "1"}, ""},
        {{"uv_get_selected_surfaces"}, "0"},
        {{"uv_get_selected_vertices"}, "4"},
        {{"uv_selectmode", "7"}, ""}, // no such mode: nothing changes
        {{"uv_get_selected_vertices"}, "4"},
        {{"uv_selectmode", "0"}, ""}, // back to the surfaces of the corners
        {{"uv_get_selected_surfaces"}, "1"},
        {{"uv_get_bb_centre"}, "0.300000 0.700000"},
        {{"uv_select_all"}, ""},
        {{"uv_get_selected_surfaces"}, "2"},
        {{"uv_get_bb_size"}, "0.500000 0.800000"},
        {{"uv_clear_selection"}, ""},
        {{"uv_get_bb_centre"}, "0 0"},
        {{"uv_get_bb_size"}, "0 0"},
        {{"uv_selectmode", "1"}, ""},
        {{"uv_select_all"}, ""},
        {{"uv_get_selected_vertices"}, "8"},
    };
    // Steps run in order on one editor: a mode switch carries the selection across (one surface
    // becomes its 4 corners and back), an unknown mode 7 is ignored, and select_all counts 2
    // surfaces in surface mode and 8 corners in corner mode.
    for (const auto &step : kSteps)
        EXPECT_EQ(step.answer, answer(step.words)) << step.words[0];
    // Set by the last uv_selectmode 1 in the list.
    EXPECT_EQ(1, e.uv_select_mode);
}

// Copies the editor's surface selection into the program's selection, refusing when the program is
// not in surface mode or the editor holds no surfaces.
TEST_F(UvCommands, SelectionHandedToTheProgram)
{
    UVEditModel &e = left_selected();
    // In object mode the command refuses with a message and changes nothing.
    selectmode = kSelectObject;
    answer({"uv_select_surfaces_in_primary"});
    EXPECT_EQ(
        std::vector<std::string>({"Change the primary select-mode to Surface for this to work"}),
        sink.messages());
    selectmode = kSelectSurface;
    // An empty editor selection gives the second refusal.
    answer({"uv_clear_selection"});
    sink.clear();
    answer({"uv_select_surfaces_in_primary"});
    EXPECT_EQ(std::vector<std::string>({"no TCE surfaces selected"}), sink.messages());

    // Set directly, so only the left quad is handed over although the editor edits both.
    e.selected_surfaces = {left};
    sink.clear();
    const int records = undo_count;
    // Handing over changes the program's selection, which takes one undo record of its own.
    answer({"uv_select_surfaces_in_primary"});
    EXPECT_EQ("1 surfaces selected", sink.messages().back());
    EXPECT_EQ(records + 1, undo_count);
    EXPECT_EQ("Select TCE surfaces", newest_undo_name());
    EXPECT_EQ(1, left->selected);
    EXPECT_EQ(0, right->selected);
    // The announced change refreshed the editor: it now edits the left quad.
    EXPECT_EQ(std::vector<Surface *>({left}), e.edited_surfaces);
    EXPECT_EQ(std::vector<Surface *>({left}), e.selected_surfaces);
}

// Accelerated zoom multiplies by 1.01 once per step, clamped to 0.001..1000. Unaccelerated zoom
// takes one 1.05 step whatever the size of the number, with its sign choosing the direction.
TEST_F(UvCommands, ZoomScaleAndView)
{
    // Saved and restored below, because each case sets the preference itself.
    const int accelerated = prefs.zoom_accelerated;
    UVEditModel &e = left_selected();
    const struct {
        Words words;
        int accelerated;
        float zoom; // expected after the words, from zoom 1
    } kCases[] = {
        {{"uv_zoom", "3"}, 1, 1.01f * 1.01f * 1.01f},
        {{"uv_zoom", "-3"}, 1, 1 / (1.01f * 1.01f * 1.01f)},
        {{"uv_zoom", "0"}, 1, 1},
        {{"uv_zoom", "2147483647"}, 1, 1000}, // one power, clamped
        {{"uv_zoom", "-2147483648"}, 1, 0.001f},
        {{"uv_zoom", "5"}, 0, 1.05f}, // unaccelerated: one step
        {{"uv_zoom", "-5"}, 0, 1 / 1.05f},
        {{"uv_set_scale", "2.5"}, 1, 2.5f},
        {{"uv_set_scale", "0"}, 1, 1},   // ignored: no zoom of zero,
        {{"uv_set_scale", "-2"}, 1, 1},  // below zero
        {{"uv_set_scale", "nan"}, 1, 1}, // or not a number
    };
    for (const auto &c : kCases) {
        // Each case starts from zoom 1, so its expected value does not depend on the cases before
        // it.
        e.zoom_scale = 1;
        prefs.zoom_accelerated = c.accelerated;
        answer(c.words);
        // The tolerance is relative to the expected zoom, so for 0.001 it is 1e-8 and for 1000 it
        // is 0.01.
        EXPECT_NEAR(c.zoom, e.zoom_scale, 1e-5f * c.zoom) << c.words[0] << " " << c.words[1];
    }
    prefs.zoom_accelerated = accelerated;

    // A panned and zoomed view, to show that reset restores all three values.
    e.pan_x = 12;
    e.pan_y = -3;
    e.zoom_scale = 4;
    answer({"uv_view_reset"});
    EXPECT_EQ(0, e.pan_x);
    EXPECT_EQ(0, e.pan_y);
    EXPECT_EQ(1, e.zoom_scale);
    // No command of the view changes a coordinate or pushes a record.
    EXPECT_EQ(kLeft, uvs_of(left));
    // No command so far has pushed a record: the view lives outside undo.
    EXPECT_EQ(0, undo_count);

    const int width = prefs.uv_default_texture_width;
    // A default width of 0 must not become a zero divisor: the editor uses 1 instead, while the
    // height comes from its own preference.
    prefs.uv_default_texture_width = 0;
    answer({"uv_update_texture_size"});
    EXPECT_EQ(1, e.texture_width);
    EXPECT_EQ(prefs.uv_default_texture_height, e.texture_height);
    prefs.uv_default_texture_width = width;
}

// After closeuv no editor exists; every uv_ command must answer empty and leave the scene
// unchanged, and the queries answer zeros.
TEST_F(UvCommands, WithoutAnEditorNothingHappens)
{
    left_selected();
    // closeuv destroys the editor itself, so current_uveditor becomes null.
    answer({"closeuv"});
    EXPECT_EQ(nullptr, current_uveditor);
    (void)editor.release(); // closed by the command
    // A second closeuv with no editor does nothing.
    answer({"closeuv"});
    for (const Words &words :
         {Words{"uv_flip", "1"}, Words{"uv_selectmode", "1"}, Words{"uv_rotate", "9"},
          Words{"uv_remap", "0"}, Words{"uv_snap_together"}, Words{"uv_select_all"},
          Words{"uv_clear_selection"}, Words{"uv_view_reset"}, Words{"uv_redisplay"},
          Words{"uv_zoom", "1"}, Words{"uv_set_scale", "2"}, Words{"uv_snap_to_side", "top"},
          Words{"uv_move_to", "1", "1"}, Words{"uv_move_relative", "1", "1"},
          Words{"uv_snap_to_edges", "3"}, Words{"uv_update_texture_size"},
          Words{"uv_size_to", "1", "1"}, Words{"uv_select_surfaces_in_primary"}})
        EXPECT_EQ("", answer(words)) << words[0];
    // Queries still answer, with zeros in the same format as an empty box.
    EXPECT_EQ("0", answer({"uv_get_selected_surfaces"}));
    EXPECT_EQ("0", answer({"uv_get_selected_vertices"}));
    EXPECT_EQ("0 0", answer({"uv_get_bb_centre"}));
    EXPECT_EQ("0 0", answer({"uv_get_bb_size"}));
    // None of these pushed a record.
    EXPECT_EQ(0, undo_count);
    EXPECT_EQ(kLeft, uvs_of(left));
}

// Each command's help is its usage line, a newline, then its description, and must match character
// for character.
TEST_F(UvCommands, RowsWithTheirUsageAndHelp)
{
    // An editor must exist before help can show its commands.
    open_editor();
    const struct {
        const char *word, *help;
    } kRows[] = {
        {"uv_flip", "uv_flip <0 or 1 horiz or vert>\nuv editor flip"},
        {"uv_selectmode", "uv_selectmode <0 or 1 - surface or vertex>\nuv editor select mode"},
        {"uv_rotate", "uv_rotate <angle>\nuv editor rotate"},
        {"uv_remap", "uv_remap <0-4>\nuv editor map"},
        {"uv_snap_together", "uv_snap_together \nuv editor snap"},
        {"closeuv", "closeuv \nuser command"},
        {"uv_zoom", "uv_zoom dist\nuv editor zoom"},
        {"uv_set_scale", "uv_set_scale <scale>\nuv editor set the zoom scale"},
        {"uv_snap_to_side", "uv_snap_to_side <top, bottom, left, right>\nuv editor move selection "
                            "to loine up against the specified side"},
        {"uv_move_to", "uv_move_to <x, y>\nuv editor move selection to x, y"},
        {"uv_move_relative", "uv_move_relative <x, y>\nuv editor - add x, y to selection"},
        {"uv_snap_to_edges", "uv_snap_to_edges // 1 = horiz, 2 = vert, 3 = both\nuv editor snap "
                             "selection to edges"},
        {"uv_size_to", "uv_size_to <width, height>\nsize the TCE selection to this size"},
        {"uv_select_surfaces_in_primary", "uv_select_surfaces_in_primary \nuser command"},
    };
    for (const auto &row : kRows)
        EXPECT_EQ(row.help, answer({"help", row.word}));
    // Added once, however many editors are made.
    editor = std::make_unique<UVEditModel>();
    // The trailing space in "uv_flip " keeps the search to whole words; find equal to rfind means
    // exactly one entry after a second editor was made.
    const std::string list = answer({"list"});
    EXPECT_EQ(list.find("uv_flip "), list.rfind("uv_flip "));
}

// The undo record outlives the editor that pushed it.
TEST_F(UvCommands, UndoAfterTheEditorClosed)
{
    left_selected();
    answer({"uv_move_relative", "0.5", "0"});
    answer({"closeuv"});
    (void)editor.release();
    answer({"undo"});
    // Undo restores exactly, with no editor present.
    EXPECT_EQ(kLeft, uvs_of(left));
    answer({"redo"});
    // Redo applies the stored move again: u 0.2 + 0.5 = 0.7.
    expect_uvs_near({{0.7f, 0.5f}, {0.9f, 0.5f}, {0.9f, 0.9f}, {0.7f, 0.9f}}, uvs_of(left));
}

} // namespace

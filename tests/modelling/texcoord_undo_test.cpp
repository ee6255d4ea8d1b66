// Tests of the texture-coordinate undo record: what undo and redo put back,
// corners saved twice, empty lists, and a remap made undoable (run under
// ASan: the record must free everything it saved, and nothing else).
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/texture_mapping.h"
#include "model/vertex.h"
#include "modelling/modify_geometry.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct UV {
    float u, v;
    bool operator==(const UV &o) const { return u == o.u && v == o.v; }
};

std::vector<svertex_t *> corners_of(VorlObject *object)
{
    std::vector<svertex_t *> result;
    for (listitem *s = object->surfacelist; s; s = s->next)
        for (listitem *c = static_cast<Surface *>(s->data)->corners; c; c = c->next)
            result.push_back(static_cast<svertex_t *>(c->data));
    return result;
}

std::vector<UV> uvs(VorlObject *object)
{
    std::vector<UV> result;
    for (svertex_t *corner : corners_of(object))
        result.push_back({corner->u, corner->v});
    return result;
}

// Gives every corner of the object (u, v) = (base + i, -base - i), i its
// number in surface and corner order: every state of a test differs from
// every other at every corner.
void set_uvs(VorlObject *object, float base)
{
    float i = 0;
    for (svertex_t *corner : corners_of(object)) {
        corner->u = base + i;
        corner->v = -base - i;
        i++;
    }
}

class TexcoordUndo : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        prefs.undo_levels2 = 50;
        // 2 x 1 quads over 6 shared vertices: 8 corners in 2 surfaces.
        grid = fixture::add_to_world(fixture::grid("grid", 2, 1));
        for (listitem *link = grid->surfacelist; link; link = link->next)
            list_add_item(&surfaces, link->data);
        set_uvs(grid, 100);
        before = uvs(grid);
        saved_min = currentselection->min;
        saved_max = currentselection->max;
    }
    void TearDown() override
    {
        list_free(&surfaces);
        list_free(&corners);
        clear_all_undos();
        clear_all_redos();
        currentselection->min = saved_min;
        currentselection->max = saved_max;
        fixture::reset_scene();
    }

    VorlObject *grid = nullptr;
    listitem *surfaces = nullptr;
    listitem *corners = nullptr;
    std::vector<UV> before;
    point3_t saved_min{}, saved_max{};
};

TEST_F(TexcoordUndo, UndoRedoUndoKeepsTheFirstUndosState)
{
    UiSink ui;
    ASSERT_EQ(add_undo_texture_coords("remap texture coords", surfaces, nullptr), 1);
    EXPECT_EQ(undo_count, 1);
    ASSERT_FALSE(ui.calls("set_undo_string").empty());
    EXPECT_EQ(ui.calls("set_undo_string").back(), "remap texture coords");
    EXPECT_EQ(uvs(grid), before) << "pushing changes nothing";

    set_uvs(grid, 200);
    const std::vector<UV> edited = uvs(grid);
    UNDO();
    EXPECT_EQ(uvs(grid), before);
    REDO();
    EXPECT_EQ(uvs(grid), edited);

    // A change that is not recorded: the redo state stays that of the
    // first undo, which is not taken again.
    set_uvs(grid, 300);
    UNDO();
    EXPECT_EQ(uvs(grid), before);
    REDO();
    EXPECT_EQ(uvs(grid), edited);
}

TEST_F(TexcoordUndo, OnlyListedCornersComeBack)
{
    // The first surface whole, and from the second only its second corner.
    auto *second = static_cast<Surface *>(grid->surfacelist->next->data);
    svertex_t *listed = static_cast<svertex_t *>(second->corners->next->data);
    list_free(&surfaces);
    list_add_item(&surfaces, grid->surfacelist->data);
    list_add_item(&corners, listed);
    ASSERT_EQ(add_undo_texture_coords("move texture coords", surfaces, corners), 1);

    set_uvs(grid, 200);
    const std::vector<UV> edited = uvs(grid);
    UNDO();
    std::vector<UV> expected = edited;
    for (size_t i = 0; i < 4; i++)
        expected[i] = before[i];
    expected[5] = before[5];
    EXPECT_EQ(uvs(grid), expected);
    REDO();
    EXPECT_EQ(uvs(grid), edited);
}

TEST_F(TexcoordUndo, CornersReachedTwiceComeBackOnce)
{
    // The same surface listed twice and its corners listed again: each is
    // saved three times, all with the same values.
    auto *first = static_cast<Surface *>(grid->surfacelist->data);
    list_add_item(&surfaces, first);
    for (listitem *link = first->corners; link; link = link->next)
        list_add_item(&corners, link->data);
    ASSERT_EQ(add_undo_texture_coords("remap texture coords", surfaces, corners), 1);

    set_uvs(grid, 200);
    const std::vector<UV> edited = uvs(grid);
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        UNDO();
        EXPECT_EQ(uvs(grid), before);
        REDO();
        EXPECT_EQ(uvs(grid), edited);
    }
}

TEST_F(TexcoordUndo, EmptyListsPushAStepThatChangesNothing)
{
    UiSink ui;
    ASSERT_EQ(add_undo_texture_coords("nothing", nullptr, nullptr), 1);
    EXPECT_EQ(undo_count, 1);
    EXPECT_EQ(ui.calls("set_undo_string").back(), "nothing");
    set_uvs(grid, 200);
    const std::vector<UV> edited = uvs(grid);
    UNDO();
    EXPECT_EQ(uvs(grid), edited);
    REDO();
    EXPECT_EQ(uvs(grid), edited);
    EXPECT_EQ(undo_count, 1);
}

TEST_F(TexcoordUndo, CallersListsStayTheirsAndTheRecordOutlivesThem)
{
    // The record copies the links: the caller frees its lists at once, and
    // undo still reaches every corner.
    ASSERT_EQ(add_undo_texture_coords("remap texture coords", surfaces, nullptr), 1);
    ASSERT_EQ(list_count(surfaces), 2);
    list_free(&surfaces);
    set_uvs(grid, 200);
    UNDO();
    EXPECT_EQ(uvs(grid), before);
}

TEST_F(TexcoordUndo, RemapOfTheSelectedSurfacesIsUndoable)
{
    // As the remap command does it: record, then map over the selection's
    // box; the record is destroyed with the stack at the end.
    currentselection->min = {0, 0, 0};
    currentselection->max = {2, 1, 0};
    ASSERT_EQ(add_undo_texture_coords("remap texture coords", surfaces, nullptr), 1);
    surfaces_calc_texture_coors(surfaces, 0);
    const std::vector<UV> remapped = uvs(grid);
    ASSERT_NE(remapped, before);
    for (const UV &uv : remapped) {
        EXPECT_GE(uv.u, 0);
        EXPECT_LE(uv.u, 1);
    }
    UNDO();
    EXPECT_EQ(uvs(grid), before);
    REDO();
    EXPECT_EQ(uvs(grid), remapped);
}

TEST_F(TexcoordUndo, SurvivesALaterMeshEditOfTheSameSurfaces)
{
    // A mesh edit that rewrites the corner lists after a texture step: undoing
    // both must bring the coordinates back through the corners the texture
    // record saved, which therefore must still be the surfaces' own.
    class RewriteCorners : public UndoableModifyGeometry {
    public:
        explicit RewriteCorners(listitem *surfaces) : surfaces_(surfaces) {}
        void execute() override
        {
            record_selection();
            backup_svlists(surfaces_);
            for (listitem *s = surfaces_; s; s = s->next) {
                auto *surface = static_cast<Surface *>(s->data);
                listitem *old = vorl_surface_replace_svlist(surface, vorl_surface_clone_svlist(surface));
                vorl_svlist_free(&old);
            }
        }

    private:
        listitem *surfaces_;
    };

    ASSERT_EQ(add_undo_texture_coords("remap texture coords", surfaces, nullptr), 1);
    set_uvs(grid, 200);
    const std::vector<UV> edited = uvs(grid);
    ASSERT_EQ(add_undoable("rewrite", new RewriteCorners(surfaces)), 1);
    set_uvs(grid, 300);
    UNDO();
    EXPECT_EQ(uvs(grid), edited);
    UNDO();
    EXPECT_EQ(uvs(grid), before);
    REDO();
    EXPECT_EQ(uvs(grid), edited);
}

} // namespace

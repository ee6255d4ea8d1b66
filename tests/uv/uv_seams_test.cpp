// uv_seams_test.cpp: the seam flag of the selected vertices, through undo and redo.
#include "uv/lscm.h"
#include "model/bounds.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/vertex.h"
#include "shell/selection.h"
#include "shell/undo.h"

#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/ui_sink.h"
#include "uv/undo_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Seams : public UndoScene {
protected:
    void SetUp() override
    {
        UndoScene::SetUp();
        // A 2 x 1 grid: vertices 0 1 2 on the bottom row, 3 4 5 on the top.
        grid = fixture::add_to_world(fixture::grid("grid", 2, 1));
        vertices = list_items<Vertex>(grid->vertexlist);
    }
    // Vertex mode, the vertices at these places of the grid's list selected.
    void select(const std::vector<int> &which)
    {
        selectmode = kSelectVertex;
        clear_selection();
        listitem *list = nullptr;
        for (int i : which)
            list_add_item(&list, vertices[i]);
        vorl_selection_select_vertexlist(list);
        list_free(&list);
    }
    void set_flags(const std::string &flags)
    {
        for (size_t i = 0; i < vertices.size(); i++)
            vertices[i]->seam = flags[i] == '1';
    }
    std::string flags() const
    {
        std::string text;
        for (Vertex *vertex : vertices)
            text += vertex->seam ? '1' : '0';
        return text;
    }

    UiSink ui;
    VorlObject *grid = nullptr;
    std::vector<Vertex *> vertices;
};

// Only the lowest bit of the word counts; the flags of unselected vertices
// stay; undo gives back each vertex's own old flag, redo the new ones.
TEST_F(Seams, SetsOrClearsByTheLowestBitThroughUndoAndRedo)
{
    struct Case {
        int word;
        std::string before, after;
        int changed; // what the status line counts
    };
    static const Case kCases[] = {
        {1, "100100", "111110", 3},
        {0, "111011", "100001", 3},
        {2, "111011", "100001", 3},
        {3, "000000", "011110", 4},
        {-1, "010000", "011110", 3},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE("word " + std::to_string(c.word) + " on " + c.before);
        set_flags(c.before);
        select({1, 2, 3, 4});
        ui.clear();
        const int records = undo_count;
        selected_vertices_set_uv_seam(c.word);
        EXPECT_EQ(flags(), c.after);
        EXPECT_EQ(undo_count, records + 1);
        EXPECT_EQ(ui.messages(),
                  std::vector<std::string>{(c.word & 1 ? "seams set on " : "seams cleared on ") +
                                           std::to_string(c.changed) + " vertices"});
        UNDO();
        EXPECT_EQ(flags(), c.before);
        REDO();
        EXPECT_EQ(flags(), c.after);
        UNDO();
        EXPECT_EQ(flags(), c.before);
    }
}

// What the selection stands for: an object's own vertices in object mode.
TEST_F(Seams, ObjectModeMarksEveryVertexOfTheObject)
{
    VorlObject *other = fixture::add_to_world(fixture::triangle("other", {5, 0, 0}));
    selectmode = kSelectObject;
    clear_selection();
    vorl_select_object(grid);
    selected_vertices_set_uv_seam(1);
    EXPECT_EQ(flags(), "111111");
    for (Vertex *vertex : list_items<Vertex>(other->vertexlist))
        EXPECT_FALSE(vertex->seam);
    EXPECT_EQ(ui.messages().back(), "seams set on 6 vertices");
}

// Nothing selected still makes a step (it changes nothing) and says 0.
TEST_F(Seams, NoStepWhenNothingIsSelectedOrNothingChanges)
{
    set_flags("101010");
    const struct {
        std::vector<int> selected;
        int word;
        const char *said;
    } kCases[] = {
        {{}, 1, "seams: no vertices selected"},
        {{0, 2}, 1, "seams set already on the selected vertices"},
        {{1, 3}, 0, "seams: the selected vertices have none to clear"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.said);
        clear_selection();
        if (!c.selected.empty())
            select(c.selected);
        ui.clear();
        const int records = undo_count;
        selected_vertices_set_uv_seam(c.word);
        EXPECT_EQ(undo_count, records);
        EXPECT_TRUE(ui.calls("set_undo_string").empty());
        EXPECT_EQ(ui.messages(), std::vector<std::string>{c.said});
        EXPECT_EQ(flags(), "101010");
    }
}

// With undo off the flags change all the same and no step is kept.
TEST_F(Seams, UndoOffStillSets)
{
    prefs.undo_levels2 = 0;
    select({0, 5});
    selected_vertices_set_uv_seam(1);
    EXPECT_EQ(flags(), "100001");
    EXPECT_EQ(undo_count, 0);
}

} // namespace

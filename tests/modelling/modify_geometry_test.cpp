// Tests of the geometry edit record: replay of its lists, corner backups and
// who frees what in every state (run these under ASan and LeakSanitizer).
#include "model/alloc.h"
#include "model/bounds.h"
#include "model/list.h"
#include "model/normals.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

template <class T> std::vector<T *> items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back(static_cast<T *>(list->data));
    return result;
}

template <class T> bool holds(listitem *list, T *item)
{
    return list_index(list, item) >= 0;
}

int problems(VorlObject *object)
{
    testing::internal::CaptureStdout();
    int found = object_validate(object, 0);
    testing::internal::GetCapturedStdout();
    return found;
}

// The object's geometry independent of list order, which undo and redo do
// not keep: the sorted vertex positions and the sorted surfaces, each as
// its corners' positions and texture coordinates in corner order.
std::string canonical(VorlObject *object)
{
    auto text = [](const point3_t &p) {
        return std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z);
    };
    std::vector<std::string> vertices, surfaces;
    for (Vertex *vertex : items<Vertex>(object->vertexlist))
        vertices.push_back(text(vertex->position));
    for (Surface *surface : items<Surface>(object->surfacelist)) {
        std::string corners;
        for (svertex_t *corner : items<svertex_t>(surface->corners))
            corners += "(" + text(corner->vertex->position) + " " + std::to_string(corner->u) +
                       " " + std::to_string(corner->v) + ")";
        surfaces.push_back(corners);
    }
    std::sort(vertices.begin(), vertices.end());
    std::sort(surfaces.begin(), surfaces.end());
    std::string out;
    for (const std::string &v : vertices)
        out += "v " + v + "\n";
    for (const std::string &s : surfaces)
        out += "s " + s + "\n";
    return out;
}

// A corner's identity as undo must give it back: the vertex record and the
// texture coordinates.
struct CornerValue {
    Vertex *vertex;
    float u, v;
    bool operator==(const CornerValue &o) const
    {
        return vertex == o.vertex && u == o.u && v == o.v;
    }
};

std::vector<CornerValue> corner_values(Surface *surface)
{
    std::vector<CornerValue> values;
    for (svertex_t *corner : items<svertex_t>(surface->corners))
        values.push_back({corner->vertex, corner->u, corner->v});
    return values;
}

// Two triangles over a square, seen from +z:
//
//   d-----c        first  a b c (its corners are backed up and rewritten)
//   | \ 2 |        second a c d (removed, with d)
//   | 1 \ |        added: e below the square and the triangle a e b
//   a-----b
//         e
struct Square {
    VorlObject *object;
    Vertex *a, *b, *c, *d;
    Surface *first, *second;
};

Square make_square()
{
    Square s;
    s.object = vorl_new_object();
    object_set_name(s.object, "square");
    auto vertex = [&s](float x, float y) {
        point3_t p = {x, y, 0};
        return object_add_new_vertex(s.object, &p);
    };
    s.a = vertex(0, 0);
    s.b = vertex(1, 0);
    s.c = vertex(1, 1);
    s.d = vertex(0, 1);
    s.first = new_surface();
    surface_add_vertex(s.first, s.a, 0, 0);
    surface_add_vertex(s.first, s.b, 1, 0);
    surface_add_vertex(s.first, s.c, 1, 1);
    object_add_surface(s.object, s.first);
    s.second = new_surface();
    surface_add_vertex(s.second, s.a, 0, 0);
    surface_add_vertex(s.second, s.c, 1, 1);
    surface_add_vertex(s.second, s.d, 0, 1);
    object_add_surface(s.object, s.second);
    object_calc_normals_force(s.object);
    return s;
}

// The edit, as a mesh command's execute does it.
class FakeEdit : public UndoableModifyGeometry {
public:
    enum Abort { kNoAbort, kAbortFirst, kAbortAfterSnapshot };

    FakeEdit(const Square &square, Abort abort_at = kNoAbort) : s_(square), abort_at_(abort_at) {}

    void execute() override
    {
        if (abort_at_ == kAbortFirst) {
            abort();
            return;
        }
        record_selection();
        if (abort_at_ == kAbortAfterSnapshot) {
            abort();
            return;
        }
        listitem *rewritten = nullptr;
        list_add_item(&rewritten, s_.first);
        backup_svlists(rewritten);
        list_free(&rewritten);
        // In place: the corners turn round and one gets new coordinates.
        surface_reverse_normal(s_.first);
        static_cast<svertex_t *>(s_.first->corners->data)->u = 9;

        point3_t below = {0.5f, -1, 0};
        e = object_add_new_vertex(s_.object, &below);
        list_add_item(&added_vertices, e);
        added = new_surface();
        surface_add_tri_refs(added, s_.a, e, s_.b);
        object_add_surface(s_.object, added);
        list_add_item(&added_surfaces, added);

        object_remove_surface(s_.object, s_.second);
        list_add_item(&removed_surfaces, s_.second);
        object_remove_vertex(s_.object, s_.d);
        list_add_item(&removed_vertices, s_.d);

        clear_selection();
        listitem *select = nullptr;
        list_add_item(&select, added);
        vorl_selection_select_surfacelist(select);
        list_free(&select);
        object_calc_normals(s_.object);
    }

    Vertex *e = nullptr;
    Surface *added = nullptr;

private:
    Square s_;
    Abort abort_at_;
};

class ModifyGeometry : public testing::Test {
public:
    void SetUp() override
    {
        fixture::reset_scene();
        prefs.undo_levels2 = 50;
        s = make_square();
        fixture::add_to_world(s.object);
        selectmode = kSelectSurface;
        listitem *select = nullptr;
        list_add_item(&select, s.first);
        vorl_selection_select_surfacelist(select);
        list_free(&select);
        before = canonical(s.object);
        first_before = corner_values(s.first);
        vertices_before = items<Vertex>(s.object->vertexlist);
        surfaces_before = items<Surface>(s.object->surfacelist);
    }
    void TearDown() override
    {
        // Whatever the stack still holds goes first, then the scene: ASan
        // and LeakSanitizer see every item freed twice or never.
        clear_all_undos();
        clear_all_redos();
        prefs.undo_levels2 = 50;
        EXPECT_EQ(problems(world), 0);
        object_free(world);
        world = nullptr;
    }

    FakeEdit *push(FakeEdit::Abort abort_at = FakeEdit::kNoAbort)
    {
        auto *edit = new FakeEdit(s, abort_at);
        pushed = add_undoable("fake edit", edit);
        return pushed ? edit : nullptr;
    }

    // The scene holds the edit: the added items are the object's, the
    // removed ones are out of it but still name it.
    void expect_edited(FakeEdit *edit)
    {
        SCOPED_TRACE("edited");
        EXPECT_TRUE(holds(s.object->vertexlist, edit->e));
        EXPECT_TRUE(holds(s.object->surfacelist, edit->added));
        EXPECT_FALSE(holds(s.object->vertexlist, s.d));
        EXPECT_FALSE(holds(s.object->surfacelist, s.second));
        for (Vertex *v : {edit->e, s.d})
            EXPECT_EQ(v->owner, s.object);
        for (Surface *f : {edit->added, s.second})
            EXPECT_EQ(f->owner, s.object);
        EXPECT_EQ(s.object->numvert, 4);
        EXPECT_EQ(s.object->numsurface, 2);
        EXPECT_EQ(static_cast<svertex_t *>(s.first->corners->data)->u, 9);
        EXPECT_LT(s.first->normal.z, 0) << "the turned triangle faces -z";
        EXPECT_TRUE(edit->added->selected);
        EXPECT_FALSE(s.first->selected);
        EXPECT_EQ(currentselection->num_surfaces, 1);
        EXPECT_EQ(problems(s.object), 0);
        EXPECT_EQ(edit->done, 1);
    }

    void expect_original(FakeEdit *edit)
    {
        SCOPED_TRACE("original");
        EXPECT_EQ(canonical(s.object), before);
        EXPECT_FALSE(holds(s.object->vertexlist, edit->e));
        EXPECT_FALSE(holds(s.object->surfacelist, edit->added));
        EXPECT_EQ(edit->e->owner, s.object);
        EXPECT_EQ(edit->added->owner, s.object);
        // Restored items stand in their old places.
        EXPECT_EQ(items<Vertex>(s.object->vertexlist), vertices_before);
        EXPECT_EQ(items<Surface>(s.object->surfacelist), surfaces_before);
        EXPECT_TRUE(corner_values(s.first) == first_before);
        EXPECT_GT(s.first->normal.z, 0) << "the normal follows the restored corners";
        EXPECT_TRUE(s.first->selected);
        EXPECT_FALSE(edit->added->selected);
        EXPECT_EQ(currentselection->num_surfaces, 1);
        EXPECT_EQ(problems(s.object), 0);
        EXPECT_EQ(edit->done, 0);
    }

    Square s;
    std::string before;
    std::vector<CornerValue> first_before;
    std::vector<Vertex *> vertices_before;
    std::vector<Surface *> surfaces_before;
    int pushed = 0;
};

TEST_F(ModifyGeometry, ExecuteUndoRedoUndoThenDestroy)
{
    FakeEdit *edit = push();
    ASSERT_NE(edit, nullptr);
    expect_edited(edit);
    std::string edited = canonical(s.object);
    std::vector<CornerValue> first_edited = corner_values(s.first);
    const std::vector<Vertex *> vertices_edited = items<Vertex>(s.object->vertexlist);
    const std::vector<Surface *> surfaces_edited = items<Surface>(s.object->surfacelist);

    s.object->geometry_changed = 0;
    s.object->subdivisions_dirty = 0;
    UNDO();
    expect_original(edit);
    EXPECT_TRUE(s.object->subdivisions_dirty) << "subdivided copies are rebuilt after undo";

    REDO();
    expect_edited(edit);
    EXPECT_EQ(canonical(s.object), edited);
    EXPECT_TRUE(corner_values(s.first) == first_edited);
    // In the order the edit left.
    EXPECT_EQ(items<Vertex>(s.object->vertexlist), vertices_edited);
    EXPECT_EQ(items<Surface>(s.object->surfacelist), surfaces_edited);

    UNDO();
    expect_original(edit);
    // On the redo list, undone: clearing it frees the added items.
    clear_all_redos();
    EXPECT_EQ(canonical(s.object), before);
}

TEST_F(ModifyGeometry, ExecuteThenDestroyKeepsTheEdit)
{
    FakeEdit *edit = push();
    ASSERT_NE(edit, nullptr);
    Vertex *e = edit->e;
    Surface *added = edit->added;
    std::string edited = canonical(s.object);
    clear_all_undos();
    EXPECT_EQ(canonical(s.object), edited);
    EXPECT_TRUE(holds(s.object->vertexlist, e));
    EXPECT_TRUE(holds(s.object->surfacelist, added));
}

// Every way the record leaves the stack, in each of its states; the checks
// that matter are ASan's and LeakSanitizer's at the end of each case.
TEST_F(ModifyGeometry, DestroyedByTheStackInEveryState)
{
    struct Case {
        const char *name;
        void (*run)(ModifyGeometry *test);
        bool edited; // the edit stays in the scene
    };
    static const Case kCases[] = {
        {"undo off: executed and destroyed at once",
         [](ModifyGeometry *t) {
             prefs.undo_levels2 = 0;
             t->push();
         },
         true},
        {"dropped past the undo limit",
         [](ModifyGeometry *t) {
             prefs.undo_levels2 = 1;
             t->push();
             add_undoable_change_selection("later");
         },
         true},
        {"undone, then the redo list is cleared by a new push",
         [](ModifyGeometry *t) {
             t->push();
             UNDO();
             add_undoable_change_selection("later");
         },
         false},
        {"undone and redone, then dropped",
         [](ModifyGeometry *t) {
             t->push();
             UNDO();
             REDO();
             clear_all_undos();
         },
         true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.run(this);
        clear_all_undos();
        clear_all_redos();
        EXPECT_EQ(problems(s.object), 0);
        EXPECT_EQ(s.object->numvert, 4);
        EXPECT_EQ(s.object->numsurface, 2);
        EXPECT_EQ(holds(s.object->vertexlist, s.d), !c.edited);
        EXPECT_EQ(holds(s.object->surfacelist, s.second), !c.edited);
    }
}

TEST_F(ModifyGeometry, AbortedRecordFreesNoItem)
{
    struct Case {
        const char *name;
        FakeEdit::Abort abort_at;
        bool prefilled; // the maker lists a surface as removed before execute
    };
    static const Case kCases[] = {
        {"before record_selection", FakeEdit::kAbortFirst, false},
        {"after record_selection", FakeEdit::kAbortAfterSnapshot, false},
        {"with removed surfaces filled in by the maker", FakeEdit::kAbortAfterSnapshot, true},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        auto *edit = new FakeEdit(s, c.abort_at);
        if (c.prefilled)
            list_add_item(&edit->removed_surfaces, s.second);
        EXPECT_EQ(add_undoable("fake edit", edit), 0);
        EXPECT_EQ(undo_count, 0);
        EXPECT_EQ(canonical(s.object), before);
        EXPECT_TRUE(holds(s.object->surfacelist, s.second));
        EXPECT_EQ(problems(s.object), 0);
    }
}

TEST_F(ModifyGeometry, SurfaceBackedUpTwiceComesBackInStep)
{
    // Two rewrites of one surface, each after its own backup: undo must give
    // the first corners back and redo the last ones.
    class TwoRewrites : public UndoableModifyGeometry {
    public:
        explicit TwoRewrites(Surface *surface) : surface_(surface) {}
        void execute() override
        {
            record_selection();
            listitem *list = nullptr;
            list_add_item(&list, surface_);
            for (float u : {5.0f, 7.0f}) {
                backup_svlists(list);
                static_cast<svertex_t *>(surface_->corners->data)->u = u;
            }
            list_free(&list);
        }

    private:
        Surface *surface_;
    };
    ASSERT_EQ(add_undoable("two rewrites", new TwoRewrites(s.first)), 1);
    auto first_u = [this] { return static_cast<svertex_t *>(s.first->corners->data)->u; };
    EXPECT_EQ(first_u(), 7);
    UNDO();
    EXPECT_EQ(first_u(), 0);
    REDO();
    EXPECT_EQ(first_u(), 7);
    UNDO();
    EXPECT_EQ(first_u(), 0);
}

TEST_F(ModifyGeometry, TraceLinesKeepTheirSpelling)
{
    FakeEdit *edit = push();
    ASSERT_NE(edit, nullptr);
    debug = 1;
    testing::internal::CaptureStdout();
    UNDO();
    clear_all_redos();
    std::string trace = testing::internal::GetCapturedStdout();
    debug = 0;
    EXPECT_NE(trace.find("UndoableModifyGeometry::undo\n"), std::string::npos);
    EXPECT_NE(trace.find("delting UndoableModifyGeometry\n"), std::string::npos);
    EXPECT_NE(trace.find("delting UndoableModifyGeometry DONE\n"), std::string::npos);
}

} // namespace

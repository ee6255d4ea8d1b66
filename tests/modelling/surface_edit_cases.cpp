// The small scenes of the surface and mesh edits, and their round trip
// through undo and redo.
#include "modelling/surface_edit_cases.h"

#include "model/bounds.h"
#include "model/joint.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/selection.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "support/gtest_helpers.h"
#include "support/scene_digest.h"
#include "support/ui_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace edit_case {

namespace {

// Builds a new object for a known scene name and returns it without adding it to the world, so
// build and prepare add it themselves; an unknown name falls through every branch to nullptr.
VorlObject *make(const std::string &name)
{
    if (name == "cube")
        return fixture::cube("cube");
    if (name == "grid")
        return fixture::grid("grid", 3, 3);
    if (name == "two_triangles")
        return fixture::mesh("two_triangles", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                             {{0, 1, 2}, {1, 3, 2}});
    if (name == "l_shape")
        return fixture::mesh("l_shape",
                             {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}},
                             {{0, 1, 2, 3, 4, 5}});
    if (name == "open_box")
        return fixture::mesh("open_box",
                             {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                              {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                             {{0, 3, 2, 1}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}});
    if (name == "square")
        return fixture::mesh("square", {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}},
                             {{0, 1, 2, 3}});
    if (name == "l_quads")
        return fixture::mesh("l_quads",
                             {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0},
                              {0, 2, 0}, {1, 2, 0}},
                             {{0, 1, 4, 3}, {1, 2, 5, 4}, {3, 4, 7, 6}});
    // The right quad's left edge sits at x = 4e-7 rather than 0, so vertices 4 and 7 are
    // positioned near vertices 1 and 2 but are separate vertices.
    if (name == "seam")
        return fixture::mesh("seam",
                             {{-1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {-1, 1, 0}, {4e-7f, 0, 0},
                              {1, 0, 0}, {1, 1, 0}, {4e-7f, 1, 0}},
                             {{0, 1, 2, 3}, {4, 5, 6, 7}});
    if (name == "textured_quad") {
        VorlObject *quad =
            fixture::mesh("textured_quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                          {{0, 1, 2, 3}});
        // The loader is registered before the texture is added; a negative id means no texture was
        // added, and the quad is then returned untextured.
        fixture::register_blank_texture_loader(".blank");
        const int id = add_new_texture_opt("edit_cases.blank", "edit_cases.blank");
        if (id >= 0)
            object_texture_set(quad, id);
        return quad;
    }
    if (name == "duplicates") {
        // Vertices 4 and 5 lie exactly on 1 and 2, vertex 8 1e-7 off 0; the
        // third surface is the first reversed, the fourth a 2-corner polygon.
        // Children: a group holding a light, a joint, and an object with
        // nothing.
        VorlObject *object = fixture::mesh(
            "duplicates",
            {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0},
             {2, 1, 0}, {0, 0, 1e-7f}},
            {{0, 1, 2, 3}, {4, 6, 7, 5}, {3, 2, 1, 0}, {0, 8}});
        // fixture::add returns the child it attached, which lets the lamp be placed inside the
        // group rather than directly under the object.
        VorlObject *holder = fixture::add(object, fixture::group("holder"));
        fixture::add(holder, fixture::light("lamp"));
        VorlObject *bone = vorl_new_joint();
        object_set_name(bone, "bone");
        fixture::add(object, bone);
        fixture::add(object, fixture::mesh("hollow", {}, {}));
        return object;
    }
    return nullptr;
}

// Walks the tree depth-first and counts every descendant but not the object it starts from. For
// the "duplicates" scene below the world this gives 5 objects: duplicates, holder, lamp, bone and
// hollow.
void count_below(VorlObject *object, Counts *counts)
{
    for (listitem *link = object->childrenlist; link; link = link->next) {
        VorlObject *child = static_cast<VorlObject *>(link->data);
        counts->objects++;
        counts->vertices += list_count(child->vertexlist);
        counts->surfaces += list_count(child->surfacelist);
        count_below(child, counts);
    }
}

// Restores the undo setting and empties both lists when a case ends.
class UndoSetting {
public:
    // The current undo_levels2 is saved before it is replaced, so the destructor can put it back.
    explicit UndoSetting(int levels) : saved_(prefs.undo_levels2)
    {
        prefs.undo_levels2 = levels;
    }
    // Runs on every exit from the scope, including the early returns after a failed prepare, so
    // records made during one case never reach the next.
    ~UndoSetting()
    {
        clear_all_undos();
        clear_all_redos();
        prefs.undo_levels2 = saved_;
    }

private:
    int saved_;
};

// A fresh scene of the case, selected as it says. Results: its object.
VorlObject *prepare(const Case &c)
{
    // The scene is reset before the object is built, so no earlier case's objects affect the
    // counts or the digest.
    fixture::reset_scene();
    VorlObject *object = make(c.scene);
    // EXPECT_NE does not stop the test, so the null check below is still needed.
    EXPECT_NE(object, nullptr) << "unknown scene " << c.scene;
    if (!object)
        return nullptr;
    fixture::add_to_world(object);
    // A Case with no select function leaves the selection as the reset left it.
    if (c.select)
        c.select(object);
    // Cleared after select because a select function may itself change the scene, as
    // select_triangles_of_two_objects does; undo_count then counts only the command.
    clear_all_undos();
    clear_all_redos();
    return object;
}

} // namespace

// Unlike prepare, this makes no selection and leaves the undo and redo lists untouched.
VorlObject *build(const std::string &name)
{
    fixture::reset_scene();
    VorlObject *object = make(name);
    return object ? fixture::add_to_world(object) : nullptr;
}

void select_object(VorlObject *object)
{
    // The mode is set before clearing, so the selection is cleared and refilled in the mode it
    // will be used in.
    selectmode = kSelectObject;
    clear_selection();
    vorl_select_object(object);
}

void select_surfaces(const std::vector<Surface *> &surfaces)
{
    selectmode = kSelectSurface;
    clear_selection();
    // list_add_item_fast returns the new tail, so appending keeps the caller's order without
    // walking the list; the temporary list is freed once the selection call returns.
    listitem *list = nullptr, *tail = nullptr;
    for (Surface *surface : surfaces)
        tail = list_add_item_fast(&list, tail, surface);
    vorl_selection_select_surfacelist(list);
    list_free(&list);
}

void select_all_surfaces(VorlObject *object)
{
    select_surfaces(surfaces_of(object));
}

void select_vertices(const std::vector<Vertex *> &vertices)
{
    selectmode = kSelectVertex;
    clear_selection();
    listitem *list = nullptr, *tail = nullptr;
    for (Vertex *vertex : vertices)
        tail = list_add_item_fast(&list, tail, vertex);
    vorl_selection_select_vertexlist(list);
    list_free(&list);
}

void pick_objects(const std::vector<VorlObject *> &objects)
{
    selectmode = kSelectObject;
    clear_selection();
    listitem *hits = nullptr, *tail = nullptr;
    for (VorlObject *object : objects)
        tail = list_add_item_fast(&hits, tail, object);
    selection_alter(hits, 1, 0);
    list_free(&hits);
}

std::function<void(VorlObject *)> select_vertex_numbers(std::vector<int> which)
{
    // Captures which by value so the function can run after the caller's vector is gone. The
    // numbers index the vertex list as it stands when selection runs.
    return [which](VorlObject *object) {
        std::vector<Vertex *> all = vertices_of(object), chosen;
        for (int i : which)
            chosen.push_back(all[size_t(i)]);
        select_vertices(chosen);
    };
}

void select_triangles_of_two_objects(VorlObject *object)
{
    // The second object is added to the world at z = 5, so it is present before prepare clears the
    // undo lists.
    VorlObject *other = fixture::add_to_world(fixture::triangle("other", {0, 0, 5}));
    select_surfaces({surfaces_of(object)[0], surfaces_of(other)[0]});
}

void select_triangles_sharing_one_vertex(VorlObject *object)
{
    // In "two_triangles", vertex 3 is (1,1,0), which only the second triangle uses, so the loop
    // ends with second set to that triangle. The third triangle is (1,1,0), (2,2,0), (1,2,0) on
    // two new vertices.
    Vertex *corner = vertices_of(object)[3];
    Surface *second = nullptr;
    for (Surface *s : surfaces_of(object))
        if (surface_contains_vertex(s, corner))
            second = s;
    point3_t far1 = {2, 2, 0}, far2 = {1, 2, 0};
    Surface *third = vorl_object_add_triangle(object, corner, object_add_new_vertex(object, &far1),
                                              object_add_new_vertex(object, &far2));
    select_surfaces({second, third});
}

// Each edge p to q adds its term, and the last corner wraps around to the first. For "square", the
// edges contribute 0, 0, 2 and 0 to n.z, so n = (0,0,2): facing +z, twice the area of 1.
point3_t newell(Surface *surface)
{
    point3_t n = {0, 0, 0};
    std::vector<Vertex *> v = corner_vertices(surface);
    for (size_t i = 0; i < v.size(); i++) {
        const point3_t &p = v[i]->position;
        const point3_t &q = v[(i + 1) % v.size()]->position;
        n.x += (p.y - q.y) * (p.z + q.z);
        n.y += (p.z - q.z) * (p.x + q.x);
        n.z += (p.x - q.x) * (p.y + q.y);
    }
    return n;
}

std::vector<point3_t> corner_points(Surface *surface)
{
    std::vector<point3_t> points;
    for (listitem *c = surface->corners; c; c = c->next)
        points.push_back(static_cast<svertex_t *>(c->data)->vertex->position);
    return points;
}

// Tries each of the n rotations of the actual corners against expected, comparing floats exactly.
// A reversed order does not match, and two empty lists give false because the loop never runs.
bool traces(Surface *surface, const std::vector<point3_t> &expected)
{
    const std::vector<point3_t> got = corner_points(surface);
    if (got.size() != expected.size())
        return false;
    const size_t n = got.size();
    for (size_t shift = 0; shift < n; shift++) {
        bool same = true;
        for (size_t i = 0; i < n && same; i++) {
            const point3_t &a = got[(i + shift) % n], &b = expected[i];
            same = a.x == b.x && a.y == b.y && a.z == b.z;
        }
        if (same)
            return true;
    }
    return false;
}

std::vector<Surface *> surfaces_of(VorlObject *object)
{
    return list_items<Surface>(object->surfacelist);
}

std::vector<Vertex *> vertices_of(VorlObject *object)
{
    return list_items<Vertex>(object->vertexlist);
}

Counts scene_counts()
{
    // With no world, all three counts stay 0.
    Counts counts = {0, 0, 0};
    if (world)
        count_below(world, &counts);
    return counts;
}

void PrintTo(const Counts &counts, std::ostream *out)
{
    *out << "{objects " << counts.objects << ", vertices " << counts.vertices << ", surfaces "
         << counts.surfaces << "}";
}

// The inner block holds the undo-on run; leaving it clears both lists and restores the setting
// before the undo-off run. after is kept outside the block so the two runs can be compared.
void check_round_trip(const Case &c)
{
    SCOPED_TRACE(c.name);
    std::string after;
    {
        UndoSetting undo_on(50);
        if (!prepare(c))
            return;
        const std::string before = scene_digest_with_attributes();
        const std::string untouched = before;
        c.run();
        after = scene_digest_with_attributes();
        EXPECT_NE(after, untouched) << "the command changed nothing";
        EXPECT_EQ(scene_counts(), c.after);
        // Exactly 1 record, because prepare emptied the list just before the command ran.
        EXPECT_EQ(undo_count, 1);
        EXPECT_EQ(validation_problems(world), 0);
        UNDO();
        EXPECT_EQ(scene_digest_with_attributes(), before);
        EXPECT_EQ(validation_problems(world), 0);
        // REDO must restore the same digest as the command did; the UNDO after it checks that redo
        // put back an undoable record.
        REDO();
        EXPECT_EQ(scene_digest_with_attributes(), after);
        UNDO();
        EXPECT_EQ(scene_digest_with_attributes(), before);
    }
    UndoSetting undo_off(0);
    if (!prepare(c))
        return;
    c.run();
    EXPECT_EQ(scene_digest_with_attributes(), after) << "with undo off";
    EXPECT_EQ(undo_count, 0);
    EXPECT_EQ(validation_problems(world), 0);
}

// Only the command's output is captured from stdout. Status messages come from UiSink, which is
// created before prepare, and dialog texts come from its tk_messageBox calls.
void check_refused(const Case &c, const std::string &message)
{
    SCOPED_TRACE(c.name);
    UndoSetting undo_on(50);
    UiSink ui;
    if (!prepare(c))
        return;
    const std::string before = scene_digest_with_attributes();
    testing::internal::CaptureStdout();
    c.run();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(scene_digest_with_attributes(), before);
    EXPECT_EQ(undo_count, 0);
    std::vector<std::string> said = ui.messages();
    for (const std::string &dialog : ui.calls("tk_messageBox"))
        said.push_back(dialog);
    const bool found = printed.find(message) != std::string::npos ||
                       std::any_of(said.begin(), said.end(), [&](const std::string &text) {
                           return text.find(message) != std::string::npos;
                       });
    // All shown texts are joined here only for the failure message, so a maintainer can see what
    // was said instead.
    std::string heard;
    for (const std::string &text : said)
        heard += text + "\n";
    EXPECT_TRUE(found) << "\"" << message << "\" not said; printed:\n"
                       << printed << "shown:\n"
                       << heard;
}

// Runs after check_refused's UndoSetting has cleared both lists and restored undo_levels2; build
// clears neither list, so the one selection step pushed here is the only record. A refused command
// must leave undo_count at 1, and the step is cleared afterwards.
void check_refused_keeps_older_step(const Case &c, const std::string &message)
{
    check_refused(c, message);
    SCOPED_TRACE(c.name);
    VorlObject *object = build(c.scene);
    if (c.select)
        c.select(object);
    add_undoable_change_selection("older step");
    testing::internal::CaptureStdout();
    c.run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(undo_count, 1);
    clear_all_undos();
}

} // namespace edit_case

// Tests of the rule and region selections on meshes built in code, driven
// through the vorl command with the scripts' procedures recorded.
#include "model/bounds.h"
#include "model/entity.h"
#include "model/list.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/surface.h"
#include "model/vertex.h"
#include "model/world.h"
#include "shell/dispatcher.h"
#include "shell/selection.h"
#include "shell/tcl_bridge.h"
#include "shell/undo.h"
#include "support/fixtures.h"
#include "view/view.h"

#include <gtest/gtest.h>

#include <tcl.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// Copies each node's data pointer, cast to T, into a vector in list order; an empty list gives an
// empty vector, and the list itself is left to the caller.
template <class T> std::vector<T *> items(listitem *list)
{
    std::vector<T *> result;
    for (; list; list = list->next)
        result.push_back(static_cast<T *>(list->data));
    return result;
}

// Builds a list with list_add_item, one node per pointer, and the caller frees it with list_free;
// the test helpers below turn these lists into sets, so the order they come out in is never
// checked.
listitem *list_of(const std::vector<void *> &pointers)
{
    listitem *list = nullptr;
    for (void *p : pointers)
        list_add_item(&list, p);
    return list;
}

// The scripts' side: every status-line text and message box is recorded.
const char kStubs[] = R"tcl(
    set ::messages {}
    set ::dialogs {}
    proc display_message {text} { lappend ::messages $text }
    proc tk_messageBox {args} { lappend ::dialogs [dict get $args -message]; return ok }
    foreach name {sync_ui set_undo_string set_redo_string set_select_mode_ui set_draw_mode_ui} {
        proc $name {args} {}
    }
)tcl";

// Reads a global Tcl variable as a list of strings; a missing variable, or a value that is not a
// valid list, yields an empty vector rather than an error.
std::vector<std::string> tcl_list(const char *variable)
{
    std::vector<std::string> words;
    Tcl_Obj *list = Tcl_GetVar2Ex(interp, variable, nullptr, TCL_GLOBAL_ONLY);
    int count = 0;
    Tcl_Obj **elements = nullptr;
    if (list && Tcl_ListObjGetElements(interp, list, &count, &elements) == TCL_OK)
        for (int i = 0; i < count; i++)
            words.push_back(Tcl_GetString(elements[i]));
    return words;
}

// A ring of 8 quads around the z axis, closed at both ends by fans of
// triangles: bottom b0..b7 at z 0, top t0..t7 at z 1, the centres last.
VorlObject *ring(std::vector<Surface *> *side_quads)
{
    // Vertices are added as the eight bottom ones, then the eight top ones, then the bottom centre
    // and the top centre, so the object holds 18 vertices.
    VorlObject *object = vorl_new_object();
    object_set_name(object, "ring");
    const int kSides = 8;
    std::vector<Vertex *> bottom, top;
    for (int z = 0; z <= 1; z++)
        for (int i = 0; i < kSides; i++) {
            // Each side spans 45 degrees: i = 2 gives angle pi/2 and the point (0, 1, z).
            double angle = 2 * M_PI * i / kSides;
            point3_t p = {(float)std::cos(angle), (float)std::sin(angle), (float)z};
            (z ? top : bottom).push_back(object_add_new_vertex(object, &p));
        }
    point3_t low = {0, 0, 0}, high = {0, 0, 1};
    Vertex *bottom_centre = object_add_new_vertex(object, &low);
    Vertex *top_centre = object_add_new_vertex(object, &high);
    // For each side the surfaces go in as the quad, a bottom triangle and a top triangle, giving
    // 24 in all, but only the 8 quads reach side_quads; next wraps 7 round to 0 to close the ring.
    for (int i = 0; i < kSides; i++) {
        int next = (i + 1) % kSides;
        Surface *quad = new_surface();
        surface_add_quad_refs(quad, bottom[i], bottom[next], top[next], top[i]);
        object_add_surface(object, quad);
        side_quads->push_back(quad);
        Surface *cap = new_surface();
        // The bottom fan lists its corners in the opposite turning order to the top fan, so the
        // two caps face opposite ways.
        surface_add_tri_refs(cap, bottom_centre, bottom[next], bottom[i]);
        object_add_surface(object, cap);
        cap = new_surface();
        surface_add_tri_refs(cap, top_centre, top[i], top[next]);
        object_add_surface(object, cap);
    }
    // Normals are computed once, after every surface is in place.
    object_calc_normals_force(object);
    return object;
}

// Each test gets a fresh scene and a new global Tcl interpreter; the recording stubs are defined
// before the vorl command is registered, so every message and dialog the command produces lands in
// ::messages or ::dialogs.
class SelectionQuery : public testing::Test {
protected:
    // Tcl_FindExecutable initialises the Tcl library once for the whole suite, before any
    // interpreter is created.
    static void SetUpTestSuite() { Tcl_FindExecutable(nullptr); }
    void SetUp() override
    {
        fixture::reset_scene();
        prefs.undo_levels2 = 50;
        interp = Tcl_CreateInterp();
        ASSERT_EQ(Tcl_Eval(interp, kStubs), TCL_OK);
        register_vorl_command(interp);
    }
    void TearDown() override
    {
        // The undo and redo records are cleared while the interpreter and world still exist; only
        // after that are the interpreter and the world freed.
        clear_all_undos();
        clear_all_redos();
        Tcl_DeleteInterp(interp);
        interp = nullptr;
        object_free(world);
        world = nullptr;
    }

    // Prefixes the words with "vorl " and evaluates them; since ASSERT_EQ sits in a void helper, a
    // failure ends only this helper, not the calling test.
    static void vorl(const std::string &words)
    {
        ASSERT_EQ(Tcl_Eval(interp, ("vorl " + words).c_str()), TCL_OK);
    }
    // Empties both recorded lists, so later checks see only the output of the next command.
    static void forget_calls() { Tcl_Eval(interp, "set ::messages {}; set ::dialogs {}"); }
    static std::vector<std::string> messages() { return tcl_list("::messages"); }
    static std::vector<std::string> dialogs() { return tcl_list("::dialogs"); }
    // Returns an empty string when nothing has been recorded.
    static std::string last_message()
    {
        std::vector<std::string> all = messages();
        return all.empty() ? "" : all.back();
    }

    // Replaces the selection with exactly these surfaces in surface mode, then forgets whatever
    // the selecting itself reported.
    static void select_surfaces(const std::vector<Surface *> &surfaces)
    {
        selectmode = kSelectSurface;
        clear_selection();
        listitem *list = list_of(std::vector<void *>(surfaces.begin(), surfaces.end()));
        vorl_selection_select_surfacelist(list);
        list_free(&list);
        forget_calls();
    }
    // Does the same as select_surfaces, but for vertices in vertex mode.
    static void select_vertices(const std::vector<Vertex *> &vertices)
    {
        selectmode = kSelectVertex;
        clear_selection();
        listitem *list = list_of(std::vector<void *>(vertices.begin(), vertices.end()));
        vorl_selection_select_vertexlist(list);
        list_free(&list);
        forget_calls();
    }
    // Returns the selection as a set, so comparisons ignore order; the list returned by the
    // selection is freed here.
    static std::set<Surface *> selected_surfaces()
    {
        listitem *list = vorl_selection_get_surfaces();
        std::vector<Surface *> found = items<Surface>(list);
        list_free(&list);
        return {found.begin(), found.end()};
    }
    static std::set<Vertex *> selected_vertices()
    {
        listitem *list = vorl_selection_get_vertices();
        std::vector<Vertex *> found = items<Vertex>(list);
        list_free(&list);
        return {found.begin(), found.end()};
    }
};

// The 4 x 4 grid of the fixtures: vertex (c, r) and quad (c, r).
struct Grid {
    // Member initialisers run in declaration order, so the object exists before its vertex and
    // surface lists are read. The vertices go row by row, five per row, and the quads four per
    // row: at(2, 1) is vertices[7] and quad(2, 1) is quads[6].
    VorlObject *object = fixture::add_to_world(fixture::grid("grid"));
    std::vector<Vertex *> vertices = items<Vertex>(object->vertexlist);
    std::vector<Surface *> quads = items<Surface>(object->surfacelist);
    Vertex *at(int c, int r) const { return vertices[r * 5 + c]; }
    Surface *quad(int c, int r) const { return quads[r * 4 + c]; }
};

// ---------------------------------------------------------------------------
// Surface types
// ---------------------------------------------------------------------------

TEST(SurfaceTypes, EachTestOnPolygonsAndLines)
{
    // Each case builds one surface from its points, in order, and gives the answer of all six
    // tests for that surface.
    struct Case {
        const char *name;
        std::vector<point3_t> points;
        int type;
        // nonplanar, planar, triangle, quad, more than 4, invalid
        int expected[6];
    };
    static const Case kCases[] = {
        {"triangle", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, SURFACE_POLYGON, {0, 1, 1, 0, 0, 0}},
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, SURFACE_POLYGON,
         {0, 1, 0, 1, 0, 0}},
        {"twisted quad", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}}, SURFACE_POLYGON,
         {1, 0, 0, 1, 0, 0}},
        {"flat pentagon starting with three corners on a line",
         {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, SURFACE_POLYGON,
         {0, 1, 0, 0, 1, 0}},
        {"tilted flat pentagon, first three on a line",
         {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {2, 2, 3}, {0, 0, 1}}, SURFACE_POLYGON,
         {0, 1, 0, 0, 1, 0}},
        {"pentagon lifted at one corner", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0.01f}, {0, 1, 0}},
         SURFACE_POLYGON, {1, 0, 0, 0, 1, 0}},
        {"quad with every corner on one line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}},
         SURFACE_POLYGON, {1, 0, 0, 1, 0, 0}},
        {"two corners", {{0, 0, 0}, {1, 0, 0}}, SURFACE_POLYGON, {0, 1, 0, 0, 0, 1}},
        {"twisted closed line", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5f}, {0, 1, 0}}, SURFACE_CLOSEDLINE,
         {0, 1, 0, 0, 0, 0}},
        {"line of two", {{0, 0, 0}, {1, 0, 0}}, SURFACE_LINE, {0, 1, 0, 0, 0, 0}},
    };
    // The order of these functions matches the columns of expected.
    int (*const tests[6])(Surface *) = {
        vorl_surface_is_nonplanar,     vorl_surface_is_planar,
        vorl_surface_is_poly_triangle, vorl_surface_is_poly_quad,
        vorl_surface_poly_has_more_than_four_vertices, vorl_surface_is_invalid_poly};
    // init_classes runs before any object is created.
    init_classes();
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        VorlObject *object = vorl_new_object();
        Surface *surface = new_surface();
        // Each point becomes a new vertex of the object and, in the same order, a corner of the
        // surface.
        for (point3_t p : c.points)
            surface_add_vertex(surface, object_add_new_vertex(object, &p), 0, 0);
        surface_set_type(surface, c.type);
        object_add_surface(object, surface);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(tests[i](surface), c.expected[i]) << "test " << i;
        object_free(object);
    }
}

// ---------------------------------------------------------------------------
// Address sort and search
// ---------------------------------------------------------------------------

TEST(SelConnAddresses, SortedArrayFindsEverySurfaceAndNothingElse)
{
    // The surfaces sit next to each other in one vector, so their addresses rise with their index;
    // ascending is therefore already in address order.
    std::vector<Surface> surfaces(300);
    std::vector<CSelConnItem> ascending;
    for (Surface &surface : surfaces)
        ascending.push_back({&surface, 0});
    std::vector<CSelConnItem> shuffled = ascending;
    // The fixed seed makes the shuffled order the same on every run.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::vector<CSelConnItem> descending(ascending.rbegin(), ascending.rend());
    for (std::vector<CSelConnItem> *order : {&shuffled, &ascending, &descending}) {
        // Each of the three starting orders is sorted from its own fresh copy.
        std::vector<CSelConnItem> array = *order;
        // The visited byte travels with its surface.
        for (CSelConnItem &item : array)
            item.visited = (item.surface - surfaces.data()) % 2;
        // The sort takes the first and last index, both inclusive, while the search below takes a
        // count.
        gbxselconn_sort_address_list(array.data(), 0, (int)array.size() - 1);
        for (size_t i = 0; i < array.size(); i++) {
            ASSERT_EQ(array[i].surface, &surfaces[i]);
            EXPECT_EQ(array[i].visited, i % 2);
            // The search returns the index of the matching item, so after sorting it must equal
            // the surface's own index.
            EXPECT_EQ(gbxselconn_search_address_list(array.data(), (int)array.size(),
                                                     &surfaces[i]),
                      (int)i);
        }
        Surface outside;
        EXPECT_EQ(gbxselconn_search_address_list(array.data(), (int)array.size(), &outside), -1);
        // An address not in the array, or a count of zero, gives -1.
        EXPECT_EQ(gbxselconn_search_address_list(array.data(), 0, &surfaces[0]), -1);
    }
}

// ---------------------------------------------------------------------------
// Material and type
// ---------------------------------------------------------------------------

TEST_F(SelectionQuery, MaterialSkipsOnlyTheHiddenObjectTypeSkipsItsTree)
{
    // The parent scene's root, body, is returned; the cube's six faces are then given material 5.
    VorlObject *body = fixture::build_scene("parent");
    fixture::build_scene("cube");
    for (Surface *surface : items<Surface>(fixture::find("cube")->surfacelist))
        surface_set_col(surface, 5);
    // Hiding body alone: the material query still sees its children, but the type query skips the
    // whole subtree.
    body->visible = 0; // its children stay visible
    selectmode = kSelectSurface;

    vorl("select_surfaces_by_material 1");
    // Of the 12 surfaces found, the message shows none come from body; the next query's 6 quads
    // are all the cube's, since body's tree is skipped.
    EXPECT_EQ(last_message(), "12 surfaces with material #1") << "arm and leg, not body";
    vorl("select_surfaces_by_material 5");
    EXPECT_EQ(last_message(), "6 surfaces with material #5");
    vorl("select_surfaces_by_type quad");
    EXPECT_EQ(last_message(), "Selected surfaces: 6") << "the cube only";
}

TEST_F(SelectionQuery, MaterialWithoutSurfacesChangesNothing)
{
    Grid grid;
    select_surfaces({grid.quad(0, 0)});
    // undo_count is recorded so the test can show a query that finds nothing adds no undo step.
    int before = undo_count;
    vorl("select_surfaces_by_material 9");
    EXPECT_EQ(messages(), std::vector<std::string>{"No surfaces with material #9"});
    EXPECT_EQ(undo_count, before);
    // The earlier selection is left untouched.
    EXPECT_EQ(selected_surfaces(), std::set<Surface *>{grid.quad(0, 0)});
}

// ---------------------------------------------------------------------------
// Connected surfaces
// ---------------------------------------------------------------------------

TEST_F(SelectionQuery, ConnectedFromOneFaceTakesItsWholeObjectOnly)
{
    // Two separate cubes, so the connected query must not cross from cube1 into cube2.
    fixture::build_scene("two_cubes");
    std::vector<Surface *> first = items<Surface>(fixture::find("cube1")->surfacelist);
    std::vector<Vertex *> first_vertices = items<Vertex>(fixture::find("cube1")->vertexlist);

    // One face of cube1 grows to all six of its faces, and undo brings back the single face.
    select_surfaces({first[2]});
    vorl("select_surfaces_connected");
    EXPECT_EQ(messages(), std::vector<std::string>{"Selected 6 surfaces"});
    EXPECT_EQ(selected_surfaces(), std::set<Surface *>(first.begin(), first.end()));
    vorl("undo");
    EXPECT_EQ(selected_surfaces(), std::set<Surface *>{first[2]});

    // Vertex mode: the four corners of a face hold it whole.
    std::vector<Vertex *> face;
    // The corners of face 2 give its four vertices; in vertex mode the query selects every vertex
    // of cube1.
    for (svertex_t *corner : items<svertex_t>(first[2]->corners))
        face.push_back(corner->vertex);
    select_vertices(face);
    vorl("select_surfaces_connected");
    EXPECT_EQ(messages(), std::vector<std::string>{"Selected 6 surfaces"});
    EXPECT_EQ(selected_vertices(), std::set<Vertex *>(first_vertices.begin(), first_vertices.end()));
}

TEST_F(SelectionQuery, ConnectedRefusesWithAMessageBox)
{
    // Each case sets up a selection the command refuses, and must produce exactly one message box
    // and no undo step.
    Grid grid;
    struct Case {
        const char *name;
        void (*select)(const Grid &);
        const char *dialog;
    };
    static const Case kCases[] = {
        {"nothing selected", [](const Grid &) { selectmode = kSelectSurface; },
         "selconnected : Nothing selected"},
        {"object mode",
         [](const Grid &g) {
             selectmode = kSelectObject;
             vorl_select_object(g.object);
         },
         "selconnected : Must be in Surface or Vertex mode"},
        {"two vertices hold no surface whole",
         [](const Grid &g) { select_vertices({g.at(0, 0), g.at(1, 0)}); },
         "selconn : no whole surfaces selected"},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        clear_selection();
        c.select(grid);
        // forget_calls runs after the case's own selecting, so only the command's dialog is
        // compared.
        forget_calls();
        int before = undo_count;
        vorl("select_surfaces_connected");
        EXPECT_EQ(dialogs(), std::vector<std::string>{c.dialog});
        EXPECT_EQ(undo_count, before);
    }
}

// ---------------------------------------------------------------------------
// Outer and boundary vertices
// ---------------------------------------------------------------------------

TEST_F(SelectionQuery, OuterVerticesRingABlockThatHasNoBoundary)
{
    Grid grid;
    // The central 2 x 2 block of quads is the one whose vertices span columns and rows 1 to 3.
    std::vector<Surface *> block = {grid.quad(1, 1), grid.quad(2, 1), grid.quad(1, 2),
                                    grid.quad(2, 2)};
    select_surfaces(block);
    int before = undo_count;
    // Every edge among the block's vertices borders two surfaces of the grid.
    vorl("select_boundary_vertices");
    // The boundary query finds nothing, keeps surface mode and the block selection, and adds no
    // undo step.
    EXPECT_EQ(messages(), std::vector<std::string>{"select boundary vertices: none found"});
    EXPECT_EQ(selectmode, kSelectSurface);
    EXPECT_EQ(undo_count, before);
    EXPECT_EQ(selected_surfaces(), std::set<Surface *>(block.begin(), block.end()));

    vorl("select_outer_vertices");
    // The outer vertices are the 3 x 3 vertices of the block minus its centre (2, 2), which is 8
    // in all.
    std::set<Vertex *> ring;
    for (int c = 1; c <= 3; c++)
        for (int r = 1; r <= 3; r++)
            if (c != 2 || r != 2)
                ring.insert(grid.at(c, r));
    EXPECT_EQ(selectmode, kSelectVertex);
    EXPECT_EQ(selected_vertices(), ring);
    // Two undo steps are added, one for the switch to vertex mode and one for the new selection.
    EXPECT_EQ(undo_count, before + 2) << "the mode change and the selection";
}

// ---------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------

TEST_F(SelectionQuery, SurfaceLoopGoesRoundTheRingAndNotIntoTheCaps)
{
    std::vector<Surface *> sides;
    fixture::add_to_world(ring(&sides));
    // Two neighbouring side quads set the loop's direction: it goes all the way round the eight
    // quads and never into the triangle caps.
    select_surfaces({sides[3], sides[4]});
    vorl("select_loop");
    EXPECT_EQ(selected_surfaces(), std::set<Surface *>(sides.begin(), sides.end()));
    EXPECT_EQ(messages(), std::vector<std::string>{"select loop: surfaces selected: 8"});
    vorl("undo");
    EXPECT_EQ(selected_surfaces(), (std::set<Surface *>{sides[3], sides[4]}));
}

TEST_F(SelectionQuery, SurfaceLoopOnAGridRowStopsAtTheBorder)
{
    Grid grid;
    // Two neighbouring quads in row 2 extend to the whole row, 4 quads, and stop at the grid's
    // edges.
    select_surfaces({grid.quad(1, 2), grid.quad(2, 2)});
    vorl("select_loop");
    EXPECT_EQ(selected_surfaces(), (std::set<Surface *>{grid.quad(0, 2), grid.quad(1, 2),
                                                         grid.quad(2, 2), grid.quad(3, 2)}));
    EXPECT_EQ(last_message(), "select loop: surfaces selected: 4");

    // Two quads that share no edge give nothing to follow: no step.
    select_surfaces({grid.quad(0, 0), grid.quad(3, 3)});
    // With no shared edge the count is 0 and no undo step is added.
    int before = undo_count;
    vorl("select_loop");
    EXPECT_EQ(messages(), std::vector<std::string>{"select loop: surfaces selected: 0"});
    EXPECT_EQ(undo_count, before);
}

TEST_F(SelectionQuery, EdgeLoopFollowsAGridLineOrTheBorder)
{
    Grid grid;
    struct Case {
        const char *name;
        int c1, r1, c2, r2;
        std::vector<std::pair<int, int>> loop;
        int edges;
    };
    // Each pass adds one vertex on each of the four sides, going round, so the 16 vertices of the
    // grid's outer edge are all listed once.
    std::vector<std::pair<int, int>> border;
    for (int i = 0; i < 4; i++) {
        border.push_back({i, 0});
        border.push_back({4, i});
        border.push_back({4 - i, 4});
        border.push_back({0, 4 - i});
    }
    // The first case is grid line r = 1: 5 vertices and 4 edges. The second is the border: 16
    // vertices, and 16 edges because the loop closes.
    const Case cases[] = {
        {"through the middle: straight on at every vertex of four edges",
         1, 1, 2, 1, {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}, 4},
        {"along the border, round the corners", 1, 0, 2, 0, border, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Two neighbouring vertices give the loop its starting edge.
        select_vertices({grid.at(c.c1, c.r1), grid.at(c.c2, c.r2)});
        vorl("select_loop");
        std::set<Vertex *> expected;
        for (auto [col, row] : c.loop)
            expected.insert(grid.at(col, row));
        EXPECT_EQ(selected_vertices(), expected);
        EXPECT_EQ(messages(), (std::vector<std::string>{
                                  "select loop: vertices selected: " + std::to_string(c.loop.size()),
                                  "selected " + std::to_string(c.edges) + " edges"}));
    }
}

TEST_F(SelectionQuery, LoopRefusals)
{
    Grid grid;
    selectmode = kSelectVertex;
    vorl("select_loop");
    // In vertex mode, an empty selection is reported on the status line, not in a message box.
    EXPECT_EQ(messages(), std::vector<std::string>{"selloop : nothing selected"});
    selectmode = kSelectObject;
    vorl_select_object(grid.object);
    forget_calls();
    vorl("select_loop");
    // In object mode the refusal comes as a message box.
    EXPECT_EQ(dialogs(), std::vector<std::string>{"selloop : must be in surface or vertex mode"});
}

// ---------------------------------------------------------------------------
// Region selection
// ---------------------------------------------------------------------------

// An unbound view of the projection, in the view list while it lives.
struct BoxView : VorlViewWin {
    // Passes the projection on to VorlViewWin; the other constructor arguments are the same for
    // every view.
    explicit BoxView(int projection) : VorlViewWin(77, projection, 200, 100) {}
};

// The grid's vertex (c, r) is at (c, r, 0); the light lamp at (1, 2, 3).
TEST_F(SelectionQuery, FindPointsInsideOnTheAxesOfTheView)
{
    Grid grid;
    VorlObject *lamp = fixture::add_to_world(fixture::light("lamp", {1, 2, 3}));
    struct Case {
        const char *label;
        int mode;
        int projection;
        point3_t max, min;
        int vertices;
        bool grid, lamp; // among the objects found
    };
    // clang-format off
    const Case kCases[] = {
        {"front view: x and y, any z",
         kSelectVertex, 0, {1.5f, 2.5f, -50}, {0.5f, 1.5f, -60}, 1, true, true},
        {"outside vertex mode an object is found once, without vertices",
         kSelectObject, 0, {1.5f, 2.5f, -50}, {0.5f, 1.5f, -60}, 0, true, true},
        {"top view: x and z, any y",
         kSelectVertex, 2, {2.5f, -9, 0.5f}, {0.5f, -8, -0.5f}, 10, true, false},
        {"right view: z and y, any x",
         kSelectVertex, 4, {-9, 2.5f, 3.5f}, {-8, 1.5f, -0.5f}, 5, true, true},
        {"points on an edge are outside",
         kSelectVertex, 0, {2, 2, 1}, {1, 1, -1}, 0, false, false},
        {"the perspective view finds nothing",
         kSelectVertex, 6, {99, 99, 99}, {-99, -99, -99}, 0, false, false},
    };
    // clang-format on
    auto run = [](const Case &c, int *vertex_count, bool *has_grid, bool *has_lamp,
                  VorlObject *grid_object, VorlObject *lamp_object) {
        // The view exists only for this one call, so each case uses its own projection.
        BoxView view(c.projection);
        selectmode = c.mode;
        point3_t max = c.max, min = c.min;
        listitem *vertices = nullptr, *objects = nullptr;
        find_points_inside(world, &max, &min, &view, &vertices, &objects);
        *vertex_count = list_count(vertices);
        *has_grid = list_index(objects, grid_object) >= 0;
        *has_lamp = list_index(objects, lamp_object) >= 0;
        // Neither object may appear more than once in the object list.
        EXPECT_EQ(list_count(objects), (int)*has_grid + (int)*has_lamp) << "each object once";
        list_free(&vertices);
        list_free(&objects);
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.label);
        int vertex_count;
        bool has_grid, has_lamp;
        run(c, &vertex_count, &has_grid, &has_lamp, grid.object, lamp);
        EXPECT_EQ(vertex_count, c.vertices);
        EXPECT_EQ(has_grid, c.grid);
        EXPECT_EQ(has_lamp, c.lamp);
    }
    // Hidden or locked objects are never found.
    fixture::hide(grid.object);
    fixture::lock(lamp);
    int vertex_count;
    bool has_grid, has_lamp;
    run(kCases[0], &vertex_count, &has_grid, &has_lamp, grid.object, lamp);
    EXPECT_EQ(vertex_count, 0);
    EXPECT_FALSE(has_grid || has_lamp);
}

TEST_F(SelectionQuery, SelectAllInsideReplacesAddsOrRemoves)
{
    Grid grid;
    BoxView front(0);
    // Corners in either order; the box holds (1, 1) and (2, 1).
    point3_t a = {0.5f, 0.5f, 0}, b = {2.5f, 1.5f, 0};
    const std::set<Vertex *> inside = {grid.at(1, 1), grid.at(2, 1)};
    select_vertices({grid.at(0, 0)});
    // With both flags 0, the vertices inside replace the selection, so (0, 0) is dropped.
    select_all_inside(&b, &a, &front, 0, 0);
    EXPECT_EQ(selected_vertices(), inside);

    select_vertices({grid.at(0, 0)});
    // With the first flag set, they are added to the existing selection.
    select_all_inside(&a, &b, &front, 1, 0);
    EXPECT_EQ(selected_vertices(),
              (std::set<Vertex *>{grid.at(0, 0), grid.at(1, 1), grid.at(2, 1)}));
    // With the second flag set, they are removed, which leaves only (0, 0).
    select_all_inside(&a, &b, &front, 0, 1);
    EXPECT_EQ(selected_vertices(), std::set<Vertex *>{grid.at(0, 0)});
    EXPECT_EQ(currentselection->num_vertices, 1);
    // The selection's box shrinks to the one remaining vertex, so max.x is 0.
    EXPECT_FLOAT_EQ(currentselection->max.x, 0.0f) << "the box follows";

    // Other modes select nothing: a replace only clears.
    selectmode = kSelectObject;
    vorl_select_object(grid.object);
    // In object mode nothing inside is selected, so a replace only empties the selection.
    select_all_inside(&a, &b, &front, 0, 0);
    EXPECT_TRUE(nothing_is_selected());
}

} // namespace

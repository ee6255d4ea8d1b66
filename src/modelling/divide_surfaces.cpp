// divide_surfaces.cpp: selected edges split at their middles, selected surfaces into quads around their centres.
#include "modelling/edge_midpoints.h"
#include "model/count_bounds.h"
#include "model/edges.h"
#include "model/list.h"
#include "model/matrix.h"
#include "model/surface.h"
#include "model/vector_area.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/modify_geometry.h"
#include "shell/selection.h"
#include "shell/status.h"
#include "shell/undo.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

svertex_t *corner_at(listitem *link)
{
    return static_cast<svertex_t *>(link->data);
}

// Whether the polygon's corners enclose anything.
bool has_area(Surface *s)
{
    const VectorArea area = surface_vector_area(s);
    return area.x != 0 || area.y != 0 || area.z != 0;
}

// A new surface with the properties of source over the corners (vertex and
// u, v each) and the centre.
Surface *quad_of(Surface *source, std::initializer_list<svertex_t *> corners, Vertex *centre,
                 float u, float v)
{
    SurfaceMade q(new_surface());
    if (!q.get())
        return nullptr;
    surface_copy_properties(source, q.get());
    for (svertex_t *corner : corners)
        surface_add_vertex(q.get(), corner->vertex, corner->u, corner->v);
    surface_add_vertex(q.get(), centre, u, v);
    return q.release();
}

bool is_polygon(Surface *s)
{
    return surface_get_type(s) == SURFACE_POLYGON;
}

// Keeps the edges of polygons: a line or closed line stays as it is.
void drop_edges_of_lines(listitem **edges)
{
    listitem *kept = nullptr, *tail = nullptr;
    for (listitem *link = *edges; link; link = link->next) {
        auto *edge = static_cast<VorlEdge_t *>(link->data);
        bool of_polygon = false;
        for (listitem *s = edge->surfaces; s && !of_polygon; s = s->next)
            of_polygon = is_polygon(static_cast<Surface *>(s->data));
        if (of_polygon)
            tail = list_add_item_fast(&kept, tail, edge);
        else
            vorl_edge_free(edge);
    }
    list_free(edges);
    *edges = kept;
}

// Takes the lines and closed lines out of the list.
void drop_lines(listitem **surfaces)
{
    listitem *kept = nullptr, *tail = nullptr;
    for (listitem *link = *surfaces; link; link = link->next)
        if (is_polygon(static_cast<Surface *>(link->data)))
            tail = list_add_item_fast(&kept, tail, link->data);
    list_free(surfaces);
    *surfaces = kept;
}

// The quads dividing the whole surfaces makes: every edge of such a surface
// gains its middle, so n corners become 2n and then n quads around the
// centre. Polygons of fewer than 3 corners are not divided.
double quads_made(listitem *whole)
{
    double quads = 0;
    for (listitem *link = whole; link; link = link->next) {
        const int n = static_cast<Surface *>(link->data)->corner_count;
        if (n >= 3)
            quads += n;
    }
    return quads;
}

// The added lists keep the order things were made in: redo puts them back
// at the head of their objects one by one, so the last made is foremost
// again, as after execute.
class UndoableDivideSurfaces : public UndoableModifyGeometry {
public:
    void execute() override;

private:
    void added_vertex(Vertex *vertex)
    {
        if (listitem *link = list_add_item_fast(&added_vertices, vertex_tail_, vertex))
            vertex_tail_ = link;
    }
    void added_surface(Surface *surface)
    {
        if (listitem *link = list_add_item_fast(&added_surfaces, surface_tail_, surface))
            surface_tail_ = link;
    }

    // Refuses what cannot be divided soundly. Results: true to go on.
    bool check(listitem *selected, listitem *bordering, const EdgeMidpoints &midpoints);
    void divide(Surface *s);

    listitem *vertex_tail_ = nullptr;
    listitem *surface_tail_ = nullptr;
};

bool UndoableDivideSurfaces::check(listitem *selected, listitem *bordering,
                                   const EdgeMidpoints &midpoints)
{
    bool degenerate = midpoints.any_of_zero_length();
    for (listitem *link = selected; link && !degenerate; link = link->next) {
        auto *s = static_cast<Surface *>(link->data);
        degenerate = surface_get_type(s) == SURFACE_POLYGON && s->corner_count >= 3 && !has_area(s);
    }
    if (degenerate) {
        display_message("divide surfaces: a selected surface has no area or an edge of no length");
        return false;
    }
    for (listitem *link = bordering; link; link = link->next) {
        if (user_break()) {
            display_message("divide cancelled.");
            return false;
        }
        auto *s = static_cast<Surface *>(link->data);
        if (s->corner_count + edge_midpoints_gained_corners(s, midpoints) > kMaxSurfaceCorners) {
            display_message("divide surfaces: a surface would have more than %d corners",
                            kMaxSurfaceCorners);
            return false;
        }
    }
    return true;
}

// A surface of more than 5 corners becomes quads around a new vertex at its
// centre: corners (k-2, k-1, k) for k = 2, 4, ... up to the first even
// k >= n - 1 (corner n counts as corner 0), and for an odd n the triangle
// (n-1, 0) that closes the ring.
void UndoableDivideSurfaces::divide(Surface *s)
{
    const int n = s->corner_count;
    if (n <= 5 || !s->owner)
        return;
    float u = 0, v = 0;
    vorl_surface_calc_centre_uv(s, &u, &v);
    Vertex *centre = new_vertex_set(s->centre.x, s->centre.y, s->centre.z);
    if (!centre)
        return;
    object_add_vertex_head(s->owner, centre);
    added_vertex(centre);
    std::vector<svertex_t *> c;
    c.reserve(size_t(n));
    for (listitem *link = s->corners; link; link = link->next)
        c.push_back(corner_at(link));
    auto add = [&](Surface *piece) {
        if (!piece)
            return;
        object_add_surface_head(s->owner, piece);
        added_surface(piece);
    };
    for (int k = 2; k - 2 <= n - 2; k += 2)
        add(quad_of(s, {c[k - 2], c[k - 1], c[k % n]}, centre, u, v));
    if (n % 2)
        add(quad_of(s, {c[n - 1], c[0]}, centre, u, v));
    list_add_item_head(&removed_surfaces, s);
}

void UndoableDivideSurfaces::execute()
{
    display_message("dividing");
    // The surfaces are counted before the edges are found: on a large
    // selection the edges alone take more time and memory than a refusal
    // should.
    listitem *selected = vorl_selection_get_whole_surfaces_all();
    drop_lines(&selected);
    if (!made_from_selection_fits("divide surfaces", quads_made(selected), 0)) {
        list_free(&selected);
        abort();
        return;
    }
    listitem *edges = vorl_selection_get_edges(0);
    drop_edges_of_lines(&edges);
    if (user_break()) {
        display_message("divide cancelled.");
        vorl_edgelist_free(&edges);
        list_free(&selected);
        abort();
        return;
    }
    if (!edges) {
        display_message("divide surfaces: no surfaces found");
        list_free(&selected);
        abort();
        return;
    }
    if (!selected) {
        display_message("no whole surfaces selected");
        vorl_edgelist_free(&edges);
        abort();
        return;
    }
    // A vertex in the middle of each edge, and one at each surface's centre.
    if (!made_from_selection_fits("divide surfaces", 0,
                                  double(list_count(edges)) + list_count(selected))) {
        list_free(&selected);
        vorl_edgelist_free(&edges);
        abort();
        return;
    }
    EdgeMidpoints midpoints(edges);
    listitem *bordering = vorl_edgelist_get_surfaces(edges);
    drop_lines(&bordering);
    if (!check(selected, bordering, midpoints)) {
        list_free(&bordering);
        list_free(&selected);
        vorl_edgelist_free(&edges);
        abort();
        return;
    }

    record_selection();
    backup_svlists(bordering);
    midpoints.make_vertices([this](Vertex *vertex) { added_vertex(vertex); });
    for (listitem *link = bordering; link; link = link->next)
        edge_midpoints_insert(static_cast<Surface *>(link->data), midpoints);
    for (listitem *link = selected; link; link = link->next)
        divide(static_cast<Surface *>(link->data));
    // Cleared while the replaced surfaces are still in the scene, so that
    // no flag stays set on them; with nothing replaced the selection stays.
    if (added_surfaces) {
        clear_selection();
        unlink_removed_surfaces();
        vorl_selection_select_by_surfaces(added_surfaces);
    }
    const int count = list_count(selected);
    list_free(&bordering);
    list_free(&selected);
    selected_calc_normals();
    redraw_all();
    update_ui();
    display_message("surfaces divided: %d", count);
    vorl_edgelist_free(&edges);
}

} // namespace

int selected_subdivide_surfaces()
{
    return add_undoable("divide surfaces", new UndoableDivideSurfaces);
}

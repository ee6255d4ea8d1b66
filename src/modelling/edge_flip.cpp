// edge_flip.cpp: turning the shared edge of two triangles into the other diagonal.
#include "model/surface.h"
#include "model/vertex.h"
#include "modelling/divide.h"
#include "modelling/restructure.h"
#include "shell/undo.h"

#include <array>

namespace {

using Triangle = std::array<svertex_t *, 3>;

// The first three corners in ring order; slots past the end of a shorter ring stay NULL, so
// callers check corner_count first.
Triangle corners_of(Surface *s)
{
    Triangle corners = {nullptr, nullptr, nullptr};
    int i = 0;
    for (listitem *link = s->corners; link && i < 3; link = link->next)
        corners[i++] = static_cast<svertex_t *>(link->data);
    return corners;
}

bool uses(const Triangle &t, Vertex *v)
{
    return t[0]->vertex == v || t[1]->vertex == v || t[2]->vertex == v;
}

// The position in t of the corner on neither shared vertex.
int lone_corner(const Triangle &t, Vertex *s0, Vertex *s1)
{
    for (int i = 0; i < 3; i++)
        if (t[i]->vertex != s0 && t[i]->vertex != s1)
            return i;
    return 0;
}

int flip(listitem *selected)
{
    if (list_count(selected) != 2) {
        message_dialog("Flip edge - select two triangles that share a single edge (two vertices).");
        return 0;
    }
    auto *a = static_cast<Surface *>(selected->data);
    auto *b = static_cast<Surface *>(selected->next->data);
    if (a->owner != b->owner) {
        message_dialog("Flip edge - both triangles must be in the same object.\n");
        return 0;
    }
    if (a->corner_count != 3 || b->corner_count != 3) {
        message_dialog("Flip edge - both surfaces must be triangles");
        return 0;
    }
    const Triangle ta = corners_of(a);
    const Triangle tb = corners_of(b);
    // Counts the vertices of a also found in b, keeping the first two: a = (p, q, r) and b = (q,
    // p, s) give shared = 2 and s = {p, q}.
    int shared = 0;
    Vertex *s[2] = {nullptr, nullptr};
    for (svertex_t *corner : ta) {
        if (!uses(tb, corner->vertex))
            continue;
        if (shared < 2)
            s[shared] = corner->vertex;
        shared++;
    }
    if (shared != 2) {
        display_message("Flip edge - two of the vertices must be shared by both surfaces.\n"
                        "Number of vertices shared: %d",
                        shared);
        return 0;
    }
    // In that example the lone corners are r at 2 in ta with na = p, and s at 2 in tb with nb = q;
    // the new triangles are (r, p, s) and (s, q, r), each turning as its source did, over the
    // diagonal r-s.
    const int ia = lone_corner(ta, s[0], s[1]);
    const int ib = lone_corner(tb, s[0], s[1]);
    svertex_t *ca = ta[ia], *na = ta[(ia + 1) % 3];
    svertex_t *cb = tb[ib], *nb = tb[(ib + 1) % 3];
    Surface *first = surface_from_corners(a, {ca, na, cb});
    // second is made only after first succeeds; on either failure whatever was made is freed and
    // nothing is pushed.
    Surface *second = first ? surface_from_corners(b, {cb, nb, ca}) : nullptr;
    if (!second) {
        surface_free(first);
        return 0;
    }
    // Both lists in the same order, so first takes a's place in the object and second takes b's.
    listitem *old_surfaces = nullptr;
    listitem *new_surfaces = nullptr;
    list_add_item(&old_surfaces, a);
    list_add_item(&old_surfaces, b);
    list_add_item(&new_surfaces, first);
    list_add_item(&new_surfaces, second);
    // The step clears the selection itself, after noting it for its undo.
    const int pushed =
        add_undoable("flip edge", new UndoableReplaceSurfaces(old_surfaces, new_surfaces));
    if (pushed)
        display_message("edge flipped");
    return pushed;
}

} // namespace

int selected_flip_edge()
{
    listitem *selected = vorl_selection_get_whole_surfaces_all();
    const int flipped = flip(selected);
    // Only the list's links are freed, not the surfaces.
    list_free(&selected);
    return flipped;
}

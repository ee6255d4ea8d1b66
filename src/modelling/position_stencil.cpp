// position_stencil.cpp: re-positioning a subdivided copy's vertices from
// their control vertices. The weight lists are walked once into flat arrays
// (control indexes and weights, repeated controls of a list merged), so
// that each re-positioning after a vertex move reads the control positions
// from one contiguous array instead of chasing pointers per weight.
#include "model/fresh_pages.h"
#include "model/object_class.h"
#include "model/vertex.h"
#include "modelling/subdivision.h"

#include <cstdint>
#include <cstdio>
#include <vector>

struct PositionStencil {
    // What the arrays were made for: a copy whose vertex list changed is
    // walked again.
    listitem *vertexlist = nullptr;
    int numvert = 0;
    std::vector<Vertex *> controls;
    std::vector<Vertex *> outputs;   // the copy's vertices in list order
    std::vector<uint32_t> first;     // outputs + 1 bounds into the entries
    struct Entry {
        uint32_t control; // index into controls
        float weight;
    };
    std::vector<Entry> entries;
    std::vector<double> positions;   // scratch: x, y, z per control
};

namespace {

constexpr uint32_t kUnseen = UINT32_MAX;

void warn_no_weights()
{
    puts("WARNING! - VERTEX HAS NO WEIGHTS! - PLEASE REPORT");
}

// The weighted sum of the control vertices (each at its position plus its
// drag offset), in double precision. Results: false when the vertex has no
// weights, after the warning line.
bool weighted_position(const Vertex *vertex, point3_t *out)
{
    const VorlArray<vertex_weight_t> &weights = vertex_weights(vertex);
    if (weights.count == 0) {
        warn_no_weights();
        return false;
    }
    double x = 0, y = 0, z = 0;
    for (int i = 0; i < weights.count; i++) {
        const vertex_weight_t &entry = weights.items[i];
        const Vertex *control = entry.vertex;
        const point3_t offset = vertex_offset(control);
        x += entry.weight * (static_cast<double>(control->position.x) + offset.x);
        y += entry.weight * (static_cast<double>(control->position.y) + offset.y);
        z += entry.weight * (static_cast<double>(control->position.z) + offset.z);
    }
    *out = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    return true;
}

// A NaN counts as a change.
bool differs(const point3_t &a, const point3_t &b)
{
    return !(a.x == b.x && a.y == b.y && a.z == b.z);
}

// The object whose vertices the copy's weights name: the owner of the first
// control found (NULL when no vertex has weights or the control has none).
VorlObject *control_object(const VorlObject *copy)
{
    for (listitem *v = copy->vertexlist; v; v = v->next) {
        const Vertex *vertex = static_cast<Vertex *>(v->data);
        const VorlArray<vertex_weight_t> &weights = vertex_weights(vertex);
        if (weights.count)
            return weights.items[0].vertex->owner;
    }
    return nullptr;
}

// The entries of every output into the stencil, with the controls numbered
// in their object's index words. Results: false when a weight names a vertex
// outside that object.
bool fill_entries(PositionStencil &stencil, const VorlObject *copy, const VorlObject *owner)
{
    const size_t control_count = stencil.controls.size();
    // Where the current output's entry of each control is, by output.
    std::vector<uint32_t> slot(control_count, 0);
    std::vector<uint32_t> slot_owner(control_count, kUnseen);
    std::vector<double> sums;
    // Merging only shortens the lists: their total bounds the entries, so
    // the array is never regrown and copied (tens of megabytes at level 2).
    size_t weight_count = 0;
    for (listitem *v = copy->vertexlist; v; v = v->next)
        weight_count += size_t(vertex_weights(static_cast<Vertex *>(v->data)).count);
    stencil.entries.reserve(weight_count);
    stencil.outputs.reserve(copy->numvert);
    stencil.first.reserve(copy->numvert + 1);
    // Faulted in by one call each rather than a page at a time as filled.
    populate_pages(stencil.entries.data(),
                   stencil.entries.capacity() * sizeof(PositionStencil::Entry));
    populate_pages(stencil.outputs.data(), stencil.outputs.capacity() * sizeof(Vertex *));
    populate_pages(stencil.first.data(), stencil.first.capacity() * sizeof(uint32_t));
    stencil.first.push_back(0);
    for (listitem *v = copy->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        const uint32_t output = static_cast<uint32_t>(stencil.outputs.size());
        const uint32_t start = stencil.first.back();
        sums.clear();
        const VorlArray<vertex_weight_t> &weights = vertex_weights(vertex);
        for (int i = 0; i < weights.count; i++) {
            const vertex_weight_t &entry = weights.items[i];
            const Vertex *c = entry.vertex;
            if (!c || c->owner != owner || c->index < 0 ||
                static_cast<size_t>(c->index) >= control_count ||
                stencil.controls[static_cast<size_t>(c->index)] != c)
                return false;
            const uint32_t index = static_cast<uint32_t>(c->index);
            if (slot_owner[index] == output) {
                sums[slot[index] - start] += entry.weight;
                continue;
            }
            slot_owner[index] = output;
            slot[index] = start + static_cast<uint32_t>(sums.size());
            stencil.entries.push_back({index, 0.0f});
            sums.push_back(entry.weight);
        }
        for (size_t i = 0; i < sums.size(); i++)
            stencil.entries[start + i].weight = static_cast<float>(sums[i]);
        stencil.outputs.push_back(vertex);
        stencil.first.push_back(static_cast<uint32_t>(stencil.entries.size()));
    }
    return true;
}

// Only the controls some weight names stay, numbered in the order the
// outputs first name them, so that neighbouring outputs read neighbouring
// positions.
void keep_named_controls(PositionStencil &stencil)
{
    std::vector<uint32_t> renumbered(stencil.controls.size(), kUnseen);
    std::vector<Vertex *> named;
    for (PositionStencil::Entry &entry : stencil.entries) {
        uint32_t &index = renumbered[entry.control];
        if (index == kUnseen) {
            index = static_cast<uint32_t>(named.size());
            named.push_back(stencil.controls[entry.control]);
        }
        entry.control = index;
    }
    stencil.controls.swap(named);
}

// The flat form of the copy's weights, or NULL when they name vertices of
// more than one object (the weight lists are then walked as they are). The
// control object's index words are given back as they were.
PositionStencil *make_stencil(VorlObject *copy)
{
    VorlObject *owner = control_object(copy);
    if (!owner)
        return nullptr;
    auto *stencil = new PositionStencil;
    stencil->vertexlist = copy->vertexlist;
    stencil->numvert = copy->numvert;
    std::vector<intptr_t> saved;
    saved.reserve(owner->numvert);
    stencil->controls.reserve(owner->numvert);
    for (listitem *v = owner->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        saved.push_back(vertex->index);
        vertex->index = static_cast<intptr_t>(stencil->controls.size());
        stencil->controls.push_back(vertex);
    }
    const bool made = fill_entries(*stencil, copy, owner);
    for (size_t i = 0; i < saved.size(); i++)
        stencil->controls[i]->index = saved[i];
    if (!made) {
        delete stencil;
        return nullptr;
    }
    keep_named_controls(*stencil);
    stencil->positions.resize(3 * stencil->controls.size());
    return stencil;
}

PositionStencil *stencil_of(VorlObject *copy)
{
    PositionStencil *stencil = copy->position_stencil;
    if (stencil && (stencil->vertexlist != copy->vertexlist || stencil->numvert != copy->numvert))
        forget_position_stencil(copy);
    if (!copy->position_stencil)
        copy->position_stencil = make_stencil(copy);
    return copy->position_stencil;
}

void position_from_stencil(PositionStencil &stencil)
{
    double *positions = stencil.positions.data();
    for (size_t i = 0; i < stencil.controls.size(); i++) {
        const Vertex *control = stencil.controls[i];
        const point3_t offset = vertex_offset(control);
        positions[3 * i] = static_cast<double>(control->position.x) + offset.x;
        positions[3 * i + 1] = static_cast<double>(control->position.y) + offset.y;
        positions[3 * i + 2] = static_cast<double>(control->position.z) + offset.z;
    }
    const PositionStencil::Entry *entries = stencil.entries.data();
    for (size_t o = 0; o < stencil.outputs.size(); o++) {
        const uint32_t begin = stencil.first[o], end = stencil.first[o + 1];
        Vertex *vertex = stencil.outputs[o];
        if (begin == end) {
            warn_no_weights();
            continue;
        }
        double x = 0, y = 0, z = 0;
        for (uint32_t e = begin; e < end; e++) {
            const double *p = positions + 3 * static_cast<size_t>(entries[e].control);
            const double w = entries[e].weight;
            x += w * p[0];
            y += w * p[1];
            z += w * p[2];
        }
        point3_t p = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
        // Unchanged vertices are not written, so they stay clean.
        if (differs(p, vertex->position))
            vertex_set_point(vertex, &p);
    }
}

} // namespace

void forget_position_stencil(VorlObject *copy)
{
    delete copy->position_stencil;
    copy->position_stencil = nullptr;
}

void position_subdivided_vertices(VorlObject *copy)
{
    if (PositionStencil *stencil = stencil_of(copy)) {
        position_from_stencil(*stencil);
        return;
    }
    for (listitem *v = copy->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        point3_t p;
        if (weighted_position(vertex, &p) && differs(p, vertex->position))
            vertex_set_point(vertex, &p);
    }
}

void position_subdivided_marked_vertices(VorlObject *copy)
{
    for (listitem *v = copy->vertexlist; v; v = v->next) {
        Vertex *vertex = static_cast<Vertex *>(v->data);
        point3_t p;
        if (vertex->marked && weighted_position(vertex, &p)) {
            vertex->position = p;
            vertex_changed(vertex);
        }
    }
}

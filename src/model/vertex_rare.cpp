// vertex_rare.cpp: the fields few vertices use, kept beside the vertex record.
#include "model/alloc.h"
#include "model/vertex.h"

#include <new>

namespace {

// An empty array: the weights of a vertex without rare fields.
const VorlArray<vertex_weight_t> kNoWeights;

// The weights in storage of their own, as a copy must hold them: a lent or
// shared array would be freed twice or outlive its lender.
VorlArray<vertex_weight_t> own_copy(const VorlArray<vertex_weight_t> &weights)
{
    VorlArray<vertex_weight_t> copy;
    // An empty source gets no storage, so the copy's items stay NULL, which drop_if_plain reads as
    // no weights. Otherwise reserve_exact gives a positive capacity, so the copy owns its storage
    // even when the source's was lent.
    if (weights.count > 0) {
        copy.reserve_exact(weights.count);
        for (int i = 0; i < weights.count; i++)
            copy.append(weights.items[i]);
    }
    return copy;
}

// A number field set; 0, its first value, needs no rare fields.
void set_number(Vertex *vertex, int VertexRareFields::*field, int value)
{
    // Writing 0 to a vertex without fields makes none.
    if (!vertex->rare.get() && value == 0)
        return;
    if (VertexRareFields *rare = vertex->rare.get_or_make())
        rare->*field = value;
    // Frees the fields when this write brought every field back to its first value, e.g. setting
    // joint to 0 on a vertex whose only other value was a joint of 3.
    vertex->rare.drop_if_plain();
}

} // namespace

VertexRare::VertexRare(const VertexRare &other)
{
    *this = other;
}

VertexRare &VertexRare::operator=(const VertexRare &other)
{
    if (this == &other)
        return *this;
    // Released first, so the fields of the copy start fresh from record_new.
    release();
    const VertexRareFields *from = other.fields();
    if (!from)
        return *this;
    VertexRareFields *fields = get_or_make();
    // An assignment cannot return NULL. This vertex has already been released and stays without
    // fields.
    if (!fields)
        throw std::bad_alloc();
    // Written through set_offset so that the mark follows the copied offset.
    set_offset(from->offset);
    fields->joint = from->joint;
    fields->selection_order = from->selection_order;
    fields->weights = own_copy(from->weights);
    return *this;
}

VertexRareFields *VertexRare::get_or_make()
{
    if (VertexRareFields *fields = this->fields())
        return fields;
    void *storage = record_new(sizeof(VertexRareFields));
    if (!storage)
        return nullptr;
    // An alignment above 1 keeps the address's low bit 0, free for the mark.
    static_assert(alignof(VertexRareFields) > kOffsetSet, "the mark fits below the address");
    // No mark is set here, because a fresh offset is +0.
    bits_ = reinterpret_cast<uintptr_t>(new (storage) VertexRareFields());
    return fields();
}

void VertexRare::set_offset(const point3_t &offset)
{
    VertexRareFields *fields = this->fields();
    if (!fields)
        return;
    fields->offset = offset;
    // Any offset whose bits are not all zero sets the mark, -0 included.
    bits_ = reinterpret_cast<uintptr_t>(fields) | (offset_is_none(offset) ? 0 : kOffsetSet);
}

void VertexRare::drop_if_plain()
{
    const VertexRareFields *fields = this->fields();
    // A weights array with storage but a count of 0 still keeps the fields.
    if (fields && offset_is_none(fields->offset) && fields->joint == 0 &&
        fields->selection_order == 0 && !fields->weights.items)
        release();
}

void VertexRare::release()
{
    VertexRareFields *fields = this->fields();
    if (!fields)
        return;
    // VorlArray has no destructor, so its storage is freed here before the fields go back to
    // record_delete.
    fields->weights.release();
    fields->~VertexRareFields();
    record_delete(fields);
    bits_ = 0;
}

void vertex_make_offset(Vertex *vertex, const point3_t &offset)
{
    // If memory runs out, the offset is lost.
    if (vertex->rare.get_or_make())
        vertex->rare.set_offset(offset);
}

void vertex_set_selection_order(Vertex *vertex, int order)
{
    set_number(vertex, &VertexRareFields::selection_order, order);
}

void vorl_vertex_set_joint(Vertex *vertex, int joint)
{
    set_number(vertex, &VertexRareFields::joint, joint);
}

int vorl_vertex_get_joint(const Vertex *vertex)
{
    const VertexRareFields *rare = vertex->rare.get();
    return rare ? rare->joint : 0;
}

const VorlArray<vertex_weight_t> &vertex_weights(const Vertex *vertex)
{
    const VertexRareFields *rare = vertex->rare.get();
    return rare ? rare->weights : kNoWeights;
}

VorlArray<vertex_weight_t> *vertex_weights_to_change(Vertex *vertex)
{
    VertexRareFields *rare = vertex->rare.get_or_make();
    return rare ? &rare->weights : nullptr;
}

void vertex_release_weights(Vertex *vertex)
{
    if (VertexRareFields *rare = vertex->rare.get()) {
        rare->weights.release();
        // Dropped only after the weights are gone, so fields that held nothing but weights are
        // freed.
        vertex->rare.drop_if_plain();
    }
}

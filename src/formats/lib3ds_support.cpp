// lib3ds reading from and writing to memory, and the object nodes both the
// importer and the exporter make.
#include "formats/lib3ds_support.h"

#include <lib3ds/material.h>
#include <lib3ds/mesh.h>
#include <lib3ds/quat.h>
#include <lib3ds/tracks.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

Lib3dsMemory::Lib3dsMemory(const std::vector<unsigned char> *bytes) : input_(bytes)
{
    // A few stream calls per byte are what a well-formed file takes.
    calls_left_ = 64ull * bytes->size() + 4096;
    io_ = lib3ds_io_new(this, error_call, seek_call, tell_call, read_call, write_call);
}

Lib3dsMemory::Lib3dsMemory()
{
    // A writing stream has in effect no budget: the counter starts at its largest value.
    calls_left_ = ~0ull;
    io_ = lib3ds_io_new(this, error_call, seek_call, tell_call, read_call, write_call);
}

Lib3dsMemory::~Lib3dsMemory()
{
    if (io_)
        lib3ds_io_free(io_);
}

// Takes one call from the budget. Once it reaches zero, or once seek_call has set error_, this
// returns false for good, because error_ is never cleared.
bool Lib3dsMemory::spend()
{
    if (calls_left_ == 0)
        error_ = true;
    else
        calls_left_--;
    return !error_;
}

Lib3dsBool Lib3dsMemory::error_call(void *self)
{
    return static_cast<Lib3dsMemory *>(self)->error_;
}

long Lib3dsMemory::seek_call(void *self, long offset, Lib3dsIoSeek origin)
{
    auto *memory = static_cast<Lib3dsMemory *>(self);
    if (!memory->spend())
        return -1;
    // The offset is measured from the start, from the current position, or from the end of the
    // input or of what has been written so far.
    long base = origin == LIB3DS_SEEK_SET ? 0
                : origin == LIB3DS_SEEK_CUR ? (long)memory->position_
                                            : (long)memory->length();
    // The target must stay within 0..length, and equal to length is allowed. For example, with
    // length 100 and base 90, an offset of 15 overshoots by 5 and fails, and the failure also
    // makes error_ sticky.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > (long)memory->length() - base)) {
        memory->error_ = true;
        return -1;
    }
    memory->position_ = (size_t)(base + offset);
    return 0;
}

long Lib3dsMemory::tell_call(void *self)
{
    auto *memory = static_cast<Lib3dsMemory *>(self);
    return memory->spend() ? (long)memory->position_ : -1;
}

size_t Lib3dsMemory::read_call(void *self, void *buffer, size_t size)
{
    auto *memory = static_cast<Lib3dsMemory *>(self);
    // What cannot be read reads as zeros, never as what was in the buffer.
    memset(buffer, 0, size);
    // The buffer was zeroed before this check, so a failed read or a writing stream still hands
    // lib3ds zeros.
    if (!memory->spend() || !memory->input_)
        return 0;
    // position_ never passes the input's size: seek_call bounds it, and a read advances it by at
    // most left.
    const size_t left = memory->input_->size() - memory->position_;
    const size_t count = std::min(size, left);
    memcpy(buffer, memory->input_->data() + memory->position_, count);
    memory->position_ += count;
    return count;
}

size_t Lib3dsMemory::write_call(void *self, const void *buffer, size_t size)
{
    auto *memory = static_cast<Lib3dsMemory *>(self);
    // A reading stream refuses writes without spending from the budget.
    if (memory->input_ || !memory->spend())
        return 0;
    std::vector<unsigned char> &out = memory->written_;
    // Writing after a seek past the written end grows the vector, and any gap left behind is
    // filled with zeros.
    if (out.size() < memory->position_ + size)
        out.resize(memory->position_ + size);
    memcpy(out.data() + memory->position_, buffer, size);
    memory->position_ += size;
    return size;
}

Lib3dsNode *new_lib3ds_object_node(Lib3dsWord id)
{
    Lib3dsNode *node = lib3ds_node_new_object();
    Lib3dsQuatKey *rotation = lib3ds_quat_key_new();
    Lib3dsLin3Key *position = lib3ds_lin3_key_new();
    Lib3dsLin3Key *scale = lib3ds_lin3_key_new();
    // If any one of the four allocations fails, those that succeeded are freed, so nothing leaks.
    if (!node || !rotation || !position || !scale) {
        puts("Error creating new node");
        if (node)
            lib3ds_node_free(node);
        if (rotation)
            lib3ds_quat_key_free(rotation);
        if (position)
            lib3ds_lin3_key_free(position);
        if (scale)
            lib3ds_lin3_key_free(scale);
        return nullptr;
    }
    node->node_id = id;
    node->parent_id = LIB3DS_NO_PARENT;
    Lib3dsObjectData *data = &node->data.object;
    lib3ds_quat_identity(rotation->q);
    lib3ds_quat_track_insert(&data->rot_track, rotation);
    // Each track is set up only after its single key is in it.
    lib3ds_quat_track_setup(&data->rot_track);
    lib3ds_lin3_track_insert(&data->pos_track, position);
    lib3ds_lin3_track_setup(&data->pos_track);
    scale->value[0] = scale->value[1] = scale->value[2] = 1.0f;
    lib3ds_lin3_track_insert(&data->scl_track, scale);
    lib3ds_lin3_track_setup(&data->scl_track);
    return node;
}

template <typename Item> Item *link_sorted_by_name(std::vector<Item *> items)
{
    std::stable_sort(items.begin(), items.end(), [](const Item *a, const Item *b) {
        return strcmp(a->name, b->name) < 0;
    });
    Item *first = nullptr;
    // Walking from the back lets each item point to the one after it. An empty vector gives
    // nullptr.
    for (size_t i = items.size(); i-- > 0;) {
        items[i]->next = first;
        first = items[i];
    }
    return first;
}

// The template is defined here, so only these three instantiations can be linked against.
template Lib3dsMesh *link_sorted_by_name(std::vector<Lib3dsMesh *>);
template Lib3dsMaterial *link_sorted_by_name(std::vector<Lib3dsMaterial *>);
template Lib3dsNode *link_sorted_by_name(std::vector<Lib3dsNode *>);

// lib3ds_support.h: what the importer and the exporter through lib3ds
// share: lib3ds reading from and writing to memory, and object nodes.
#pragma once

#include <lib3ds/file.h>
#include <lib3ds/io.h>
#include <lib3ds/node.h>

#include <cstddef>
#include <vector>

// The bytes lib3ds reads or writes, behind a lib3ds stream. Reading has a
// budget of stream calls in proportion to the size: lib3ds walks chunks
// and counts as the data says, and a walk that would not end runs out of
// budget, after which every call fails and error() stays set.
class Lib3dsMemory {
public:
    // A stream reading bytes (which must outlive it).
    explicit Lib3dsMemory(const std::vector<unsigned char> *bytes);
    // A stream writing into bytes().
    Lib3dsMemory();
    ~Lib3dsMemory();
    Lib3dsMemory(const Lib3dsMemory &) = delete;
    Lib3dsMemory &operator=(const Lib3dsMemory &) = delete;

    Lib3dsIo *io() const { return io_; }
    bool error() const { return error_; }
    const std::vector<unsigned char> &bytes() const { return written_; }

private:
    static Lib3dsBool error_call(void *self);
    static long seek_call(void *self, long offset, Lib3dsIoSeek origin);
    static long tell_call(void *self);
    static size_t read_call(void *self, void *buffer, size_t size);
    static size_t write_call(void *self, const void *buffer, size_t size);
    bool spend();
    size_t length() const { return input_ ? input_->size() : written_.size(); }

    const std::vector<unsigned char> *input_ = nullptr;
    std::vector<unsigned char> written_;
    size_t position_ = 0;
    unsigned long long calls_left_ = 0;
    bool error_ = false;
    Lib3dsIo *io_ = nullptr;
};

// A new object node with the given id, no parent and no children, holding
// one identity rotation key, one zero position key and one (1, 1, 1) scale
// key. Results: NULL after printing "Error creating new node".
Lib3dsNode *new_lib3ds_object_node(Lib3dsWord id);

// Links the items (each with a next field) into a list in the order lib3ds
// keeps them, ascending by name, equal names in the order given; one sort
// instead of lib3ds's insertion, which walks its list per item.
template <typename Item> Item *link_sorted_by_name(std::vector<Item *> items);

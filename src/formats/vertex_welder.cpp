// Shared vertices through a hash on the position's bits, so that an import
// is linear in the size of its file.
#include "formats/formats.h"

#include <cmath>
#include <cstring>

namespace {

uint32_t float_key(float value)
{
    // -0 and +0 compare equal, so they must share a key.
    if (value == 0.0f)
        value = 0.0f;
    uint32_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

} // namespace

size_t VertexWelder::KeyHash::operator()(const Key &key) const
{
    uint64_t h = key.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) + key.y * 0xBF58476D1CE4E5B9ull;
    h ^= (h >> 31) + key.z * 0x94D049BB133111EBull;
    return (size_t)(h ^ (h >> 32));
}

bool VertexWelder::key_of(const point3_t &position, Key *key)
{
    if (std::isnan(position.x) || std::isnan(position.y) || std::isnan(position.z))
        return false;
    *key = {float_key(position.x), float_key(position.y), float_key(position.z)};
    return true;
}

VertexWelder::VertexWelder(VorlObject *object) : object_(object)
{
    for (listitem *link = object->vertexlist; link; link = link->next) {
        Vertex *vertex = (Vertex *)link->data;
        Key key;
        // The first in list order is the one a walk of the list finds.
        if (key_of(vertex->position, &key))
            vertices_.emplace(key, vertex);
    }
}

Vertex *VertexWelder::find(const point3_t &position) const
{
    Key key;
    if (!key_of(position, &key))
        return nullptr;
    auto found = vertices_.find(key);
    return found == vertices_.end() ? nullptr : found->second;
}

Vertex *VertexWelder::vertex_at(const point3_t &position)
{
    Key key;
    const bool shared = key_of(position, &key);
    if (shared) {
        auto found = vertices_.find(key);
        if (found != vertices_.end())
            return found->second;
    }
    point3_t point = position;
    Vertex *vertex = object_add_new_vertex_head(object_, &point);
    if (vertex && shared)
        vertices_.emplace(key, vertex);
    return vertex;
}

// object_geometry_digest.cpp: one hash of everything an object's mesh keeps.
#include "support/object_geometry_digest.h"

#include "model/surface.h"
#include "model/vertex.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace {

// 64-bit FNV-1a: for each byte, xor it into the hash, then multiply by the FNV prime; the hash
// starts from the offset basis.
class Fnv
{
  public:
    template <typename T> void add(const T &value)
    {
        // The raw bytes of value are hashed, so the size of the argument's type is part of the
        // digest.
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes)
            hash_ = (hash_ ^ b) * 0x100000001b3ull;
    }
    std::string hex() const
    {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", (unsigned long long)hash_);
        return text;
    }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

} // namespace

std::string object_geometry_digest(VorlObject *object)
{
    Fnv fnv;
    // number gives each vertex its position in vertexlist, so corners are hashed by list position
    // rather than by address, and equal meshes give equal digests across runs.
    std::unordered_map<const Vertex *, int> number;
    for (listitem *link = object->vertexlist; link; link = link->next) {
        const Vertex *v = (const Vertex *)link->data;
        number.emplace(v, (int)number.size());
        fnv.add(v->position);
    }
    for (listitem *link = object->surfacelist; link; link = link->next) {
        Surface *s = (Surface *)link->data;
        fnv.add(s->type);
        fnv.add(vorl_surface_get_flags(s));
        fnv.add(vorl_surface_get_col(s));
        for (listitem *c = s->corners; c; c = c->next) {
            const svertex_t *corner = (const svertex_t *)c->data;
            // at throws when a corner's vertex is not in this object's vertex list.
            fnv.add(number.at(corner->vertex));
            fnv.add(corner->u);
            fnv.add(corner->v);
        }
    }
    return fnv.hex();
}

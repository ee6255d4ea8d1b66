// bsp_level.h: Quake III levels written by the tests, byte by byte.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A level in the published version-46 layout, written by the test: the
// header and its 17 lump entries, then the texture, vertex and face lumps.
struct BspLevel {
    struct Vertex3 {
        float x, y, z, u, v;
    };
    struct Face {
        int32_t texture, type, first, count;
        int32_t mesh_first = 0, mesh_count = 0; // none: a fan
    };
    std::vector<std::string> textures; // names written into 64-byte fields
    std::vector<int32_t> surface_flags; // of each texture record; 0 past its end
    std::vector<Vertex3> vertices;
    std::vector<int32_t> mesh_vertices;
    std::vector<Face> faces;

    static void put(std::string &bytes, int32_t value)
    {
        for (int i = 0; i < 4; i++)
            bytes += (char)((uint32_t)value >> (8 * i) & 0xff);
    }
    static void put(std::string &bytes, float value)
    {
        int32_t bits;
        memcpy(&bits, &value, sizeof bits);
        put(bytes, bits);
    }

    std::string bytes() const
    {
        std::string lumps[17];
        for (size_t t = 0; t < textures.size(); t++) {
            std::string field = textures[t].substr(0, 64);
            field.resize(64, '\0');
            lumps[1] += field;
            put(lumps[1], t < surface_flags.size() ? surface_flags[t] : 0);
            put(lumps[1], 1);
        }
        for (const Vertex3 &v : vertices) {
            for (float value : {v.x, v.y, v.z, v.u, v.v, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f})
                put(lumps[10], value);
            lumps[10] += "\xff\xff\xff\xff";
        }
        for (int32_t offset : mesh_vertices)
            put(lumps[11], offset);
        for (const Face &f : faces) {
            for (int32_t value :
                 {f.texture, (int32_t)-1, f.type, f.first, f.count, f.mesh_first, f.mesh_count, -1})
                put(lumps[13], value);
            lumps[13] += std::string(104 - 32, '\0');
        }
        std::string out = "IBSP";
        put(out, 46);
        int32_t at = 8 + 17 * 8;
        for (const std::string &lump : lumps) {
            put(out, lump.empty() ? 0 : at);
            put(out, (int32_t)lump.size());
            at += (int32_t)lump.size();
        }
        for (const std::string &lump : lumps)
            out += lump;
        return out;
    }
};


// dxf_groups.h: the values of the groups of the DXF entity being read.
#pragma once

#include "model/plugin_api.h"

#include <algorithm>
#include <iterator>
#include <string>

// The values of the groups of the entity being read. A group an entity
// leaves out has DXF's default, never the value of the entity before: a
// LINE without its z lies at z 0, a CIRCLE without its radius has none.
struct DxfGroups {
    point3_t point[4] = {};
    bool fourth_point = false;
    float size = 0;
    float angle = 0;
    float end_angle = 0;
    float scale[3] = {1, 1, 1};
    long long flags = 0;
    long long corner_index[4] = {};
    // White, the colour of an entity that gives none (its layer's colour
    // is not read).
    int colour_number = 7;
    bool colour_given = false;
    std::string text;
    std::string block_name;
    point3_t extrusion = {0, 0, 1};
    float elevation = 0;
    // Group 39: the height the entity is drawn up to along its extrusion,
    // which this reader does not build.
    float thickness = 0;

    // The fields an entity's groups set, so that the next entity resets only
    // those: most entities give a few groups, and a drawing holds millions.
    enum Field : unsigned {
        kPoints = 1u << 0,
        kSize = 1u << 1,
        kAngle = 1u << 2,
        kEndAngle = 1u << 3,
        kScale = 1u << 4,
        kFlags = 1u << 5,
        kCorners = 1u << 6,
        kColour = 1u << 7,
        kText = 1u << 8,
        kBlockName = 1u << 9,
        kExtrusion = 1u << 10,
        kElevation = 1u << 11,
        kThickness = 1u << 12,
    };
    unsigned given = 0;

    // Back to DXF's defaults, as a new DxfGroups would be.
    void reset()
    {
        if (given & kPoints) {
            std::fill(std::begin(point), std::end(point), point3_t{0, 0, 0});
            fourth_point = false;
        }
        if (given & kSize)
            size = 0;
        if (given & kAngle)
            angle = 0;
        if (given & kEndAngle)
            end_angle = 0;
        if (given & kScale)
            scale[0] = scale[1] = scale[2] = 1;
        if (given & kFlags)
            flags = 0;
        if (given & kCorners)
            std::fill(std::begin(corner_index), std::end(corner_index), 0);
        if (given & kColour) {
            colour_number = 7;
            colour_given = false;
        }
        if (given & kText)
            text.clear();
        if (given & kBlockName)
            block_name.clear();
        if (given & kExtrusion)
            extrusion = {0, 0, 1};
        if (given & kElevation)
            elevation = 0;
        if (given & kThickness)
            thickness = 0;
        given = 0;
    }
};

// The AutoCAD colour index table of DXF drawings, generated from the rule
// it is made by rather than typed in.
#include "formats/formats.h"

#include <cmath>

namespace {

struct ColourTable {
    float rgb[256][3];

    ColourTable()
    {
        static const float kFirst[10][3] = {
            {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},     {0, 1, 1},
            {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.75f, 0.75f, 0.75f}};
        for (int i = 0; i < 10; i++)
            set(i, kFirst[i][0], kFirst[i][1], kFirst[i][2]);
        // 24 hues 15 degrees apart, ten entries each: five brightness
        // levels, each at full and then at half saturation.
        static const double kBrightness[5] = {1, 0.65, 0.5, 0.3, 0.15};
        for (int hue = 0; hue < 24; hue++) {
            double full[3];
            hue_colour(hue * 15.0, full);
            for (int level = 0; level < 5; level++)
                for (int half = 0; half < 2; half++) {
                    double c[3];
                    for (int k = 0; k < 3; k++)
                        c[k] = (half ? (1 + full[k]) / 2 : full[k]) * kBrightness[level];
                    set(10 + hue * 10 + level * 2 + half, c[0], c[1], c[2]);
                }
        }
        for (int i = 0; i < 6; i++) {
            const double grey = 0.33 + 0.134 * i;
            set(250 + i, grey, grey, grey);
        }
    }

    // Full saturation and brightness at a hue in degrees (0 red, 120
    // green, 240 blue).
    static void hue_colour(double degrees, double out[3])
    {
        const double sector = degrees / 60.0;
        const int whole = (int)sector;
        const double rise = sector - whole, fall = 1 - rise;
        const double rows[6][3] = {{1, rise, 0}, {fall, 1, 0}, {0, 1, rise},
                                   {0, fall, 1}, {rise, 0, 1}, {1, 0, fall}};
        for (int k = 0; k < 3; k++)
            out[k] = rows[whole % 6][k];
    }

    // Stored rounded to four decimals.
    void set(int index, double r, double g, double b)
    {
        const double c[3] = {r, g, b};
        for (int k = 0; k < 3; k++)
            rgb[index][k] = (float)(std::round(c[k] * 10000.0) / 10000.0);
    }
};

const ColourTable &table()
{
    static const ColourTable colours;
    return colours;
}

} // namespace

void dxf_colour(int number, float rgb[3])
{
    const float *entry = table().rgb[number >= 0 && number <= 255 ? number : 7];
    for (int k = 0; k < 3; k++)
        rgb[k] = entry[k];
}

long dxf_colour_rgb(int number)
{
    float rgb[3];
    dxf_colour(number, rgb);
    long packed = 0;
    for (float component : rgb)
        packed = packed << 8 | (long)(component * 255);
    return packed;
}

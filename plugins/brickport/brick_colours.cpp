// The brick colour table, the current colour and the palette materials of codes.
#include "brick_colours.h"

namespace brickport {

namespace {

// A named code below 256: the only codes there that an export picks.
struct NamedColor {
    int code;
    const char *name;
    int red, green, blue;
    int transparent;
    int edge;
};

constexpr NamedColor kNamedColors[] = {
    {0, "Black", 34, 34, 34, 0, 8},
    {1, "Blue", 0, 51, 178, 0, 9},
    {2, "Green", 0, 127, 51, 0, 10},
    {3, "Dark-Cyan", 0, 170, 170, 0, 11},
    {4, "Red", 204, 0, 0, 0, 12},
    {5, "Magenta", 255, 51, 153, 0, 13},
    {6, "Brown", 102, 51, 0, 0, 0},
    {7, "Light-Gray", 170, 170, 170, 0, 8},
    {8, "Dark-Gray", 102, 102, 88, 0, 0},
    {9, "Light-Blue", 0, 128, 255, 0, 1},
    {10, "Light-Green", 51, 255, 102, 0, 2},
    {11, "Cyan", 85, 170, 255, 0, 3},
    {12, "Light-Red", 255, 85, 85, 0, 4},
    {13, "Pink", 255, 176, 204, 0, 5},
    {14, "Yellow", 255, 229, 0, 0, 8},
    {15, "White", 255, 255, 255, 0, 8},
    {16, "Main-Color", 127, 127, 127, 0, 0},
    {17, "Pastel-Green", 102, 240, 153, 0, 2},
    {18, "Light-Yellow", 255, 255, 128, 0, 14},
    {19, "Tan", 204, 170, 102, 0, 6},
    {20, "Light-Purple", 224, 204, 240, 0, 8},
    {21, "Glow-In-The-Dark", 224, 255, 176, 0, 0},
    {22, "Purple", 153, 51, 153, 0, 8},
    {23, "Purple-Blue", 76, 0, 204, 0, 8},
    {24, "Edge-Color", 127, 127, 127, 0, 0},
    {25, "Orange-Solid", 255, 102, 0, 0, 8},
    {26, "Dark-Pink", 255, 51, 153, 0, 0},
    {27, "Lime-Green", 173, 221, 80, 0, 0},
    {28, "Tan-Solid", 204, 170, 102, 0, 0},
    {32, "Trans-Black", 80, 80, 80, 1, 8},
    {33, "Trans-Blue", 63, 63, 140, 1, 9},
    {34, "Trans-Green", 63, 103, 75, 1, 10},
    {35, "Trans-Dark_Cyan", 63, 148, 148, 1, 11},
    {36, "Trans-Red", 165, 63, 63, 1, 12},
    {37, "Trans-Magenta", 191, 89, 140, 1, 13},
    {38, "Trans-Brown", 114, 89, 63, 1, 0},
    {39, "Trans-Light-Gray", 140, 140, 140, 1, 8},
    {40, "Trans-Dark-Gray", 114, 114, 107, 1, 0},
    {41, "Trans-Light-Blue", 140, 159, 183, 1, 1},
    {42, "Trans-Light-Green", 165, 191, 63, 1, 2},
    {43, "Trans-Cyan", 106, 148, 191, 1, 3},
    {44, "Trans-Light-Red", 191, 106, 106, 1, 4},
    {45, "Trans-Pink", 191, 151, 165, 1, 5},
    {46, "Trans-Yellow", 183, 161, 63, 1, 8},
    {47, "Trans-White", 191, 191, 191, 1, 8},
    {57, "Trans-Orange", 191, 114, 63, 1, 8},
};

// The named mixes; their colours and edges follow the mixing rule.
struct NamedMix {
    int code;
    const char *name;
};

constexpr NamedMix kNamedMixes[] = {
    {323, "Dark red"},   {334, "Gold"},        {335, "Sand red"},     {373, "Sand violet"},
    {378, "Sand green"}, {379, "Sand blue"},   {382, "Tan"},          {383, "Chrome"},
    {418, "Bright green"}, {431, "Mint green"}, {462, "Orange"},      {494, "Yellow"},
    {495, "Light yellow"}, {503, "Light gray"},
};

// byte / 255 rounded to six decimals (34 gives 0.133333). The quotient
// byte * 10^6 / 255 is never exactly half-way, so rounding half up in
// integers is exact.
constexpr float fraction(int byte)
{
    return static_cast<float>(((long long)byte * 2000000 + 255) / 510 / 1e6);
}

constexpr brick_color_t make_color(const char *name, int red, int green, int blue,
                                   int transparent, int edge, int defined)
{
    return {name,           red,
            green,          blue,
            transparent,    edge,
            fraction(red),  fraction(green),
            fraction(blue), defined,
            -1};
}

constexpr std::array<brick_color_t, kColorCount + 1> make_table()
{
    std::array<brick_color_t, kColorCount + 1> table{};
    // Unnamed codes below 256 are a neutral grey: 29 to 31 opaque, those
    // from 32 on transparent, and 49 alone with the edge code 2.
    for (int code = 0; code < 256; code++)
        table[code] = make_color("", 127, 127, 127, code >= 32, code == 49 ? 2 : 0, 0);
    for (const NamedColor &named : kNamedColors)
        table[named.code] = make_color(named.name, named.red, named.green, named.blue,
                                       named.transparent, named.edge, 1);
    for (int a = 0; a < 16; a++) {
        for (int b = 0; b < 16; b++) {
            const brick_color_t &first = table[a];
            const brick_color_t &second = table[b];
            table[256 + 16 * a + b] =
                make_color("", (first.red + second.red) / 2, (first.green + second.green) / 2,
                           (first.blue + second.blue) / 2, 0, first.edge, 0);
        }
    }
    for (const NamedMix &named : kNamedMixes) {
        table[named.code].name = named.name;
        table[named.code].defined = 1;
    }
    table[kColorCount] = {"", 0, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0};
    return table;
}

bool in_table(int code)
{
    return code >= 0 && code < kColorCount;
}

// Whether the palette still holds, at the code's stored index, a material
// of the code's colour. The palette may have been cleared or replaced since
// the index was stored.
bool palette_material_matches(const brick_color_t &color)
{
    if (color.palette_index < 0 || color.palette_index >= vorl_get_num_palette())
        return false;
    VorlMaterial *material = vorl_palette_get_material(color.palette_index);
    float diffuse[3];
    if (!material ||
        !vorl_entity_get_rgb_value(reinterpret_cast<VorlEntity *>(material), "diffuse", diffuse))
        return false;
    return diffuse[0] == color.red_fraction && diffuse[1] == color.green_fraction &&
           diffuse[2] == color.blue_fraction;
}

int make_palette_material(const brick_color_t &color)
{
    // In the host's template order: diffuse, ambient, specular, emissive.
    material_template_t wanted = {{color.red_fraction, color.green_fraction, color.blue_fraction},
                                  {0.2f, 0.2f, 0.2f},
                                  {0.5f, 0.5f, 0.5f},
                                  {0.0f, 0.0f, 0.0f},
                                  10.0f,
                                  color.transparent ? 0.5f : 0.0f};
    return vorl_palette_append_material(vorl_new_material_from_template(&wanted));
}

} // namespace

// Constant-initialised: the table is complete before any code of the
// plug-in runs.
std::array<brick_color_t, kColorCount + 1> brickport_color = make_table();

int brk_current_color = 0;

int brk_color(int code, bool push)
{
    if (code == -1)
        return brk_current_color;
    if (push) {
        int previous = brk_current_color;
        if (in_table(code) && code != kMainColor && code != kEdgeColor)
            brk_current_color = code;
        return previous;
    }
    if (code == kMainColor)
        code = brk_current_color;
    else if (code == kEdgeColor)
        code = brickport_color[brk_current_color].edge;
    // The format's direct colours and other codes past the table are drawn
    // in the current colour rather than read from beyond the table.
    if (!in_table(code))
        code = brk_current_color;
    brick_color_t &color = brickport_color[code];
    if (!palette_material_matches(color))
        color.palette_index = make_palette_material(color);
    return color.palette_index;
}

int nearest_colour_code(const float diffuse[3], float transparency)
{
    int best_code = 0;
    float best_distance = 1000000.0f;
    for (int code = 0; code < kColorCount; code++) {
        const brick_color_t &color = brickport_color[code];
        if (!color.defined || code == kMainColor || code == kEdgeColor)
            continue;
        if ((transparency < 0.1f && color.transparent) ||
            (transparency > 0.1f && !color.transparent))
            continue;
        float red = diffuse[0] - color.red_fraction;
        float green = diffuse[1] - color.green_fraction;
        float blue = diffuse[2] - color.blue_fraction;
        float distance = red * red + green * green + blue * blue;
        if (distance < best_distance) {
            best_code = code;
            best_distance = distance;
        }
    }
    return best_code;
}

} // namespace brickport

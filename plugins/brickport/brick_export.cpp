// Writing an object tree as a brick-model file.
#include "brick_export.h"

#include "brick_colours.h"
#include "brick_support.h"
#include "safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace brickport {

namespace {

const char *const kWebAddress = "https://vorl.example.org";
const char *const kAuthorCredit = "the Vorl developers";

// Brick files measure in their own units: 25 to one of the program's, with
// y and z pointing the other way (the import divides by 25 and negates).
constexpr float kUnitsPerVorlUnit = 25.0f;

// The colour code of each palette material, in palette order.
std::vector<int> palette_colour_codes()
{
    std::vector<int> codes;
    int palette_size = vorl_get_num_palette();
    codes.reserve(palette_size > 0 ? static_cast<size_t>(palette_size) : 0);
    for (int index = 0; index < palette_size; index++) {
        auto *material = reinterpret_cast<VorlEntity *>(vorl_palette_get_material(index));
        float diffuse[3] = {0.0f, 0.0f, 0.0f};
        float transparency = 0.0f;
        if (material) {
            vorl_entity_get_rgb_value(material, "diffuse", diffuse);
            vorl_entity_get_float_value(material, "transparency", &transparency);
        }
        codes.push_back(nearest_colour_code(diffuse, transparency));
    }
    return codes;
}

// A material index the palette did not hold when the export began is
// written in code 0, the choice for a material no code suits.
int code_of(const std::vector<int> &colour_map, int material)
{
    return material >= 0 && static_cast<size_t>(material) < colour_map.size()
               ? colour_map[static_cast<size_t>(material)]
               : 0;
}

void write_corner(FILE *file, const svertex_t *corner)
{
    const point3_t &p = corner->vertex->position;
    float x = p.x * kUnitsPerVorlUnit;
    float y = p.y * -kUnitsPerVorlUnit;
    float z = p.z * -kUnitsPerVorlUnit;
    fprintf(file, " %s %s %s", ftoa(x).c_str(), ftoa(y).c_str(), ftoa(z).c_str());
}

void write_segment(FILE *file, int code, const listitem *from, const listitem *to)
{
    fprintf(file, "2 %d", code);
    write_corner(file, static_cast<const svertex_t *>(from->data));
    write_corner(file, static_cast<const svertex_t *>(to->data));
    fputc('\n', file);
}

void write_triangles(FILE *file, VorlObject *object, const std::vector<int> &colour_map)
{
    listitem *triangles = vorl_object_get_triangle_surfaces(object);
    for (listitem *link = triangles; link; link = link->next) {
        auto *triangle = static_cast<Surface *>(link->data);
        if (triangle->corner_count != 3)
            continue;
        fprintf(file, "3 %d", code_of(colour_map, triangle->material));
        for (listitem *corner = triangle->corners; corner; corner = corner->next)
            write_corner(file, static_cast<const svertex_t *>(corner->data));
        fputc('\n', file);
    }
    vorl_surfacelist_free(&triangles);
}

// One segment per pair of neighbouring corners; a closed line also joins
// its last corner to its first. A closed line of one corner has no segment.
void write_lines(FILE *file, listitem *surfaces, const std::vector<int> &colour_map)
{
    for (listitem *link = surfaces; link; link = link->next) {
        auto *surface = static_cast<Surface *>(link->data);
        int type = surface_get_type(surface);
        if (type != SURFACE_LINE && type != SURFACE_CLOSEDLINE)
            continue;
        int code = code_of(colour_map, surface->material);
        listitem *corner = surface->corners;
        if (!corner)
            continue;
        for (; corner->next; corner = corner->next)
            write_segment(file, code, corner, corner->next);
        if (type == SURFACE_CLOSEDLINE && corner != surface->corners)
            write_segment(file, code, corner, surface->corners);
    }
}

void write_header(FILE *file, const split_path_t &path)
{
    fprintf(file, "0 %s\n", path.name.c_str());
    fprintf(file, "0 %s\n", path.file_name.c_str());
    fputs("0 Author: Vorl\n", file);
    fputs("0 Unofficial Model\n", file);
    fputs("\n", file);
    fprintf(file, "0 // Created by %s ( %s )\n", get_version_string(), kWebAddress);
    fprintf(file, "0 // Export Plugin : 'brickport.p' v1.1 by %s\n", kAuthorCredit);
    fputs("\n\n", file);
}

// The text of x with six significant digits, as the file has always held
// it: no exponent, at most six digits after the point, trailing zeros
// dropped but one digit kept after the point; below 1e-6 in size, and -0.0,
// "0.0".
std::string six_digits(float x)
{
    // " d.ddddde+EE": a sign or blank, six significant digits, the exponent.
    char scientific[32];
    snprintf(scientific, sizeof scientific, "% .*e", 5, static_cast<double>(x));
    const char digits[6] = {scientific[1], scientific[3], scientific[4],
                            scientific[5], scientific[6], scientific[7]};
    const char *e = strchr(scientific, 'e');
    int exponent = e ? atoi(e + 1) : 0;

    std::string text;
    if (x < 0)
        text += '-';
    if (exponent < -6) {
        text += "0.0";
    } else if (exponent < 0) {
        text += "0.";
        text.append(static_cast<size_t>(-exponent - 1), '0');
        text.append(digits, static_cast<size_t>(std::min(6, 7 + exponent)));
    } else {
        text.append(digits, static_cast<size_t>(std::min(6, exponent + 1)));
        if (exponent >= 6)
            text.append(static_cast<size_t>(exponent - 5), '0');
        text += '.';
        if (exponent < 5)
            text.append(digits + exponent + 1, static_cast<size_t>(std::min(6, 5 - exponent)));
        else
            text += '0';
    }
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text += '0';
    return text == "-0.0" ? "0.0" : text;
}

} // namespace

std::string ftoa(float x)
{
    // Infinities and NaN have no digits to place; no reader takes them.
    if (!std::isfinite(x))
        return "0.0";
    std::string text = six_digits(x);
    float read = 0;
    const std::from_chars_result result =
        std::from_chars(text.data(), text.data() + text.size(), read);
    if (result.ec == std::errc() && read == x)
        return text;
    // Six digits would move the point (a small part far from the origin
    // would come back flat): the fewest digits that give x back instead.
    char digits[64]; // a float's fixed form is at most 39 digits before the point, 45 after
    char *end = std::to_chars(digits, digits + sizeof digits, x, std::chars_format::fixed).ptr;
    text.assign(digits, end);
    if (text.find('.') == std::string::npos)
        text += ".0";
    return text;
}
void ld_output_object(FILE *file, VorlObject *object, const std::vector<int> &colour_map)
{
    int vertex_count = 0;
    listitem *surfaces = nullptr;
    listitem *children =
        vorl_object_get_contents(object, &vertex_count, nullptr, nullptr, nullptr, &surfaces, nullptr);
    if (vertex_count > 0) {
        write_triangles(file, object, colour_map);
        write_lines(file, surfaces, colour_map);
    }
    for (listitem *child = children; child; child = child->next)
        ld_output_object(file, static_cast<VorlObject *>(child->data), colour_map);
}

int brickport_export(char *path, VorlObject *object)
{
    if (!path || !*path)
        return 0;
    split_path_t parts(path);
    WriteResult result = write_file_safely(path, [&](FILE *file) {
        display_message("Exporting brickport File ...");
        std::vector<int> colour_map = palette_colour_codes();
        write_header(file, parts);
        ld_output_object(file, object, colour_map);
        fputs("0\n", file);
        return true;
    });
    if (result == WriteResult::CantOpen) {
        message_dialog("Can't open file '%s' for writing", path);
        return 0;
    }
    if (result == WriteResult::CantWrite) {
        message_dialog("Can't write file '%s'", path);
        return 0;
    }
    display_message("Done.");
    return 1;
}

} // namespace brickport

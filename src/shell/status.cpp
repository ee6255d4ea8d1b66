// status.cpp: the coordinate, size and distance read-outs of the status area, and its refresh.
#include "shell/status.h"

#include "model/bounds.h"
#include "model/notify.h"
#include "model/prefs_values.h"
#include "shell/tcl_bridge.h"

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <string>

// Writable: set_info_precision puts the digit in place.
char coor_string[] = "X %3.@f Y %3.@f Z %3.@f";
char size_string[] = "W %3.@f H %3.@f D %3.@f";
char vertex_string[] = "V X%.@f Y%.@f  Z%.@f";
char distance_string[] = "Distance: %.@f";

namespace {

// The character each template holds in place of the precision digit until set_info_precision
// replaces it; ensure_precision and set_info_precision both look for this one value.
const char kPlaceholder = '@';

// "%3.@f" is no conversion at all: a read-out made before the start-up
// patched the templates patches them first.
void ensure_precision()
{
    // Only coor_string is checked: set_info_precision patches all four templates in one pass, so a
    // "@" left here means none has been patched yet, and none remains after the first call.
    for (const char *c = coor_string; *c; c++) {
        if (*c == kPlaceholder) {
            set_info_precision();
            return;
        }
    }
}

// printf-style formatting into a std::string. The first vsnprintf works on a copy of the
// arguments, because a va_list can be read only once, and only measures the text; the second
// writes it. Example: "Distance: %.3f" with 5.0 measures 15, the buffer gets 16 for the
// terminator, and the string is then cut back to 15. A length of 0 or an encoding error gives "".
std::string format(const char *templ, ...)
{
    va_list args;
    va_start(args, templ);
    va_list measure;
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, templ, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        text.resize((size_t)length + 1);
        vsnprintf(&text[0], text.size(), templ, args);
        text.resize((size_t)length);
    }
    va_end(args);
    return text;
}

std::string point_text(const char *templ, const point3_t *p)
{
    ensure_precision();
    return format(templ, (double)p->x, (double)p->y, (double)p->z);
}

std::string size_text(const point3_t *a, const point3_t *b)
{
    // Each axis is an absolute difference, so the order of a and b does not matter: a (1,2,3) and
    // b (4,0,3) give (3,2,0), which reads "W 3.000 H 2.000 D 0.000" at precision 3.
    point3_t size = {fabsf(b->x - a->x), fabsf(b->y - a->y), fabsf(b->z - a->z)};
    return point_text(size_string, &size);
}

std::string distance_text(const point3_t *a, const point3_t *b)
{
    // The differences are taken in double before squaring: (0,0,0) to (3,4,0) gives sqrt(25) = 5,
    // which reads "Distance: 5.000" at precision 3.
    double dx = (double)b->x - a->x, dy = (double)b->y - a->y, dz = (double)b->z - a->z;
    ensure_precision();
    return format(distance_string, sqrt(dx * dx + dy * dy + dz * dz));
}

// What the size read-out says of the live selection: with two vertices
// selected their distance, with one that vertex, else the box's size; " "
// with nothing selected.
std::string selection_text()
{
    // currentselection may be NULL, and a selection that exists may still be marked invalid; both
    // read as " ".
    const VorlSelection *box = currentselection;
    if (!box || !box->valid)
        return " ";
    if (selectmode == kSelectVertex && box->num_vertices == 2)
        return distance_text(&box->max, &box->min);
    if (selectmode == kSelectVertex && box->num_vertices == 1)
        return point_text(vertex_string, &box->max);
    return size_text(&box->max, &box->min);
}

void show(const std::string &coors, const std::string &size)
{
    display_coor_data(coors.c_str(), size.c_str());
}

} // namespace

void set_info_precision()
{
    // Example: a preference of 2 turns each "%3.@f" into "%3.2f", while 9 or -1 falls back to 3.
    // The range keeps the digit to one character, so each template keeps its length in its fixed
    // array.
    int precision = prefs.info_decimal_precision;
    if (precision < 0 || precision > 7) {
        printf("WARNING - illegal info_decimal_precision (%d) should be 0->7, using 3\n",
               precision);
        precision = 3;
    }
    for (char *templ : {coor_string, size_string, vertex_string, distance_string}) {
        for (char *c = templ; *c; c++) {
            if (*c == kPlaceholder)
                *c = (char)('0' + precision);
        }
    }
}

void display_coor_data(const char *coors, const char *size)
{
    tcl_set_string("coors", coors);
    tcl_set_string("size", size);
}

void show_coors(const point3_t *point)
{
    // The size field gets " " here, as every blank field does except show_angle's "".
    show(point_text(coor_string, point), " ");
}

void show_size(const point3_t *a, const point3_t *b)
{
    show(" ", size_text(a, b));
}

void show_coors_and_dim(const point3_t *point, const point3_t *a, const point3_t *b)
{
    show(point_text(coor_string, point), size_text(a, b));
}

void show_coors_and_point(const point3_t *point, const point3_t *vertex)
{
    show(point_text(coor_string, point), point_text(vertex_string, vertex));
}

void show_coors_and_bb(const point3_t *point, const point3_t *a, const point3_t *b)
{
    // When a equals b nothing has moved yet, so the position b is shown with the coordinate
    // template. Otherwise the signed offset a - b is shown with the W/H/D template: a (5,1,0) and
    // b (2,1,0) read "W 3.000 H 0.000 D 0.000".
    point3_t difference = {a->x - b->x, a->y - b->y, a->z - b->z};
    bool moved = difference.x != 0 || difference.y != 0 || difference.z != 0;
    show(point_text(coor_string, point),
         moved ? point_text(size_string, &difference) : point_text(coor_string, b));
}

void show_coors_and_len(const point3_t *point, const point3_t *a, const point3_t *b)
{
    show(point_text(coor_string, point), distance_text(a, b));
}

void show_coors_and_selection(const point3_t *point)
{
    show(point_text(coor_string, point), selection_text());
}

void show_selection_size()
{
    // Only ::size is set, so ::coors keeps what the last pointer read-out left in it.
    tcl_set_string("size", selection_text().c_str());
}

void refresh_status_fields()
{
    // The size read-out is set before sync_ui runs, so the scripts' refresh already sees the
    // current selection text.
    show_selection_size();
    tcl_call("sync_ui", nullptr);
}

void show_angle(float degrees)
{
    show(format("%.1f degrees", (double)degrees), "");
}

void update_ui(void)
{
    // The box is recomputed first so that the refresh display_status asks for reads the new box.
    find_bounding_box();
    display_status();
}

// file_numbers.cpp: numbers read from model files, refused when they are not finite.
#include "model/model.h"

#include <cmath>
#include <cstdlib>

namespace {

// strtof and strtod take "nan", "inf", "infinity" and hexadecimal forms, and
// give an infinity for a decimal beyond the type's range: every reader gets
// the same answer for all of them.
template <typename Real, typename Convert>
NumberScan scan(const char *text, Real *value, const char **end, Convert convert)
{
    char *after = nullptr;
    Real read = convert(text, &after);
    if (end)
        *end = after;
    if (after == text)
        return NumberScan::None;
    if (!std::isfinite(read))
        return NumberScan::NotFinite;
    *value = read;
    return NumberScan::Read;
}

} // namespace

NumberScan number_scan_float(const char *text, float *value, const char **end)
{
    return scan(text, value, end, strtof);
}

NumberScan number_scan_double(const char *text, double *value, const char **end)
{
    return scan(text, value, end, strtod);
}

int number_scan_floats(const char *text, float *values, int max, NumberScan *failure,
                       const char **stopped)
{
    int read = 0;
    *failure = NumberScan::Read;
    while (read < max) {
        const char *end = text;
        NumberScan scanned = number_scan_float(text, &values[read], &end);
        if (scanned != NumberScan::Read) {
            *failure = scanned;
            if (stopped)
                *stopped = text;
            break;
        }
        read++;
        text = end;
    }
    return read;
}

const char *number_scan_reason(NumberScan scan)
{
    return scan == NumberScan::NotFinite ? "a number that is not finite (nan, inf or too large)"
                                         : "no number";
}

VorlObject *object_tree_find_non_finite(VorlObject *root)
{
    if (!root)
        return nullptr;
    auto finite = [](const point3_t &p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    };
    for (VorlObject *object : object_tree_preorder(root)) {
        bool ok = finite(object->loc);
        for (int i = 0; i < 9 && ok; i++)
            ok = std::isfinite(object->rot[i]);
        for (listitem *link = object->vertexlist; link && ok; link = link->next)
            ok = finite(static_cast<Vertex *>(link->data)->position);
        if (!ok)
            return object;
    }
    return nullptr;
}

// ttfont_command.cpp: the ttfont_create_text command, 3D text set in a
// TrueType font.
#include "modelling/ft_font.h"

#include "shell/shell.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTextWords = 8;
// Larger sizes overflow FreeType's 26.6 character size.
constexpr double kLargestPointSize = 16384.0;
// Above this, curves would be cut into more pieces than any view shows.
constexpr double kLargestDetail = 1000.0;

const char *const kWordNames[kTextWords] = {
    "font path", "text", "object type", "point size",
    "extrude depth", "bevel depth", "bevel angle", "font detail",
};

bool read_kind(const char *word, FTTextKind &kind)
{
    switch (std::toupper((unsigned char)word[0])) {
    case 'B': kind = FTTextKind::Bevelled; return true;
    case 'E': kind = FTTextKind::Extruded; return true;
    case 'O': kind = FTTextKind::Outline; return true;
    case 'S': kind = FTTextKind::Polygon; return true;
    default: return false;
    }
}

// The whole size the face is set at, and the scale to the size asked for.
void size_and_scale(double size, FTTextRequest &request)
{
    if (size < 1.0) {
        request.faceSize = 1;
        request.scale = size;
        return;
    }
    double whole = std::floor(size);
    request.faceSize = unsigned(whole);
    request.scale = size / whole;
}

} // namespace

bool ReadTextRequest(int argc, char **argv, FTTextRequest &request)
{
    if (argc < kTextWords + 1) {
        const command_t *row = find_command("ttfont_create_text");
        printf("ttfont: usage: ttfont_create_text %s\n", row && row->usage ? row->usage : "");
        return false;
    }
    request.fontPath = argv[1];
    request.text = argv[2];
    if (!request.text[0]) {
        printf("ttfont: no text supplied\n");
        return false;
    }
    printf("ttfont: creating text \"%s\"\n", request.text);

    if (!read_kind(argv[3], request.kind)) {
        printf("ttfont: unknown font object type \"%s\"\n", argv[3]);
        return false;
    }

    double numbers[kTextWords];
    for (int i = 3; i < kTextWords; i++) {
        numbers[i] = std::atof(argv[i + 1]);
        if (!std::isfinite(numbers[i])) {
            printf("ttfont: the %s \"%s\" is not a finite number\n", kWordNames[i], argv[i + 1]);
            return false;
        }
    }
    double size = std::fabs(numbers[3]);
    if (size == 0.0) {
        printf("ttfont: failed to set font size to %d, try another point size\n", 0);
        return false;
    }
    if (size > kLargestPointSize) {
        printf("ttfont: the %s \"%s\" is too large\n", kWordNames[3], argv[4]);
        return false;
    }
    size_and_scale(size, request);

    request.depth = std::fabs(numbers[4]);
    request.bevelDepth = request.depth * numbers[5] / 100.0;
    request.bevelAngle = numbers[6] * M_PI / 180.0;
    if (!std::isfinite(request.bevelDepth)) {
        printf("ttfont: the %s \"%s\" is not a finite number\n", kWordNames[5], argv[6]);
        return false;
    }
    double detail = std::min(numbers[7], kLargestDetail);
    request.bezierStep = detail > 0.0 ? float(1.0 / detail) : 0.2f;
    return true;
}

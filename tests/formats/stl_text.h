// stl_text.h: ASCII STL files read back by the tests, strictly, and
// admesh's report on them when it is installed.
#pragma once

#include "model/plugin_api.h"

#include <map>
#include <string>
#include <vector>

struct Facet {
    point3_t normal;
    point3_t corners[3];
};

struct StlFile {
    std::string header;
    std::vector<Facet> facets;
};

// A strict reader of the ASCII form: keywords in their order, three
// numbers where they belong; anything else fails the test.
StlFile read_stl(const std::string &path);

point3_t minus(const point3_t &a, const point3_t &b);
double dot(const point3_t &a, const point3_t &b);
point3_t cross(const point3_t &a, const point3_t &b);

bool admesh_installed();
// admesh's report on the file: "Field : value" lines by field (the first
// value: the original count where it prints two).
std::map<std::string, double> admesh_report(const std::string &path);

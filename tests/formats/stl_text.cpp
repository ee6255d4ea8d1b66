// stl_text.cpp: ASCII STL files read back by the tests, and admesh's report.
#include "stl_text.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

// Reads the whole file, keeps its first line as the header, then walks whitespace-separated words.
// Each facet must be "facet normal x y z outer loop", three "vertex x y z", then "endloop
// endfacet". On a mismatch it returns the facets completed so far, without the one being read.
StlFile read_stl(const std::string &path)
{
    StlFile stl;
    std::istringstream in(read_file(path));
    std::getline(in, stl.header);
    auto expect_word = [&](const char *word) {
        std::string got;
        in >> got;
        if (got != word)
            ADD_FAILURE() << "expected " << word << ", got \"" << got << "\"";
        return got == word;
    };
    // A point is three numbers; a word that doesn't parse leaves the stream failed, so no later
    // word is read.
    auto read_point = [&](point3_t *p) { return bool(in >> p->x >> p->y >> p->z); };
    // "endsolid" is the only good way out; running out of words before it is a failure.
    for (std::string word; in >> word;) {
        if (word == "endsolid")
            return stl;
        Facet facet;
        if (word != "facet" || !expect_word("normal") || !read_point(&facet.normal) ||
            !expect_word("outer") || !expect_word("loop")) {
            ADD_FAILURE() << "bad facet start at facet " << stl.facets.size();
            return stl;
        }
        for (point3_t &corner : facet.corners)
            if (!expect_word("vertex") || !read_point(&corner))
                return stl;
        if (!expect_word("endloop") || !expect_word("endfacet"))
            return stl;
        stl.facets.push_back(facet);
    }
    ADD_FAILURE() << "no endsolid";
    return stl;
}

point3_t minus(const point3_t &a, const point3_t &b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

double dot(const point3_t &a, const point3_t &b)
{
    // Each product is widened to double before it is taken.
    return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}

point3_t cross(const point3_t &a, const point3_t &b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

bool admesh_installed()
{
    // The result is zero only when the shell's command -v finds admesh.
    return system("command -v admesh >/dev/null 2>&1") == 0;
}

std::map<std::string, double> admesh_report(const std::string &path)
{
    std::map<std::string, double> fields;
    // The path goes to the shell in single quotes, and admesh's error output is merged so its
    // lines are parsed too. An empty map means popen failed or no line held a field.
    FILE *pipe = popen(("admesh '" + path + "' 2>&1").c_str(), "r");
    if (!pipe)
        return fields;
    char line[512];
    while (fgets(line, sizeof line, pipe)) {
        std::string text = line;
        // "Number of parts : 1   Volume : 1.0" holds two fields.
        for (size_t start = 0; start < text.size();) {
            const size_t colon = text.find(':', start);
            if (colon == std::string::npos)
                break;
            std::string name = text.substr(start, colon - start);
            // Trims spaces from both ends of the field name.
            name.erase(0, name.find_first_not_of(' '));
            name.erase(name.find_last_not_of(' ') + 1);
            char *end = nullptr;
            const double value = strtod(text.c_str() + colon + 1, &end);
            // Only a value strtod actually parsed is kept; a later line with the same name
            // overwrites it.
            if (end != text.c_str() + colon + 1)
                fields[name] = value;
            // A following field starts after the numbers of this one.
            size_t next = text.find_first_not_of(" 0123456789.-+e\t", end - text.c_str());
            // The number 1 ends the first field, spaces are skipped, and the next search starts at
            // "Volume". When only numbers and spaces remain, start jumps to the end and the line
            // is done.
            start = next == std::string::npos ? text.size() : next;
        }
    }
    pclose(pipe);
    return fields;
}

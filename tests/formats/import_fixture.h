// import_fixture.h: what the tests of the model-file readers and writers
// share: a fresh scene, a private directory, importers called with their
// stdout captured, and the lists of an object as vectors.
#pragma once

#include "formats/formats.h"
#include "model/load_notes.h"
#include "model/material.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "model/vertex.h"
#include "shell/file_registry.h"
#include "support/files.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline std::vector<point3_t> positions_of(VorlObject *object)
{
    std::vector<point3_t> positions;
    for (listitem *link = object->vertexlist; link; link = link->next)
        positions.push_back(((Vertex *)link->data)->position);
    return positions;
}

inline std::vector<Surface *> surfaces_of(VorlObject *object)
{
    std::vector<Surface *> surfaces;
    for (listitem *link = object->surfacelist; link; link = link->next)
        surfaces.push_back((Surface *)link->data);
    return surfaces;
}

inline std::vector<svertex_t *> corners_of(Surface *surface)
{
    std::vector<svertex_t *> corners;
    for (listitem *link = surface->corners; link; link = link->next)
        corners.push_back((svertex_t *)link->data);
    return corners;
}

// A new one-sided surface of the type and material over the object's
// vertices at those positions, added to the object.
inline Surface *add_surface(VorlObject *object, const std::vector<int> &corners, int type,
                            int material)
{
    Surface *surface = new_surface();
    for (int k : corners)
        surface_add_vertex(surface, object_get_vertex_at(object, k), 0, 0);
    surface_set_type(surface, type);
    surface_set_col(surface, material);
    surface->twosided = 0;
    object_add_surface(object, surface);
    return surface;
}

// The palette index of a material of the defaults and that diffuse colour.
inline int material_of(float red, float green, float blue)
{
    material_template_t wanted;
    vorl_material_template_init(&wanted);
    wanted.diffuse[0] = red;
    wanted.diffuse[1] = green;
    wanted.diffuse[2] = blue;
    return vorl_palette_get_new_material_index(&wanted);
}

// Material colours and values for set_palette.
struct MaterialValues {
    float diffuse[3], ambient[3], specular[3], emissive[3];
    float shininess, transparency;
};

// The palette made of exactly these materials.
inline void set_palette(const std::vector<MaterialValues> &materials)
{
    while (vorl_get_num_palette() > 0) {
        VorlMaterial *last = vorl_palette_get_material(vorl_get_num_palette() - 1);
        vorl_palette_remove_material(last);
        delete last;
    }
    for (const MaterialValues &values : materials) {
        VorlMaterial *material = vorl_new_material();
        for (int i = 0; i < 3; i++) {
            material->diffuse[i] = values.diffuse[i];
            material->ambient[i] = values.ambient[i];
            material->specular[i] = values.specular[i];
            material->emissive[i] = values.emissive[i];
        }
        material->shininess = values.shininess;
        material->transparency = values.transparency;
        vorl_palette_append_material(material);
    }
}

// A texture image file at path (a blank image through a loader for its
// suffix ".png"), set on the object.
inline void set_blank_texture(VorlObject *object, const std::string &path)
{
    fixture::register_blank_texture_loader(".png");
    ASSERT_TRUE(write_file(path, "x"));
    const int id = add_new_texture_opt(path.c_str(), path.c_str());
    ASSERT_GE(id, 0);
    ASSERT_EQ(object_texture_set(object, id), 1);
}

// The exporter registered under name, checked to carry these suffixes and
// description and an info text holding info. Results: NULL (a failure)
// when none is registered.
inline file_exporter_t *exporter_row(const char *name, const char *suffixes,
                                     const char *description, const char *info)
{
    file_exporter_t *exporter = vorl_exporter_get_by_name(name);
    if (!exporter) {
        ADD_FAILURE() << "no exporter " << name;
        return nullptr;
    }
    EXPECT_STREQ(exporter->suffixes, suffixes);
    EXPECT_STREQ(exporter->description, description);
    EXPECT_NE(strstr(exporter->info, info), nullptr) << exporter->info;
    return exporter;
}

// Writes the world to path through the registry's exporter name, its
// messages swallowed. Results: what the exporter answered.
inline int write_through_registry(const char *name, const std::string &path)
{
    testing::internal::CaptureStdout();
    const int written = vorl_exporter_write_file(name, path.c_str());
    testing::internal::GetCapturedStdout();
    return written;
}

class ImportTest : public testing::Test {
public:
    // A texture image file "name" in the test's directory, set on the object.
    void texture(VorlObject *object, const std::string &name)
    {
        set_blank_texture(object, dir_.path() + "/" + name);
    }

protected:
    // The preferences a test changes are put back after it.
    void SetUp() override
    {
        saved_prefs_ = prefs;
        fixture::reset_scene();
        create_palette();
        ASSERT_FALSE(dir_.path().empty());
    }
    void TearDown() override
    {
        for (VorlObject *object : read_)
            object_free(object);
        prefs = saved_prefs_;
    }

    // Writes bytes to a file of the test's directory. Results: its path.
    std::string file(const std::string &bytes, const std::string &name)
    {
        const std::string path = dir_.path() + "/" + name;
        write_file(path, bytes);
        return path;
    }
    // Calls the importer with stdout (where message_dialog prints without an
    // interpreter) captured into out_; what it returns is freed after the
    // test.
    VorlObject *import_with(VorlObject *(*importer)(char *), const std::string &path)
    {
        std::vector<char> words(path.begin(), path.end());
        words.push_back('\0');
        load_notes_take();
        testing::internal::CaptureStdout();
        VorlObject *object = importer(words.data());
        out_ = testing::internal::GetCapturedStdout();
        notes_ = load_notes_take();
        if (object)
            read_.push_back(object);
        return object;
    }
    // out_ holds this line.
    bool said(const std::string &line) const
    {
        for (const std::string &each : lines_of(out_))
            if (each == line)
                return true;
        return false;
    }

    TempDir dir_{"vorl_import_"};
    std::vector<VorlObject *> read_;
    std::string out_;
    // The notes the importer kept for the load's message box.
    std::string notes_;
    VorlPrefs saved_prefs_;
};

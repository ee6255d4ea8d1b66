// entity_set_hostile_test.cpp: scripts and plug-ins setting every class's resources by name
// with values that would break what the resource describes.
#include "support/fixtures.h"
#include "model/entity.h"
#include "model/object.h"
#include "model/object_class.h"
#include "model/prefs_values.h"
#include "model/texture.h"
#include "shell/entity_commands.h"
#include "view/view_recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// One of each kind of entity whose resources a script can name.
struct Targets {
    // The cube is the target of every object set, and state_of reads its counts, type, level and
    // list pointers before and after each one.
    VorlObject *object;   // a cube in the world: 8 vertices, 6 surfaces
    VorlObject *lamp;     // a light
    RecordingView *view;  // owns its camera
    RecordingView *other; // another view, whose camera must stay its own
    // The material serves as a wrong-typed entity for the view's camera and background_image. A
    // plain material is enough for that, and TearDown deletes it.
    VorlEntity *material;
    // The image is the valid background image in the in-bounds test and the target of the width
    // and data sets. Its pixels come from SetUp, and free_vorlimage releases it.
    VorlImage *image; // 2 x 2 x 3 pixels
};

// Turns a pointer into its entity handle as decimal text, the way a script names an entity.
// state_of uses it too, so a swapped or cleared pointer shows up as changed text.
std::string handle_text(const void *p)
{
    return std::to_string(handle_of(p));
}

// The script path: the entity's handle, the resource name and the text value go to
// command_entity_set_value, and its answer is returned unchanged for comparison with
// HostileSet::result.
int set_text(VorlEntity *entity, const char *resource, const std::string &text)
{
    return command_entity_set_value(handle_of(entity), resource, text.c_str());
}

// Everything the hostile sets could disturb, in one text.
std::string state_of(const Targets &t)
{
    // Every field a hostile set aims at, and the pointers it might swap, go into one string. A
    // single equality check then catches a change anywhere, including in the image or the other
    // view.
    const VorlObject *o = t.object;
    std::string text = "object " + std::to_string(o->numvert) + " " +
                       std::to_string(o->numsurface) + " " + std::to_string(o->numchildren) +
                       " type " + std::to_string(o->type) + " level " +
                       std::to_string(o->subdivision_level) + " lists " +
                       handle_text(o->vertexlist) + " " + handle_text(o->surfacelist);
    text += " | lamp level " + std::to_string(t.lamp->subdivision_level);
    text += " | view camera " + handle_text(t.view->camera) + " projection " +
            std::to_string(t.view->projection) + " image " +
            handle_text(t.view->background_image) + " size " +
            std::to_string(t.view->window_width) + "x" + std::to_string(t.view->window_height);
    // The other view's camera is recorded so that taking it over would show here even if the first
    // view's camera also changed.
    text += " | other camera " + handle_text(t.other->camera);
    text += " | image " + std::to_string(t.image->width) + "x" + std::to_string(t.image->height) +
            "x" + std::to_string(t.image->depth) + " " + handle_text(t.image->data);
    return text;
}

// One hostile case: a name for the trace, a callback that makes the set, the answer it must
// return, and text that must appear in the captured output. The output is matched with find, so a
// full line or a fragment both work.
struct HostileSet {
    const char *name;
    int (*set)(const Targets &);
    int result;         // a veto from text answers 1, as the class system does
    const char *output; // the refusal line, or a part of it
};

// In the text entries, read-only resources answer 0 and vetoed values answer 1. Every typed entry
// expects 0, including those the class vetoes with the same message as the text path.
const HostileSet kHostileSets[] = {
    // From a script, as text.
    {"view camera to another view's camera",
     [](const Targets &t) { return set_text(t.view, "camera", handle_text(t.other->camera)); },
     0, "VorlEntity::set_value_from_string: resource 'camera' is read-only in entity of class "
     "view\n"},
    {"view camera to a material",
     [](const Targets &t) { return set_text(t.view, "camera", handle_text(t.material)); },
     0, "resource 'camera' is read-only"},
    {"view camera to nothing", [](const Targets &t) { return set_text(t.view, "camera", "0"); },
     0, "resource 'camera' is read-only"},
    {"view width", [](const Targets &t) { return set_text(t.view, "window_width", "100000"); },
     0, "resource 'window_width' is read-only"},
    {"view projection past 6",
     [](const Targets &t) { return set_text(t.view, "projection", "99"); },
     1, "view: projection 99 is not 0 to 6\n"},
    {"view background image a material",
     [](const Targets &t) {
         // The material's handle is valid text, so refusing this set rests on the entity's class
         // and not on parsing.
         return set_text(t.view, "background_image", handle_text(t.material));
     },
     1, "view: background_image must be an image entity\n"},
    {"object numvert beyond its vertices",
     [](const Targets &t) { return set_text(t.object, "numvert", "1000000"); },
     0, "resource 'numvert' is read-only in entity of class object\n"},
    {"object numsurface negative",
     [](const Targets &t) { return set_text(t.object, "numsurface", "-1"); },
     0, "resource 'numsurface' is read-only"},
    {"object numchildren", [](const Targets &t) { return set_text(t.object, "numchildren", "5"); },
     0, "resource 'numchildren' is read-only"},
    {"object type past 16 bits",
     [](const Targets &t) { return set_text(t.object, "type", "70000"); },
     0, "resource 'type' is read-only"},
    {"object type of a light", [](const Targets &t) { return set_text(t.object, "type", "2"); },
     0, "resource 'type' is read-only"},
    {"object subdivision level past the cache",
     [](const Targets &t) { return set_text(t.object, "subdivision_level", "9"); },
     1, "object 'cube': subdivision level 9 refused\n"},
    {"object subdivision level 255",
     [](const Targets &t) { return set_text(t.object, "subdivision_level", "255"); },
     1, "subdivision level 255 refused"},
    {"light subdivided",
     [](const Targets &t) { return set_text(t.lamp, "subdivision_level", "1"); },
     1, "object 'lamp': subdivision level 1 refused\n"},
    {"image width past its pixels",
     [](const Targets &t) { return set_text(t.image, "width", "100000"); },
     1, "resource width describes the pixels"},
    {"image data pointer", [](const Targets &t) { return set_text(t.image, "data", "1"); },
     1, "resource data describes the pixels"},

    // From a plug-in, as typed values.
    {"typed view camera to a material",
     [](const Targets &t) { return vorl_entity_set_entity_value(t.view, "camera", t.material); },
     0, "VorlEntity set_value_of_type: resource camera is read-only\n"},
    {"typed view projection past 6",
     [](const Targets &t) { return vorl_entity_set_int_value(t.view, "projection", 99); },
     0, "view: projection 99 is not 0 to 6\n"},
    {"typed view background image a material",
     [](const Targets &t) {
         // The same veto as the text case above, but the typed path answers 0 instead of 1.
         return vorl_entity_set_entity_value(t.view, "background_image", t.material);
     },
     0, "view: background_image must be an image entity\n"},
    {"typed object numvert",
     [](const Targets &t) { return vorl_entity_set_int_value(t.object, "numvert", 1 << 30); },
     0, "resource numvert is read-only"},
    {"typed object vertex list",
     [](const Targets &t) { return vorl_entity_set_list_value(t.object, "vertexlist", nullptr); },
     0, "resource vertexlist is read-only"},
    {"typed object type",
     [](const Targets &t) {
         // Masking gives 70000 & 0xFFFF = 4464, which fits a ushort. The refusal then comes from
         // the resource being read-only, not from the value overflowing.
         uint16_t type = 70000 & 0xFFFF;
         return vorl_entity_set_value(t.object, "type", "ushort", &type);
     },
     0, "resource type is read-only"},
    {"typed object subdivision level past the cache",
     [](const Targets &t) {
         // The value 9 fits a uchar, so only the level bound can refuse it, as it does for the
         // text set of "9".
         uint8_t level = 9;
         return vorl_entity_set_value(t.object, "subdivision_level", "uchar", &level);
     },
     0, "subdivision level 9 refused"},
    {"typed image data",
     [](const Targets &t) { return vorl_entity_set_int_value(t.image, "data", 1); },
     0, "resource data describes the pixels"},
};

// Each test gets fresh targets and leaves prefs as it found them, so cases cannot leak state into
// one another.
class EntitySetHostile : public testing::Test {
protected:
    void SetUp() override
    {
        fixture::reset_scene();
        saved_prefs_ = prefs;
        targets_.object = fixture::add_to_world(fixture::cube("cube"));
        targets_.lamp = fixture::add_to_world(fixture::light("lamp"));
        // The second argument is the projection. Starting at 6 puts it at the top of the 0 to 6
        // range the view accepts.
        targets_.view = new RecordingView(0, 6);
        targets_.other = new RecordingView(1, 0);
        targets_.material = vorl_new_entity("material");
        targets_.image = new_vorlimage("pixels");
        // The 12 bytes match the 2 x 2 x 3 dimensions set next and are handed to the image.
        unsigned char *pixels = static_cast<unsigned char *>(malloc(2 * 2 * 3));
        vorl_image_set_dim(targets_.image, 2, 2, 3);
        vorl_image_set_data(targets_.image, pixels);
    }
    void TearDown() override
    {
        // A camera taken over by the other view would be freed twice here.
        delete targets_.view;
        // Each view is deleted once, so a camera shared between them would be freed twice.
        delete targets_.other;
        delete targets_.material;
        free_vorlimage(targets_.image);
        fixture::reset_scene();
        // Prefs are restored last, after the scene reset, so that tests which raise
        // subdiv_max_level leave no trace.
        prefs = saved_prefs_;
    }

    // Value-initialised, so every pointer is null until SetUp fills it.
    Targets targets_{};
    VorlPrefs saved_prefs_;
};

// Each hostile set is refused with its line and changes nothing; the
// objects stay valid and the views keep their own cameras.
TEST_F(EntitySetHostile, RefusedAndNothingChanges)
{
    // All cases run against the same targets in sequence. Because each case compares state with
    // its own before, a set that slipped through would also show up in the cases after it.
    for (const HostileSet &c : kHostileSets) {
        SCOPED_TRACE(c.name);
        const std::string before = state_of(targets_);
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.set(targets_), c.result);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
        EXPECT_EQ(state_of(targets_), before);
        // Anything object_validate prints is captured and thrown away, so it cannot mix into the
        // next case's output.
        testing::internal::CaptureStdout();
        EXPECT_EQ(object_validate(targets_.object, 0), 0);
        testing::internal::GetCapturedStdout();
    }
}

// Values inside the bounds still go through, by both ways.
TEST_F(EntitySetHostile, ValuesInsideTheBoundsAreSet)
{
    // Raising the limit to 3 makes level 2 lie inside the bound. TearDown restores the saved
    // prefs.
    prefs.subdiv_max_level = 3;
    EXPECT_EQ(set_text(targets_.object, "subdivision_level", "2"), 1);
    EXPECT_EQ(targets_.object->subdivision_level, 2);
    uint8_t none = 0;
    // A successful typed set answers 1, unlike the typed refusals above, which answer 0.
    EXPECT_EQ(vorl_entity_set_value(targets_.object, "subdivision_level", "uchar", &none), 1);
    EXPECT_EQ(targets_.object->subdivision_level, 0);
    EXPECT_EQ(vorl_entity_set_int_value(targets_.view, "projection", 2), 1);
    EXPECT_EQ(targets_.view->projection, 2);
    EXPECT_EQ(vorl_entity_set_entity_value(targets_.view, "background_image", targets_.image), 1);
    EXPECT_EQ(targets_.view->background_image, targets_.image);
    // The view is left without the image before TearDown deletes the view and frees the image.
    targets_.view->background_image = nullptr;
}

} // namespace

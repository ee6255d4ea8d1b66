// Tests of images: the "image" class, script writes to its resources and
// ownership of the pixels.
#include "model/entity.h"
#include "model/texture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Image : public testing::Test {
protected:
    static void SetUpTestSuite() { init_classes(); }
};

TEST_F(Image, ClassResourcesInOrder)
{
    VorlClass *klass = vorl_find_class("image");
    ASSERT_NE(klass, nullptr);
    EXPECT_EQ(klass->superclass, nullptr);
    static const char *const kExpected[][2] = {
        {"width", "int"}, {"height", "int"}, {"depth", "int"},    {"amask", "int"},
        {"data", "int"},  {"name", "string"}, {"userdata", "int"}, {"index", "int"},
    };
    int i = 0;
    for (listitem *link = klass->resources; link; link = link->next, i++) {
        const VorlResource *resource = static_cast<VorlResource *>(link->data);
        ASSERT_LT(i, 8);
        SCOPED_TRACE(kExpected[i][0]);
        EXPECT_STREQ(resource->name, kExpected[i][0]);
        EXPECT_STREQ(resource->type, kExpected[i][1]);
        EXPECT_EQ(resource->flags, 0);
    }
    EXPECT_EQ(i, 8);

    // The resources read the fields they name.
    VorlImage *image = new_vorlimage("pic.gif");
    vorl_image_set_dim(image, 4, 3, 2);
    int width = 0, depth = 0;
    char *name = nullptr;
    EXPECT_EQ(vorl_entity_get_int_value(image, "width", &width), 1);
    EXPECT_EQ(vorl_entity_get_int_value(image, "depth", &depth), 1);
    EXPECT_EQ(vorl_entity_get_string_value(image, "name", &name), 1);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(depth, 2);
    EXPECT_STREQ(name, "pic.gif");
    free_vorlimage(image);
}

// A script cannot make the size disagree with the pixel buffer nor plant a
// pixel pointer; the other resources are the script's to set.
TEST_F(Image, ScriptsCannotChangeThePixelBuffer)
{
    VorlImage *image = new_vorlimage("pic.gif");
    auto *pixels = static_cast<unsigned char *>(malloc(2 * 2 * 4));
    vorl_image_set_dim(image, 2, 2, 4);
    vorl_image_set_data(image, pixels);

    for (const char *field : {"width", "height", "depth", "data"}) {
        SCOPED_TRACE(field);
        testing::internal::CaptureStdout();
        EXPECT_EQ(vorl_entity_set_value_from_string(image, field, "4096"), 1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "image 'pic.gif': resource " + std::string(field) +
                      " describes the pixels and can't be set\n");
    }
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 2);
    EXPECT_EQ(image->depth, 4);
    EXPECT_EQ(image->data, pixels);

    EXPECT_EQ(vorl_entity_set_value_from_string(image, "userdata", "9"), 1);
    EXPECT_EQ(vorl_entity_set_value_from_string(image, "index", "12"), 1);
    EXPECT_EQ(vorl_entity_set_value_from_string(image, "name", "other.gif"), 1);
    EXPECT_EQ(image->userdata, 9);
    EXPECT_EQ(image->index, 12);
    EXPECT_STREQ(image->name, "other.gif");
    free_vorlimage(image);
}

// The image owns its pixels: new ones replace (and free) the old, and the
// image frees them with itself (the sanitizer build checks both).
TEST_F(Image, OwnsItsPixels)
{
    VorlImage *image = new_vorlimage(nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->name, "");
    EXPECT_TRUE(vorl_entity_exists(image));
    EXPECT_STREQ(vorl_entity_get_class_name(image), "image");

    vorl_image_set_data(image, static_cast<unsigned char *>(malloc(12)));
    auto *second = static_cast<unsigned char *>(malloc(12));
    vorl_image_set_data(image, second);
    vorl_image_set_data(image, second); // the same buffer again stays
    EXPECT_EQ(vorl_image_get_data(image), second);
    vorl_image_set_alpha_mask(image, 1 | 16);
    EXPECT_EQ(vorl_image_get_alpha_mask(image), 17);

    free_vorlimage(image);
    EXPECT_FALSE(vorl_entity_exists(image));
    free_vorlimage(nullptr);
}

} // namespace

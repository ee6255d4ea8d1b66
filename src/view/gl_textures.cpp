// gl_textures.cpp: GL textures of the texture images.
#include "view/view.h"
#include "model/alloc.h"
#include "model/texture.h"

#include <stdint.h>
#include <stdio.h>

// Read only while texture_build runs, so a new value set through
// vorl_set_opengl_texture_mag_filter reaches a texture only when it is built again, for example by
// texture_rebuild_all.
int opengl_texture_mag_filter = GL_LINEAR;
// The mipmap minification filter uses the mipmap levels that gluBuild2DMipmaps makes in
// texture_build.
int opengl_texture_min_filter = GL_LINEAR_MIPMAP_LINEAR;

namespace
{

// A view's context may share its objects with others' or not. Names come
// from one counter for all of them, so an image carries the same name in
// every context and no context can hand that name to another image; the
// compatibility profile binds a name it never generated.
GLuint next_texture_name = 1;

// A null name is printed as an empty string, so the printf calls below never get a null pointer
// for %s.
const char *image_name(const VorlImage *image)
{
    return image->name ? image->name : "";
}

// Refuses what would make GL read outside the pixels or take an invalid
// internal format.
int image_is_buildable(const VorlImage *image)
{
    // gluBuild2DMipmaps takes depth as the number of components, and gl_format_for_depth only has
    // formats for 1 to 4.
    if (image->depth < 1 || image->depth > 4) {
        printf("texturebuild: image '%s' has depth %d, not 1 to 4 - not built\n", image_name(image),
               image->depth);
        return 0;
    }
    if (!image->data || image->width <= 0 || image->height <= 0) {
        printf("texturebuild: image '%s' has no pixels - not built\n", image_name(image));
        return 0;
    }
    return 1;
}

} // namespace

// Names come from the shared counter, but only the current context is checked, so a name in use
// there is skipped. For example, with the counter at 5 and 5 already taken, 6 is returned and the
// counter moves on to 7.
int texture_gen_index()
{
    // Skip a name the current context already uses for something else.
    GLuint name = next_texture_name++;
    // Under old_opengl a texture is kept as a display list of the same name, so a clash is checked
    // with glIsList instead of glIsTexture.
    if (old_opengl) {
        while (glIsList(name))
            name = next_texture_name++;
    } else {
        while (glIsTexture(name))
            name = next_texture_name++;
    }
    return (int)name;
}

void texture_build(VorlImage *image)
{
    if (!image)
        return;
    debugf("texturebuild image=%lx\n", address_of(image));
    if (!image_is_buildable(image))
        return;
    // Index 0 means no name yet. A name, once given, is kept, so rebuilding in another context or
    // after a rebuild binds the same name.
    if (image->index == 0)
        image->index = texture_gen_index();

    GLenum format = gl_format_for_depth(image->depth);
    // The bind must come first: glTexParameteri acts on the texture bound to GL_TEXTURE_2D.
    glBindTexture(GL_TEXTURE_2D, (GLuint)image->index);
    // GL then reads rows width*depth bytes apart with no padding. With the default of 4, a 3-pixel
    // RGB row of 9 bytes would be read as 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, opengl_texture_mag_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, opengl_texture_min_filter);
    // The texel is multiplied by the current colour and lighting, so lit or tinted faces keep
    // their shading under the texture.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    if (old_opengl) {
        // The mipmap upload is compiled into a display list under the image's name, and
        // bind_texture replays it with glCallList, uploading again at each bind.
        glNewList((GLuint)image->index, GL_COMPILE);
        gluBuild2DMipmaps(GL_TEXTURE_2D, image->depth, image->width, image->height, format,
                          GL_UNSIGNED_BYTE, image->data);
        glEndList();
    } else {
        debugf("binding texture with index %d\n", image->index);
        glBindTexture(GL_TEXTURE_2D, (GLuint)image->index);
        gluBuild2DMipmaps(GL_TEXTURE_2D, image->depth, image->width, image->height, format,
                          GL_UNSIGNED_BYTE, image->data);
    }
}

void bind_texture(VorlImage *image)
{
    if (!image)
        return;
    glEnable(GL_TEXTURE_2D);
    if (old_opengl)
        glCallList((GLuint)image->index);
    else
        glBindTexture(GL_TEXTURE_2D, (GLuint)image->index);
    // An image with alpha drops fragments whose alpha is 0.01 or less, so fully clear texels leave
    // no colour and no depth.
    if (image->depth > 3) {
        glAlphaFunc(GL_GREATER, 0.01f);
        glEnable(GL_ALPHA_TEST);
    }
}

void bind_texture_id(int id)
{
    // An id with no image gives null and only a message.
    VorlImage *image = texture_id_to_image(id);
    if (!image) {
        printf("bind_texture_id - error getting texture from id %d\n", id);
        return;
    }
    bind_texture(image);
}

// Because of n >= 2, the values 1, 0 and negatives count as false. For example, 8 & 7 is 0, so 8
// is true, while 6 & 5 is 4, so 6 is false.
int is_power_of_2(int n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

// The old value is returned so a caller can put it back later.
int vorl_set_opengl_texture_mag_filter(int filter)
{
    int old = opengl_texture_mag_filter;
    opengl_texture_mag_filter = filter;
    return old;
}

int vorl_set_opengl_texture_min_filter(int filter)
{
    int old = opengl_texture_min_filter;
    opengl_texture_min_filter = filter;
    return old;
}

// The default also covers any depth above 4, though texture_build passes only 1 to 4.
GLenum gl_format_for_depth(int depth)
{
    switch (depth) {
    case 1:
        return GL_LUMINANCE;
    case 2:
        return GL_LUMINANCE_ALPHA;
    case 3:
        return GL_RGB;
    default:
        return GL_RGBA;
    }
}

// Each slot of texture[] is built into the current context, and null slots are passed over by
// texture_build. The result is always -1.
int texture_rebuild_all()
{
    for (int id = 0; id < numtextures; id++)
        texture_build(texture[id]);
    return -1;
}

int texture_rebuild_all_textures_for_current_context()
{
    debugf("texture_rebuild_all_textures_for_current_context\n");
    return texture_rebuild_all();
}

void texture_build_for_all_windows(VorlImage *image)
{
    // Each view is made current in turn so every context gets the texture. The window current on
    // entry is restored afterwards; if there was none, the last view stays current.
    VorlWin *was_current = VorlWin::get_current();
    for (listitem *link = vorl_views_get_list(); link; link = link->next) {
        VorlViewWin *view = static_cast<VorlViewWin *>(link->data);
        view->set_current();
        texture_build(image);
    }
    if (was_current)
        was_current->set_current();
}

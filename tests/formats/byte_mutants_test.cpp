// Every built-in reader over damaged copies of a small valid file of its
// format: bytes flipped, inserted, deleted, the file cut anywhere, its
// encoding and line ends changed, its numbers written otherwise. No copy
// may crash or hang a reader; each is refused with a reason, read with a
// note naming what was left out, or read whole.
#include "formats/collada_document.h"
#include "formats/byte_mutant_judge.h"
#include "formats/import_fixture.h"
#include "formats/mutate_chunks.h"
#include "formats/vrml1_build.h"
#include "model/native_file.h"
#include "model/texture.h"
#include "support/file_mutations.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

const std::string kFixtures = VORL_FIXTURES_DIR "/";

// Which cut copies of a reader's files may be valid files of their own,
// read without a note as another scene.
enum class Cuts {
    never_valid,   // the file's structure says where it ends
    at_top_level,  // one more top-level node may follow any node
    may_be_valid,  // a file of lines: a cut one is a file of fewer lines, or of another number
};

struct ReaderCase {
    const char *name;
    const char *suffix;
    VorlObject *(*read)(const char *path);
    std::string (*bytes)(); // the valid file
    bool binary;
    Cuts cuts;
};

void PrintTo(const ReaderCase &reader, std::ostream *out) { *out << reader.name; }

// Whether the braces of text are balanced and it ends at one closed.
bool ends_at_top_level(const std::string &text)
{
    int depth = 0;
    for (char c : text)
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
    const size_t last = text.find_last_not_of(" \t\r\n");
    return depth == 0 && last != std::string::npos && text[last] == '}';
}

VorlObject *read_vorl(const char *path) { return vorl_import_vorl(path); }
VorlObject *read_dxf(const char *path) { return vorl_import_dxf(const_cast<char *>(path)); }
VorlObject *read_vrml1(const char *path) { return vorl_import_vrml(const_cast<char *>(path)); }
VorlObject *read_rwx(const char *path) { return vorl_import_rwx(const_cast<char *>(path)); }
VorlObject *read_vector(const char *path) { return vorl_import_vector(const_cast<char *>(path)); }
VorlObject *read_tri(const char *path) { return vorl_import_aliastri(const_cast<char *>(path)); }
VorlObject *read_collada(const char *path) { return vorl_import_collada(const_cast<char *>(path)); }
VorlObject *read_lib3ds(const char *path) { return do_lib3ds_load(const_cast<char *>(path)); }
VorlObject *read_3ds(const char *path) { return vorl_import_3ds(path); }
VorlObject *read_lightwave(const char *path) { return vorl_import_lightwave(const_cast<char *>(path)); }

// A test's name made of the letters and digits of text.
std::string test_name(const char *text)
{
    std::string name;
    for (const char *c = text; *c; c++)
        if (isalnum((unsigned char)*c))
            name += *c;
    return name;
}

std::string fixture(const char *name) { return read_file(kFixtures + name); }

const ReaderCase kReaders[] = {
    {"native", ".vorl", read_vorl, [] { return fixture("vorl/box_golden.vorl"); }, false,
     Cuts::never_valid},
    {"native legacy", ".vorl", read_vorl, [] { return fixture("vorl/legacy/v10.vorl"); }, false,
     Cuts::never_valid},
    {"native v0", ".vorl", read_vorl, [] { return fixture("vorl/legacy/v0.vorl"); }, false,
     Cuts::never_valid},
    {"DXF", ".dxf", read_dxf, [] { return fixture("formats/dxf/lineTest.dxf"); }, false,
     Cuts::never_valid},
    // Circles and arcs share a budget of points; a light polyline counts its
    // corners ahead of them.
    {"DXF shapes", ".dxf", read_dxf,
     [] {
         return std::string("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1\n20\n2\n30\n0\n"
                            "40\n3\n0\nARC\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n50\n0\n51\n"
                            "90\n0\nLWPOLYLINE\n8\n0\n90\n3\n70\n1\n10\n0\n20\n0\n10\n4\n"
                            "20\n0\n10\n4\n20\n3\n0\nENDSEC\n0\nEOF\n");
     },
     false, Cuts::never_valid},
    {"VRML 1", ".wrl", read_vrml1, [] { return fixture("formats/vrml1/separators.wrl"); }, false,
     Cuts::at_top_level},
    {"RenderWare", ".rwx", read_rwx,
     [] {
         return std::string("ModelBegin\nClumpBegin\n  Vertex 0 0 0\n  Vertex 1 0 0 UV 1 0\n"
                            "  Vertex 1 1 0\n  Vertex 0 1 0\n  Quad 1 2 3 4\nClumpEnd\n"
                            "ModelEnd\n");
     },
     false, Cuts::never_valid},
    {"vector", ".vec", read_vector, [] { return std::string("2\n0 0\n10 0\n3\n0 5\n5 5\n5 10\n"); },
     false, Cuts::may_be_valid},
    {"Alias triangle", ".tri", read_tri,
     [] { return std::string("0 0 0 1 0 0 0 1 0\n1 0 0 1 1 0 0 1 0\n"); }, false,
     Cuts::may_be_valid},
    {"COLLADA", ".dae", read_collada, [] { return fixture("formats/collada/ConcavePolygon.dae"); },
     false, Cuts::never_valid},
    {"3DS through lib3ds", ".3ds", read_lib3ds,
     [] { return fixture("formats/3ds/cube_with_diffuse_texture.3DS"); }, true,
     Cuts::never_valid},
    {"3DS", ".3ds", read_3ds, [] { return fixture("formats/3ds/cube_with_diffuse_texture.3DS"); },
     true, Cuts::never_valid},
    {"LightWave object", ".lwo", read_lightwave,
     [] { return fixture("formats/lightwave/ConcavePolygon.lwo"); }, true, Cuts::never_valid},
};

class ByteMutants : public ImportTest, public testing::WithParamInterface<ReaderCase> {};

TEST_P(ByteMutants, AreRefusedToldOrReadWhole)
{
    const ReaderCase &reader = GetParam();
    const std::string path = dir_.path() + "/mutant" + reader.suffix;
    const std::string valid = reader.bytes();
    ASSERT_FALSE(valid.empty());
    write_file(path, valid);
    VorlObject *whole = import_with(reinterpret_cast<VorlObject *(*)(char *)>(reader.read), path);
    ASSERT_NE(whole, nullptr) << out_;
    ASSERT_EQ(notes_, "");
    const std::string expected = built_digest(whole);
    auto importer = reinterpret_cast<VorlObject *(*)(char *)>(reader.read);
    expect_byte_mutants_judged(
        reader.name, reader.binary ? binary_byte_mutants(valid) : byte_mutants(valid, 300),
        expected, true,
        [&](const std::string &bytes) {
            write_file(path, bytes);
            VorlObject *read = import_with(importer, path);
            MutantRead got{read == nullptr, notes_, read ? built_digest(read) : ""};
            if (read) {
                object_free(read);
                read_.pop_back();
            }
            return got;
        },
        [&](const ByteMutant &mutant) {
            return !mutant.cut || reader.cuts == Cuts::may_be_valid ||
                   (reader.cuts == Cuts::at_top_level && ends_at_top_level(mutant.text));
        });
}

INSTANTIATE_TEST_SUITE_P(EveryReader, ByteMutants, testing::ValuesIn(kReaders),
                         [](const testing::TestParamInfo<ReaderCase> &info) {
                             return test_name(info.param.name);
                         });


struct TextureCase {
    const char *file;
    VorlImage *(*read)(const std::vector<unsigned char> &bytes, const char *path);
};

const TextureCase kTextures[] = {
    {"two_colours.gif", gif_texture_from_bytes},
    {"interlaced_magick.gif", gif_texture_from_bytes},
    {"sgi_3ch_rle.rgb", sgi_texture_from_bytes},
    {"sgi_1ch_verbatim.rgb", sgi_texture_from_bytes},
    {"width5.bmp", bmp_texture_from_bytes},
};

// The pixels of an image and their layout; "" for none.
std::string image_digest(VorlImage *image)
{
    if (!image)
        return "";
    return std::to_string(image->width) + "x" + std::to_string(image->height) + "x" +
           std::to_string(image->depth) + ":" +
           std::string((const char *)image->data,
                       (size_t)image->width * (size_t)image->height * (size_t)image->depth);
}

class TextureMutants : public testing::TestWithParam<TextureCase> {};

// A damaged image is refused, or read as an image whose pixels all lie in
// its buffer; an image cut short is refused or read whole.
TEST_P(TextureMutants, AreRefusedOrReadWhole)
{
    const std::string valid = read_file(kFixtures + "formats/images/" + GetParam().file);
    ASSERT_FALSE(valid.empty());
    auto read = [&](const std::string &bytes) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        VorlImage *image = GetParam().read(std::vector<unsigned char>(bytes.begin(), bytes.end()),
                                           GetParam().file);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
        const std::string digest = image_digest(image);
        if (image)
            free_vorlimage(image);
        return digest;
    };
    const std::string expected = read(valid);
    ASSERT_NE(expected, "");
    // The loaders print their refusals themselves.
    expect_byte_mutants_judged(GetParam().file, binary_byte_mutants(valid), expected, false,
                               [&](const std::string &bytes) {
                                   const std::string digest = read(bytes);
                                   return MutantRead{digest.empty(), "", digest};
                               });
}

INSTANTIATE_TEST_SUITE_P(EveryTextureReader, TextureMutants, testing::ValuesIn(kTextures),
                         [](const testing::TestParamInfo<TextureCase> &info) {
                             return test_name(info.param.file);
                         });

} // namespace

// texture_images.cpp: time of reading a 4096 x 4096 GIF texture.
//
// Run on a Release build: bench_texture_images. The files are written once
// per run by the tests' GIF writer (LZW, 256 colours): "smooth" a texture of
// soft bands and a little grain, which compresses as real pictures do;
// "noise" every pixel random, the decoder's worst case (its table fills
// and starts afresh every few thousand codes). Counters: the file's size and
// megapixels per second.
#include "formats/formats.h"
#include "model/texture.h"
#include "support/core.h"
#include "support/gif_writer.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr int kSide = 4096;

std::string write_gif(const char *kind, bool noise)
{
    gif::Image image;
    image.width = image.height = kSide;
    image.indices.resize(size_t(kSide) * kSide);
    std::mt19937 random(7);
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++)
            image.indices[size_t(y) * kSide + x] =
                noise ? uint8_t(random())
                      : uint8_t((x / 24 + y / 40 + (x * y) / 9000) * 3 + random() % 3);
    std::vector<uint8_t> palette(256 * 3);
    for (size_t i = 0; i < palette.size(); i++)
        palette[i] = uint8_t(i * 37);
    const std::string bytes = gif::file(palette, {image});
    const std::string path = "/tmp/vorl_bench_" + std::string(kind) + "_" +
                             std::to_string(getpid()) + ".gif";
    FILE *file = fopen(path.c_str(), "wb");
    if (!file || fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        if (file)
            fclose(file);
        return "";
    }
    fclose(file);
    return path;
}

void read_gif(benchmark::State &state, const char *kind, bool noise)
{
    start_bench_core();
    const std::string path = write_gif(kind, noise);
    if (path.empty()) {
        state.SkipWithError("cannot write the GIF file");
        return;
    }
    FILE *file = fopen(path.c_str(), "rb");
    fseek(file, 0, SEEK_END);
    const long size = ftell(file);
    fclose(file);
    std::string writable = path;
    for (auto _ : state) {
        VorlImage *image = GIFImageLoad(&writable[0]);
        if (!image || image->width != kSide) {
            state.SkipWithError("the GIF file did not load");
            break;
        }
        free_vorlimage(image);
    }
    unlink(path.c_str());
    state.counters["file_bytes"] = double(size);
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSide) * kSide / 1e6 * state.iterations(),
                                                    benchmark::Counter::kIsRate);
}

void BM_GifRead4096Smooth(benchmark::State &state)
{
    read_gif(state, "smooth", false);
}
BENCHMARK(BM_GifRead4096Smooth)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_GifRead4096Noise(benchmark::State &state)
{
    read_gif(state, "noise", true);
}
BENCHMARK(BM_GifRead4096Noise)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();

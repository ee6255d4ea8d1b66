// ttfont.cpp: time of setting 1,000 characters of text as extruded and as
// bevelled solids in DejaVu Sans, with the glyph cache's hit rate.
//
// Run on a Release build: bench_ttfont [--benchmark_filter=...].
// - Font/<kind>: a fresh font (empty glyph cache) sized at 12 points lays out
//   the text (every distinct character is built once, the rest are copies);
//   hit_rate is the share of characters whose glyph was already built.
// - Command/<kind>: ttfont_create_text with the same text, as the menu runs
//   it: the font opened and sized, the text laid out, the group added to the
//   world with its undo record.
#include "modelling/ft_font.h"
#include "modelling/text3d.h"
#include "support/core.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{

const char *const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string thousand_characters()
{
    const std::string line = "The quick brown fox jumps over the lazy dog, 0123456789 times! ";
    std::string text;
    while (text.size() < 1000)
        text += line;
    text.resize(1000);
    return text;
}

template <typename Font> void font_layout(benchmark::State &state)
{
    start_bench_core();
    const std::string text = thousand_characters();
    double lookups = 0, hits = 0;
    for (auto _ : state) {
        Font font(kFont);
        font.FaceSize(12, 72);
        font.CharMap(FT_ENCODING_UNICODE);
        font.Depth(4);
        font.Render(text.c_str());
        lookups = double(font.GlyphLookups());
        hits = double(font.GlyphHits());
    }
    state.counters["hit_rate"] = lookups ? hits / lookups : 0;
}

void extruded_font(benchmark::State &state) { font_layout<FTGLExtrdFont>(state); }
void bevelled_font(benchmark::State &state) { font_layout<FTGLBevelFont>(state); }

void command(benchmark::State &state, const char *kind)
{
    start_bench_core();
    std::string text = thousand_characters();
    const char *argv[] = {"ttfont_create_text", kFont, text.c_str(), kind, "12", "4", "1", "45", "4"};
    for (auto _ : state) {
        if (!ttfont_create_text(9, const_cast<char **>(argv))) {
            state.SkipWithError("the command was refused");
            break;
        }
        state.PauseTiming();
        empty_world();
        state.ResumeTiming();
    }
}

void extruded_command(benchmark::State &state) { command(state, "extrude"); }
void bevelled_command(benchmark::State &state) { command(state, "bevel"); }

BENCHMARK(extruded_font)->Name("Font/extruded")->Unit(benchmark::kMillisecond);
BENCHMARK(bevelled_font)->Name("Font/bevelled")->Unit(benchmark::kMillisecond);
BENCHMARK(extruded_command)->Name("Command/extruded")->Unit(benchmark::kMillisecond);
BENCHMARK(bevelled_command)->Name("Command/bevelled")->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

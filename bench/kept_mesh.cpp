// kept_mesh.cpp: what a views' mesh kept over a move costs, beside its floor.
//
// Run on a Release build: bench_kept_mesh. The model is the grid of quads
// of bench/support, a million triangles, its mesh built once as the views
// build it. BM_WritePositions is the new positions of every entry written
// out (what each move costs the kept mesh, the floor); BM_ResplitQuads the
// quads' diagonals decided again at those positions, none of them
// changing (what a move of a mesh of quads costs on top of it).
#include "model/object_class.h"
#include "support/core.h"
#include "support/models.h"
#include "view/object_mesh.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

constexpr int kSide = 708; // quads a side: 1,002,528 triangles

struct KeptMesh {
    VorlObject *grid = nullptr;
    ObjectMesh mesh;
};

KeptMesh &kept_mesh()
{
    static KeptMesh kept;
    if (!kept.grid) {
        start_bench_core();
        kept.grid = quad_grid(kSide, kSide);
        object_calc_normals_force(kept.grid);
        kept.mesh.build(kept.grid, MeshKey::of(kept.grid, false), false);
    }
    return kept;
}

void BM_WritePositions(benchmark::State &state)
{
    KeptMesh &kept = kept_mesh();
    std::vector<MeshVertex> out(kept.mesh.vertices.size());
    for (auto _ : state) {
        kept.mesh.write_positions(kept.grid, out[0].position, sizeof(MeshVertex));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WritePositions)->Unit(benchmark::kMillisecond);

void BM_ResplitQuads(benchmark::State &state)
{
    KeptMesh &kept = kept_mesh();
    for (auto _ : state)
        benchmark::DoNotOptimize(kept.mesh.resplit_quads(kept.grid, kept.mesh.indices.data()));
}
BENCHMARK(BM_ResplitQuads)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// Work done on geometry while a scene loads, before any of it reaches the GPU.
#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/batch_builder.h"
#include "platform/render/faceted_geometry.h"
#include "platform/render/mesh.h"

namespace cr::render::bench {
namespace {

// Sharing the corners of faceted geometry as much as the batches of the largest course hold
// (about 270,000 vertices): 11,250 boxes in rows of touching boxes, in six colours.
void BM_ShareFacetedCorners(benchmark::State& state) {
    const MeshData box = makeBox({1, 1, 1});
    MergedGeometry merged;
    for (int i = 0; i < 11250; ++i) {
        const glm::vec3 at(float(i % 50), 0.5f, float(i / 50) * 3.0f);
        const glm::vec4 colour(float(i % 6) / 5.0f, 0.5f, 1.0f, 1.0f);
        appendPlaced(merged, box, glm::translate(glm::mat4(1), at), colour);
    }
    std::size_t kept = 0;
    for (auto _ : state) {
        const IndexedVertices shared = shareFacetedCorners(merged.vertices, merged.indices);
        kept = shared.vertices.size();
        benchmark::DoNotOptimize(shared.indices.data());
    }
    state.counters["vertices_in"] = double(merged.vertices.size());
    state.counters["vertices_out"] = double(kept);
}
BENCHMARK(BM_ShareFacetedCorners)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace cr::render::bench

#pragma once
// Faceted geometry: meshes whose every triangle is one flat face (one normal and one colour at
// its three corners), as boxes, posts, rails, crowds and the ground are. Such a triangle is lit
// to one colour, so the scene programs read its colour from a single corner: the last one, the
// provoking vertex of OpenGL ES's flat varyings. Its other two corners feed only the varyings that
// do change across a face, which come from position and texture coordinates.
//
// That lets neighbouring faces share corners, which cuts the vertices the GPU shades: a box of
// 24 vertices (four per face) needs 8. Vertex shading runs on the CPU's main thread on a software
// rasteriser, and costs memory traffic on a phone's GPU.
#include <cstdint>
#include <vector>

#include "platform/render/batch_builder.h"

namespace cr::render {

// True when the three corners of every triangle share their normal and their colour.
bool facetedTriangles(const std::vector<GpuVertex>& vertices,
                      const std::vector<std::uint32_t>& indices);

struct IndexedVertices {
    std::vector<GpuVertex> vertices{};
    std::vector<std::uint32_t> indices{};
};

// The same faceted triangles over as few vertices as this greedy pass finds. Each triangle keeps
// its winding, is turned (never mirrored) so that its last corner is one of its own input
// vertices, carrying its face's normal and colour, and takes its other two corners from any
// vertex with the same position and texture coordinates. Drawn with flat normal and colour
// varyings, the result looks exactly like the input. Only meaningful when facetedTriangles
// holds; indices must be in range. Linear in the vertices and indices.
IndexedVertices shareFacetedCorners(const std::vector<GpuVertex>& vertices,
                                    const std::vector<std::uint32_t>& indices);

}  // namespace cr::render

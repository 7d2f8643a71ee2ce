#pragma once
// Loader for meshes listed in content files, in the Wavefront OBJ text format.
//
// Read: `v x y z` positions, `vt u v` texture coordinates, `vn x y z` normals and `f` faces of
// three or more corners written as `p`, `p/t`, `p//n` or `p/t/n` (1-based; negative indices count
// back from the latest entry). Faces with more than three corners are fanned into triangles.
// Comments (#) and the lines o, g, s, usemtl and mtllib are skipped; any other line is an error.
//
// Coordinates are taken as-is in our axes (x right, y up, z forward). Faces are counter-clockwise
// around their outward normal, the usual OBJ order, which is the same rule as mesh.h. A corner with
// no normal gets its face's normal. The OBJ v axis points up, so v is flipped to make v = 0 the
// top row of the image.
#include <optional>
#include <string>
#include <string_view>

#include "platform/render/mesh.h"

namespace cr::render {

// Parses OBJ text. On failure returns nothing and sets `error` to "line N: what is wrong".
std::optional<MeshData> parseObjMesh(std::string_view text, std::string* error);
// Reads and parses an OBJ file; the error names the file.
std::optional<MeshData> loadObjMesh(const std::string& path, std::string* error);

}  // namespace cr::render

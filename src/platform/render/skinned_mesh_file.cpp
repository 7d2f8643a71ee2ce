/*
 * Reads, checks and writes the binary skinned mesh format, and keeps loaded meshes for the run.
 * skinnedMesh turns a name into a path, loads it through loadSkinnedMeshFile and parseSkinnedMesh,
 * and stores the outcome by path, failures included. parseInto does the checking and stops at the
 * first problem, which it returns as text. writeSkinnedMesh emits the same layout without checking
 * the mesh, so its field order must change together with the parser's.
 */
#include "platform/render/skinned_mesh_file.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/core/asset_ref.h"
#include "platform/render/file_bytes.h"

namespace cr::render {

namespace {

constexpr char kMagic[8] = {'C', 'R', 'S', 'K', 'I', 'N', '1', '\0'};
constexpr std::size_t kMaxBoneName = 63;
// The largest mesh allowed takes 65536 * 36 bytes of vertices and 196608 * 4 bytes of indices,
// exactly 3 MiB, plus its header and bones.
constexpr std::size_t kMaxFileBytes = 8u << 20;

// Reads little-endian values off the front of the bytes; once a read runs past the end every
// later read fails too, so a parse checks `ok` where it matters.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size() - at_; }

    bool take(void* out, std::size_t n) {
        // The assignment is deliberate: it latches the failure and returns false. Neither `out`
        // nor the position changes, so at_ never passes the end and left() cannot wrap.
        if (!ok_ || left() < n) return ok_ = false;
        std::memcpy(out, bytes_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::uint32_t u32() {
        // Zeroed so that a failed read yields 0. Assembling by shifts makes the result independent
        // of the host's byte order: 01 02 00 00 gives 1 + 2 * 256 = 513.
        std::uint8_t b[4] = {};
        take(b, 4);
        return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
               std::uint32_t(b[3]) << 24;
    }
    std::uint8_t u8() {
        std::uint8_t b = 0;
        take(&b, 1);
        return b;
    }
    float f32() {
        const std::uint32_t bits = u32();
        float f = 0.0f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    glm::vec3 vec3() {
        // Separate initialisers run left to right, which the reads depend on; as arguments of a
        // function call their order would be unspecified.
        const float x = f32(), y = f32(), z = f32();
        return {x, y, z};
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    // Lowest byte first, the inverse of Reader::u32, so 513 is written as 01 02 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

void putF32(std::vector<std::uint8_t>& out, float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

// Returns an empty string on success. After an error `mesh` may be partly filled, and
// parseSkinnedMesh discards it.
std::string parseInto(Reader& in, SkinnedMeshData& mesh) {
    char magic[8] = {};
    if (!in.take(magic, 8) || std::memcmp(magic, kMagic, 8) != 0)
        return "not a skinned mesh file (it does not start with CRSKIN1)";
    const std::uint32_t boneCount = in.u32(), vertexCount = in.u32(), indexCount = in.u32();
    if (!in.ok()) return "the file ends inside its header";
    // The three counts are bounded before any of them sizes a loop or a vector, so a damaged
    // header cannot cause a huge allocation.
    if (boneCount < 1 || boneCount > std::uint32_t(kMaxBones))
        return std::to_string(boneCount) + " bones (1 to " + std::to_string(kMaxBones) +
               " are allowed)";
    if (vertexCount < 1 || vertexCount > kMaxSkinnedVertices)
        return std::to_string(vertexCount) + " vertices (1 to " +
               std::to_string(kMaxSkinnedVertices) + " are allowed)";
    // Zero indices pass this test, so a mesh may have vertices and no triangles.
    if (indexCount % 3 != 0 || indexCount > 3 * kMaxSkinnedVertices)
        return std::to_string(indexCount) + " indices (a multiple of 3, at most " +
               std::to_string(3 * kMaxSkinnedVertices) + ")";

    std::set<std::string, std::less<>> names;
    for (std::uint32_t b = 0; b < boneCount; ++b) {
        const std::string at = "bone " + std::to_string(b);
        Skeleton::Bone bone;
        const std::size_t length = in.u8();
        // A failed read also gives length 0; testing ok() first lets it be reported below as a
        // truncated file and not as a bad name.
        if (in.ok() && (length < 1 || length > kMaxBoneName))
            return at + ": a name of " + std::to_string(length) + " bytes (1 to 63)";
        bone.name.resize(length);
        in.take(bone.name.data(), length);
        // The bytes FF FF FF FF become -1, the mark of a bone without a parent.
        bone.parent = static_cast<std::int32_t>(in.u32());
        bone.rest.position = in.vec3();
        const float x = in.f32(), y = in.f32(), z = in.f32(), w = in.f32();
        if (!in.ok()) return "the file ends inside " + at;
        if (!names.insert(bone.name).second)
            return at + ": a second bone named \"" + bone.name + "\"";
        // Requiring a lower index puts parents before their children and rules out cycles. Bone 0
        // can therefore only have parent -1.
        if (bone.parent < -1 || bone.parent >= std::int32_t(b))
            return at + " (\"" + bone.name + "\"): parent " + std::to_string(bone.parent) +
                   " is not an earlier bone";
        // The file stores x, y, z, w, but this constructor takes w first.
        const glm::quat q(w, x, y, z);
        const float len = glm::length(q);
        // Rejects a zero or non-finite quaternion before the division by its length below.
        if (!finite(bone.rest.position) || !std::isfinite(len) || len < 1e-6f)
            return at + " (\"" + bone.name +
                   "\"): its rest pose is not a finite position and rotation";
        bone.rest.rotation = q / len;
        mesh.skeleton.bones.push_back(std::move(bone));
    }
    mesh.vertices.resize(vertexCount);
    for (std::uint32_t v = 0; v < vertexCount; ++v) {
        SkinnedVertex& out = mesh.vertices[v];
        out.position = in.vec3();
        out.normal = in.vec3();
        out.colour = in.u32();
        in.take(out.bones.data(), 4);
        in.take(out.weights.data(), 4);
        // Tested before the values are judged, so zeros left by a short read are not reported as
        // bad weights.
        if (!in.ok()) return "the file ends inside vertex " + std::to_string(v);
        const std::string at = "vertex " + std::to_string(v);
        if (!finite(out.position) || !finite(out.normal))
            return at + ": a position or normal that is not a finite number";
        int sum = 0;
        for (int k = 0; k < 4; ++k) {
            sum += out.weights[std::size_t(k)];
            // Only slots with weight are checked; an unused slot may hold any bone number. Weights
            // 200, 55, 0, 0 pass the sum test below, while four zeros fail it.
            if (out.weights[std::size_t(k)] > 0 && out.bones[std::size_t(k)] >= boneCount)
                return at + ": bone " + std::to_string(out.bones[std::size_t(k)]) +
                       " of a skeleton of " + std::to_string(boneCount);
        }
        if (sum != 255) return at + ": weights summing to " + std::to_string(sum) + " (not 255)";
    }
    mesh.indices.resize(indexCount);
    for (std::uint32_t i = 0; i < indexCount; ++i) {
        mesh.indices[i] = in.u32();
        if (!in.ok()) return "the file ends inside the indices";
        if (mesh.indices[i] >= vertexCount)
            return "index " + std::to_string(i) + " is " + std::to_string(mesh.indices[i]) +
                   ", past the " + std::to_string(vertexCount) + " vertices";
    }
    // Leftover bytes mean that the counts and the contents disagree, so they are an error too.
    if (in.left() != 0) return std::to_string(in.left()) + " bytes after the indices";
    // Reached only when every check has passed, with all bones in place.
    mesh.skeleton.finish();
    return {};
}

std::string skinFile(std::string_view name) {
    std::string file(name);
    // "horse" and "horse.skin" both give "horse.skin", so the two spellings share one cache entry.
    if (file.size() < 5 || file.compare(file.size() - 5, 5, ".skin") != 0) file += ".skin";
    return file;
}

}  // namespace

SkinnedMeshResult parseSkinnedMesh(std::span<const std::uint8_t> bytes, std::string_view source) {
    SkinnedMeshResult result;
    Reader in(bytes);
    std::string error = parseInto(in, result.mesh);
    if (!error.empty()) {
        // Drops whatever was read before the fault, so a failed result carries no usable half of a
        // mesh.
        result.mesh = {};
        result.error = std::string(source) + ": " + error;
    }
    return result;
}

SkinnedMeshResult loadSkinnedMeshFile(const std::string& path) {
    std::string error;
    auto bytes = readFileBytes(path, &error);
    if (!bytes) return {{}, error};
    if (bytes->size() > kMaxFileBytes) return {{}, path + ": larger than 8 MiB"};
    return parseSkinnedMesh(*bytes, path);
}

std::vector<std::uint8_t> writeSkinnedMesh(const SkinnedMeshData& mesh) {
    std::vector<std::uint8_t> out(kMagic, kMagic + 8);
    putU32(out, std::uint32_t(mesh.skeleton.bones.size()));
    putU32(out, std::uint32_t(mesh.vertices.size()));
    putU32(out, std::uint32_t(mesh.indices.size()));
    for (const Skeleton::Bone& b : mesh.skeleton.bones) {
        // The length is stored in one byte, and the parser accepts only 1 to 63, so callers must
        // keep names within that.
        out.push_back(std::uint8_t(b.name.size()));
        out.insert(out.end(), b.name.begin(), b.name.end());
        putU32(out, std::uint32_t(b.parent));
        // Rotation goes out as x, y, z, w, the order parseInto reads.
        for (float f : {b.rest.position.x, b.rest.position.y, b.rest.position.z, b.rest.rotation.x,
                        b.rest.rotation.y, b.rest.rotation.z, b.rest.rotation.w})
            putF32(out, f);
    }
    for (const SkinnedVertex& v : mesh.vertices) {
        for (float f :
             {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z})
            putF32(out, f);
        putU32(out, v.colour);
        out.insert(out.end(), v.bones.begin(), v.bones.end());
        out.insert(out.end(), v.weights.begin(), v.weights.end());
    }
    for (std::uint32_t i : mesh.indices)
        putU32(out, i);
    return out;
}

const SkinnedMeshResult& skinnedMesh(const std::filesystem::path& contentDir,
                                     std::string_view name) {
    static std::map<std::string, std::unique_ptr<SkinnedMeshResult>, std::less<>> cache;
    const std::string path = (contentDir / "meshes" / skinFile(name)).string();
    // Failures are found here as well, so a file mended on disk is not read again during the run.
    // Entries are never erased, which keeps returned references valid.
    if (auto it = cache.find(path); it != cache.end()) return *it->second;
    auto result = std::make_unique<SkinnedMeshResult>();
    // A refused name gets its error without the loader being called.
    if (!isSafeAssetName(name)) {
        result->error = "\"" + std::string(name) + "\" is not a plain relative asset name";
    } else {
        *result = loadSkinnedMeshFile(path);
    }
    return *cache.emplace(path, std::move(result)).first->second;
}

bool skinnedMeshFileExists(const std::filesystem::path& contentDir, std::string_view name) {
    // With an error code the query does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code ec;
    return isSafeAssetName(name) &&
           std::filesystem::is_regular_file(contentDir / "meshes" / skinFile(name), ec);
}

Bounds skinnedMeshBounds(const SkinnedMeshData& mesh) {
    if (mesh.vertices.empty()) return {};
    // Starting from the first vertex instead of zero keeps the origin out of the box of a mesh
    // that lies away from it.
    Bounds b{mesh.vertices[0].position, mesh.vertices[0].position};
    for (const SkinnedVertex& v : mesh.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

}  // namespace cr::render

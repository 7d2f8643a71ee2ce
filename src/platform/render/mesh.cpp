#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

namespace cr::render {
namespace {

constexpr float kPi = 3.14159265358979f;

// One ring of a surface of revolution around the y axis.
struct Ring {
    float radius;
    float y;
    glm::vec2 normal;  // (outward, up) in the profile plane
    float v;           // texture v of this ring
};

// Sweeps a profile, listed from the top of the shape to the bottom, around the y axis. Bands
// between two rings at the same place (hard edges) and triangles that collapse onto the axis are
// left out, so the result has no degenerate triangles.
void lathe(MeshData& mesh, const std::vector<Ring>& profile, int segments) {
    const auto columns = static_cast<std::uint32_t>(segments + 1);  // seam column doubled for UVs
    for (std::size_t r = 0; r + 1 < profile.size(); ++r) {
        const Ring& top = profile[r];
        const Ring& bottom = profile[r + 1];
        if (top.radius == bottom.radius && top.y == bottom.y) continue;

        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Ring* ring : {&top, &bottom}) {
            for (std::uint32_t i = 0; i < columns; ++i) {
                // Triangles touching the axis take the normal and u of their own column's middle.
                float t = float(i) / float(segments);
                if (ring->radius == 0.0f) t = (float(i) + 0.5f) / float(segments);
                const float angle = t * 2.0f * kPi;
                const float c = std::cos(angle), s = std::sin(angle);
                MeshVertex v;
                v.position = {ring->radius * c, ring->y, ring->radius * s};
                v.normal = glm::normalize(
                    glm::vec3(ring->normal.x * c, ring->normal.y, ring->normal.x * s));
                v.uv = {t, ring->v};
                mesh.vertices.push_back(v);
            }
        }
        for (std::uint32_t i = 0; i < std::uint32_t(segments); ++i) {
            const std::uint32_t t0 = base + i, t1 = base + i + 1;
            const std::uint32_t b0 = base + columns + i, b1 = base + columns + i + 1;
            if (bottom.radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {b0, t0, b1});
            if (top.radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {b1, t0, t1});
        }
    }
}

// Rings for a quarter circle from the pole (angle 0) to the equator (angle pi/2) or back.
void addArc(std::vector<Ring>& profile, float radius, float centreY, float fromAngle, float toAngle,
            int steps, float v0, float v1) {
    for (int j = 0; j <= steps; ++j) {
        const float t = float(j) / float(steps);
        const float phi = fromAngle + (toAngle - fromAngle) * t;
        const float s = std::sin(phi), c = std::cos(phi);
        // A pole sits exactly on the axis so lathe() builds a fan there.
        const float ringRadius = std::abs(s) < 1e-5f ? 0.0f : radius * s;
        profile.push_back({ringRadius, centreY + radius * c, {s, c}, v0 + (v1 - v0) * t});
    }
}

}  // namespace

Bounds meshBounds(const MeshData& mesh) {
    if (mesh.vertices.empty()) return {};
    Bounds b{mesh.vertices[0].position, mesh.vertices[0].position};
    for (const MeshVertex& v : mesh.vertices) {
        b.min = glm::min(b.min, v.position);
        b.max = glm::max(b.max, v.position);
    }
    return b;
}

MeshData makeBox(glm::vec3 size) {
    MeshData mesh;
    const glm::vec3 half = size * 0.5f;
    const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                  {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        const glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, n.y) : glm::vec3(0, 1, 0);
        // cross(across, up) == n gives outward winding for the corner order below.
        const glm::vec3 across = glm::cross(up, n);
        const glm::vec3 centre = n * half;
        const glm::vec3 a = across * half, u = up * half;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        // Seen from outside, `across` runs right to left, so u counts from the other side.
        mesh.vertices.push_back({centre - a - u, n, {1, 1}});
        mesh.vertices.push_back({centre + a - u, n, {0, 1}});
        mesh.vertices.push_back({centre + a + u, n, {0, 0}});
        mesh.vertices.push_back({centre - a + u, n, {1, 0}});
        mesh.indices.insert(mesh.indices.end(),
                            {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

MeshData makeCylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    MeshData mesh;
    lathe(mesh,
          {{0, h, {0, 1}, 0},
           {radius, h, {0, 1}, 0.25f},
           {radius, h, {1, 0}, 0.25f},
           {radius, -h, {1, 0}, 0.75f},
           {radius, -h, {0, -1}, 0.75f},
           {0, -h, {0, -1}, 1}},
          segments);
    return mesh;
}

MeshData makeCone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    const glm::vec2 side = glm::normalize(glm::vec2(height, radius));
    MeshData mesh;
    lathe(mesh,
          {{0, h, side, 0},
           {radius, -h, side, 0.75f},
           {radius, -h, {0, -1}, 0.75f},
           {0, -h, {0, -1}, 1}},
          segments);
    return mesh;
}

MeshData makeSphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<Ring> profile;
    addArc(profile, radius, 0.0f, 0.0f, kPi, rings, 0.0f, 1.0f);
    MeshData mesh;
    lathe(mesh, profile, segments);
    return mesh;
}

MeshData makeCapsule(float radius, float height, int segments, int capRings) {
    segments = std::max(segments, 3);
    capRings = std::max(capRings, 1);
    const float middle = std::max(height * 0.5f - radius, 0.0f);
    std::vector<Ring> profile;
    addArc(profile, radius, middle, 0.0f, kPi * 0.5f, capRings, 0.0f, 0.4f);
    // With no straight middle the two equator rings coincide and lathe() skips the band.
    addArc(profile, radius, -middle, kPi * 0.5f, kPi, capRings, 0.6f, 1.0f);
    MeshData mesh;
    lathe(mesh, profile, segments);
    return mesh;
}

MeshData makePlane(glm::vec2 size, int subdivisions, float uvRepeat) {
    subdivisions = std::max(subdivisions, 1);
    MeshData mesh;
    const auto n = static_cast<std::uint32_t>(subdivisions);
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            const float u = float(i) / float(n), v = float(j) / float(n);
            mesh.vertices.push_back({{(u - 0.5f) * size.x, 0.0f, (0.5f - v) * size.y},
                                     {0, 1, 0},
                                     {u * uvRepeat, v * uvRepeat}});
        }
    }
    // Row j runs along +x at z decreasing with j; this order keeps cross() pointing up.
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i, b = a + 1;
            const std::uint32_t c = a + (n + 1), d = c + 1;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, b, d, c});
        }
    }
    return mesh;
}

}  // namespace cr::render

#include "platform/render/faceted_geometry.h"

#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace cr::render {
namespace {

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// A corner's place: its position and texture coordinates, compared by their bits (-0 and 0 are
// two places here, which only costs a share, never a wrong corner).
using Place = std::array<std::uint32_t, 5>;

Place placeOf(const GpuVertex& v) {
    Place p;
    std::memcpy(p.data(), &v.position, sizeof v.position);
    std::memcpy(p.data() + 3, &v.uv, sizeof v.uv);
    return p;
}

std::uint64_t hashOf(const Place& p) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t word : p)
        h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 29);
}

// Numbers the distinct places of `vertices` 0, 1, 2...: one open-addressing table, since a
// course's batches hold a few hundred thousand corners and this runs while a scene loads.
std::vector<std::uint32_t> placeNumbers(const std::vector<GpuVertex>& vertices,
                                        std::uint32_t& count) {
    const std::size_t slots = std::bit_ceil(std::max<std::size_t>(vertices.size() * 2, 16));
    std::vector<std::uint32_t> slotVertex(slots, kNone);  // the first vertex seen at a place
    std::vector<std::uint32_t> number(vertices.size());
    count = 0;
    for (std::uint32_t i = 0; i < vertices.size(); ++i) {
        const Place place = placeOf(vertices[i]);
        std::size_t s = std::size_t(hashOf(place)) & (slots - 1);
        while (slotVertex[s] != kNone && placeOf(vertices[slotVertex[s]]) != place)
            s = (s + 1) & (slots - 1);
        if (slotVertex[s] == kNone) {
            slotVertex[s] = i;
            number[i] = count++;
        } else {
            number[i] = number[slotVertex[s]];
        }
    }
    return number;
}

}  // namespace

bool facetedTriangles(const std::vector<GpuVertex>& vertices,
                      const std::vector<std::uint32_t>& indices) {
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const GpuVertex &a = vertices[indices[i]], &b = vertices[indices[i + 1]],
                        &c = vertices[indices[i + 2]];
        if (a.normal != b.normal || a.normal != c.normal || a.colour != b.colour ||
            a.colour != c.colour)
            return false;
    }
    return true;
}

IndexedVertices shareFacetedCorners(const std::vector<GpuVertex>& vertices,
                                    const std::vector<std::uint32_t>& indices) {
    IndexedVertices out;
    out.indices.reserve(indices.size());
    std::uint32_t places = 0;
    const std::vector<std::uint32_t> placeOfVertex = placeNumbers(vertices, places);
    std::vector<std::uint32_t> written(vertices.size(), kNone);  // input vertex -> output one
    std::vector<std::uint32_t> atPlace(places, kNone);  // place -> first output vertex there

    // The output vertex that already is `v` in every attribute, if any: `v` itself written, or
    // the first vertex written at its place when that one has the same normal and colour.
    const auto writtenAs = [&](std::uint32_t v) {
        if (written[v] != kNone) return written[v];
        const std::uint32_t there = atPlace[placeOfVertex[v]];
        if (there != kNone && out.vertices[there].normal == vertices[v].normal &&
            out.vertices[there].colour == vertices[v].colour)
            written[v] = there;
        return written[v];
    };
    const auto keep = [&](std::uint32_t v) {
        if (writtenAs(v) == kNone) {
            written[v] = std::uint32_t(out.vertices.size());
            out.vertices.push_back(vertices[v]);
            if (atPlace[placeOfVertex[v]] == kNone) atPlace[placeOfVertex[v]] = written[v];
        }
        return written[v];
    };
    // A corner that does not carry the face: any vertex at its place will do.
    const auto cornerAt = [&](std::uint32_t v) {
        const std::uint32_t there = atPlace[placeOfVertex[v]];
        return there != kNone ? there : keep(v);
    };

    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::array<std::uint32_t, 3> corner = {indices[i], indices[i + 1], indices[i + 2]};
        // The corner to carry the face is the one that writes the fewest new vertices; on a tie
        // the triangle stays as it came (its last corner already carries the face).
        int best = 2, bestCost = 4;
        for (int k : {2, 0, 1}) {
            int cost = writtenAs(corner[k]) == kNone ? 1 : 0;
            for (int j = 0; j < 3; ++j)
                if (j != k && atPlace[placeOfVertex[corner[j]]] == kNone) ++cost;
            if (cost < bestCost) best = k, bestCost = cost;
        }
        const std::uint32_t face = keep(corner[best]);
        // Turned so that `best` comes last: (best+1, best+2, best) keeps the winding.
        out.indices.push_back(cornerAt(corner[(best + 1) % 3]));
        out.indices.push_back(cornerAt(corner[(best + 2) % 3]));
        out.indices.push_back(face);
    }
    return out;
}

}  // namespace cr::render

/*
 * Turns OBJ text into an indexed triangle mesh in one pass over its lines. Positions, uvs and
 * normals collect in lists of their own, and a face line looks its corners up in them, is cut into
 * triangles and adds a vertex only for a corner not met before. Because faces are resolved as they
 * are read, the entries a face uses must stand above it in the text. The first bad line ends the
 * parse with its number, and no partial mesh is returned.
 */
#include "platform/render/mesh_obj.h"

#include <charconv>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <glm/geometric.hpp>

#include "platform/render/file_bytes.h"

namespace cr::render {
namespace {

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits on spaces and tabs.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be a number, so "1.5x" fails because from_chars stops at the x. from_chars
// also accepts "inf" and "nan", which the isfinite test turns away before they can reach a
// position or normal.
bool parseFloat(std::string_view s, float& out) {
    const char* end = s.data() + s.size();
    auto result = std::from_chars(s.data(), end, out);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(out);
}

// Resolves a 1-based or negative OBJ index against `count` entries; -1 means absent or invalid.
bool resolveIndex(std::string_view s, std::size_t count, long& out) {
    long value = 0;
    const char* end = s.data() + s.size();
    auto result = std::from_chars(s.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || value == 0) return false;
    // With 4 entries, "1" gives 0, "4" gives 3, "-1" gives 4 - 1 = 3 and "-4" gives 0; "5" and
    // "-5" fall outside and are refused. `out` is written only on success.
    const long resolved = value > 0 ? value - 1 : long(count) + value;
    if (resolved < 0 || resolved >= long(count)) return false;
    out = resolved;
    return true;
}

}  // namespace

std::optional<MeshData> parseObjMesh(std::string_view text, std::string* error) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    MeshData mesh;
    // One output vertex per distinct corner: its position, uv and normal indices (-1 marks a
    // missing part) and, for a corner without a normal, the face's own normal, so the triangles
    // of one flat face share their corners and a hard edge keeps one vertex per side.
    using Corner = std::tuple<long, long, long, float, float, float>;
    std::map<Corner, std::uint32_t> corners;
    int lineNumber = 0;

    // Holds lineNumber by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const std::string& what) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };

    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = trim(text.substr(0, newline));
        // A last line without a newline is taken whole, and the emptied text then ends the loop.
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
        // Trimmed a second time so that a line holding only a comment comes out empty and is
        // skipped below; w[0] relies on at least one word being left.
        if (const auto hash = line.find('#'); hash != std::string_view::npos)
            line = trim(line.substr(0, hash));
        if (line.empty()) continue;

        const std::vector<std::string_view> w = words(line);
        const std::string_view kind = w[0];
        if (kind == "v" || kind == "vn" || kind == "vt") {
            const std::size_t needed = kind == "vt" ? 2 : 3;
            // Only a lack of numbers is an error. Extra ones, such as a fourth value after a
            // position, are ignored.
            if (w.size() < needed + 1)
                return fail("too few numbers after '" + std::string(kind) + "'");
            float f[3] = {0, 0, 0};
            for (std::size_t i = 0; i < needed; ++i)
                if (!parseFloat(w[i + 1], f[i]))
                    return fail("not a number: '" + std::string(w[i + 1]) + "'");
            if (kind == "v") positions.emplace_back(f[0], f[1], f[2]);
            if (kind == "vt") uvs.emplace_back(f[0], 1.0f - f[1]);
            if (kind == "vn") {
                const glm::vec3 n(f[0], f[1], f[2]);
                // Normalising a vector of no length would divide by zero and put NaN into the
                // mesh.
                if (glm::length(n) < 1e-8f) return fail("zero-length normal");
                normals.push_back(glm::normalize(n));
            }
        } else if (kind == "f") {
            if (w.size() < 4) return fail("a face needs at least three corners");
            std::vector<std::tuple<long, long, long>> face;
            for (std::size_t i = 1; i < w.size(); ++i) {
                std::string_view parts[3];
                std::string_view rest = w[i];
                // Cuts a corner at its slashes: "3//7" gives "3", "" and "7", and a plain "3"
                // leaves the last two parts empty. A slash after the third part is refused.
                for (int p = 0; p < 3; ++p) {
                    const auto slash = rest.find('/');
                    parts[p] = rest.substr(0, slash);
                    if (slash == std::string_view::npos) {
                        rest = {};
                        break;
                    }
                    rest = rest.substr(slash + 1);
                    if (p == 2) return fail("too many '/' in '" + std::string(w[i]) + "'");
                }
                long pi = -1, ti = -1, ni = -1;
                if (!resolveIndex(parts[0], positions.size(), pi))
                    return fail("bad position index in '" + std::string(w[i]) + "'");
                // An empty part means the corner has no uv, and ti stays -1; a part that is
                // present must resolve.
                if (!parts[1].empty() && !resolveIndex(parts[1], uvs.size(), ti))
                    return fail("bad texture index in '" + std::string(w[i]) + "'");
                if (!parts[2].empty() && !resolveIndex(parts[2], normals.size(), ni))
                    return fail("bad normal index in '" + std::string(w[i]) + "'");
                face.emplace_back(pi, ti, ni);
            }
            const glm::vec3 a = positions[std::size_t(std::get<0>(face[0]))];
            // Each triangle starts at the first corner: five corners give (0, 1, 2), (0, 2, 3) and
            // (0, 3, 4).
            for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                const auto tri = {face[0], face[i], face[i + 1]};
                const glm::vec3 b = positions[std::size_t(std::get<0>(face[i]))];
                const glm::vec3 c = positions[std::size_t(std::get<0>(face[i + 1]))];
                glm::vec3 flat = glm::cross(b - a, c - a);
                const float length = glm::length(flat);
                // A triangle with no area has a zero cross product and so no direction; it gets
                // straight up, which avoids a division by zero.
                flat = length > 0.0f ? flat / length : glm::vec3(0, 1, 0);
                for (const auto& corner : tri) {
                    auto [pi, ti, ni] = corner;
                    // Zero for a corner with a normal from the file, so that such corners are
                    // shared between faces whatever way the faces point. Without one, the
                    // triangle's normal is part of the key, and corners merge only where those
                    // floats are equal.
                    const glm::vec3 own = ni >= 0 ? glm::vec3(0.0f) : flat;
                    const Corner key{pi, ti, ni, own.x, own.y, own.z};
                    auto found = corners.find(key);
                    if (found == corners.end()) {
                        MeshVertex v;
                        v.position = positions[std::size_t(pi)];
                        v.uv = ti >= 0 ? uvs[std::size_t(ti)] : glm::vec2(0.0f);
                        v.normal = ni >= 0 ? normals[std::size_t(ni)] : flat;
                        // The index is the vertex count before the push_back that follows, which
                        // is the place the new vertex will take.
                        found = corners.emplace(key, std::uint32_t(mesh.vertices.size())).first;
                        mesh.vertices.push_back(v);
                    }
                    mesh.indices.push_back(found->second);
                }
            }
        } else if (kind == "o" || kind == "g" || kind == "s" || kind == "usemtl" ||
                   kind == "mtllib") {
            continue;
        } else {
            return fail("unknown line type '" + std::string(kind) + "'");
        }
    }
    if (mesh.indices.empty()) {
        lineNumber = std::max(lineNumber, 1);
        return fail("no faces in the mesh");
    }
    return mesh;
}

std::optional<MeshData> loadObjMesh(const std::string& path, std::string* error) {
    std::string readError;
    auto bytes = readFileBytes(path, &readError);
    if (!bytes) {
        if (error) *error = readError;
        return std::nullopt;
    }
    std::string parseError;
    auto mesh = parseObjMesh(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &parseError);
    if (!mesh && error) *error = path + ": " + parseError;
    return mesh;
}

}  // namespace cr::render

// The play scene's ground is planes stacked a centimetre or two apart, and a plane beneath
// another has a hole where the one above covers it (so each ground pixel is drawn once, not once
// per plane under it). With
// either environment shown, no point of the ground may be left uncovered, and every hole must
// stay well inside what covers it, or a ray slipping under an upper plane's edge sees the void.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <glm/common.hpp>
#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "platform/render/mesh_obj.h"

namespace game {
namespace {

// A ground plane's triangles seen from above, in scene metres, and its height.
struct Plane {
    std::string name;
    std::vector<glm::vec2> corners;  // three per triangle, (x, z)
    float height = 0.0f;
};

double cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return double(a.x - o.x) * (b.y - o.y) - double(a.y - o.y) * (b.x - o.x);
}

bool covers(const Plane& plane, glm::vec2 p) {
    for (std::size_t i = 0; i + 2 < plane.corners.size(); i += 3) {
        const double a = cross(plane.corners[i], plane.corners[i + 1], p);
        const double b = cross(plane.corners[i + 1], plane.corners[i + 2], p);
        const double c = cross(plane.corners[i + 2], plane.corners[i], p);
        if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) return true;
    }
    return false;
}

// The ground planes among `object`'s children (meshes named ground_*), placed where the scene puts
// them.
std::vector<Plane> groundPlanes(const nlohmann::json& object) {
    std::vector<Plane> planes;
    for (const auto& child : object.value("children", nlohmann::json::array())) {
        for (const auto& component : child.value("components", nlohmann::json::array())) {
            const std::string mesh = component["fields"].value("mesh", "");
            if (component["type"] != "MeshVisual" || !mesh.starts_with("ground_")) continue;
            std::string error;
            const auto data = cr::render::loadObjMesh(
                std::string(CR_CONTENT_DIR) + "/meshes/" + mesh + ".obj", &error);
            EXPECT_TRUE(data) << error;
            if (!data) continue;
            const auto position = child.value("position", std::vector<float>{0, 0, 0});
            Plane plane{child["name"], {}, position[1]};
            for (std::uint32_t index : data->indices) {
                const auto& v = data->vertices[index].position;
                plane.corners.emplace_back(v.x + position[0], v.z + position[2]);
            }
            planes.push_back(std::move(plane));
        }
    }
    return planes;
}

const nlohmann::json& named(const nlohmann::json& objects, const std::string& name) {
    for (const auto& o : objects)
        if (o["name"] == name) return o;
    ADD_FAILURE() << "the play scene has no object " << name;
    static const nlohmann::json none = nlohmann::json::object();
    return none;
}

struct Box {
    glm::vec2 min{1e9f}, max{-1e9f};
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

Box boxOf(const Plane& plane) {
    Box b;
    for (glm::vec2 c : plane.corners) {
        b.min = glm::min(b.min, c);
        b.max = glm::max(b.max, c);
    }
    return b;
}

class GroundCoverTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GroundCoverTest, EveryPointIsCoveredAndEveryHoleWellInside) {
    std::ifstream file(std::string(CR_CONTENT_DIR) + "/scenes/play.json");
    ASSERT_TRUE(file) << "play.json not found";
    const nlohmann::json scene = nlohmann::json::parse(file);
    std::vector<Plane> planes = groundPlanes(named(scene["objects"], "Ground"));
    ASSERT_EQ(planes.size(), 1u);
    const std::vector<Plane> environment = groundPlanes(named(scene["objects"], GetParam()));
    ASSERT_FALSE(environment.empty());
    planes.insert(planes.end(), environment.begin(), environment.end());
    // Seen along the ground from the chase camera's height (about 3 m), a ray runs under an
    // upper plane's edge for (gap / 3 m) of its distance; across the arena (under 300 m) that
    // is well under 2 m for the centimetre or two between the planes.
    constexpr float kInside = 2.0f;
    const glm::vec2 around[] = {{0, 0}, {kInside, 0}, {-kInside, 0}, {0, kInside}, {0, -kInside}};
    // The holes lie under the environment's planes: look there, and a little round them.
    Box area;
    for (const Plane& plane : environment) {
        area.min = glm::min(area.min, boxOf(plane).min - 5.0f);
        area.max = glm::max(area.max, boxOf(plane).max + 5.0f);
    }
    int holePoints = 0;
    for (float x = area.min.x; x <= area.max.x; x += 0.5f) {
        for (float z = area.min.y; z <= area.max.y; z += 0.5f) {
            const glm::vec2 p(x, z);
            const Plane* top = nullptr;
            for (const Plane& plane : planes)
                if (covers(plane, p) && (!top || plane.height > top->height)) top = &plane;
            ASSERT_TRUE(top) << "nothing covers (" << x << ", " << z << ")";
            for (const Plane& plane : planes) {
                if (covers(plane, p) || !boxOf(plane).contains(p)) continue;
                ++holePoints;  // in a hole of `plane`: what shows there must lie above it
                ASSERT_GT(top->height, plane.height)
                    << plane.name << " at (" << x << ", " << z << ")";
                for (glm::vec2 step : around)
                    ASSERT_TRUE(covers(*top, p + step))
                        << "the hole in " << plane.name << " at (" << x << ", " << z
                        << ") comes within " << kInside << " m of the edge of " << top->name;
            }
        }
    }
    EXPECT_GT(holePoints, 0) << "no plane has a hole: the arena's ground is drawn once per plane";
}

INSTANTIATE_TEST_SUITE_P(Environments, GroundCoverTest, ::testing::Values("Field", "Mountains"));

}  // namespace
}  // namespace game

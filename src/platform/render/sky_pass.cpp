#include "platform/render/sky_pass.h"

#include <vector>

#include "platform/render/mip_chain.h"
#include "platform/render/sky_noise.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace cr::render {
namespace {

// The sky is a dome round the camera, its rings closer together near the horizon where the
// colours change fastest. The smooth parts (the gradient from horizon to zenith, the haze, the
// wide glow round the sun, the colour below the horizon, where the clouds lie and how they are
// lit) are worked out per vertex; a pixel adds only the sharp sun, one cloud texel and, where the
// style has them, the mountains.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aDirection;  // unit length
uniform mat4 uRotationProjection;
uniform vec3 uZenith, uHorizon, uGround, uSunDirection, uSunColour, uCloudColour;
uniform float uHaze, uTime;
out vec3 vDirection;
out vec3 vSky;
out vec4 vBelow;       // rgb: the colour under the horizon, a: how much of it
out vec3 vCloud;       // xy: where in the cloud layer, z: the layer's fade towards the horizon
out vec3 vCloudLight;  // the cloud colour where its texture is darkest, sun included
void main() {
    vec3 d = aDirection;
    vDirection = d;
    float up = max(d.y, 0.0);
    float toSun = max(dot(d, uSunDirection), 0.0);
    vec3 sky = mix(uHorizon, uZenith, sqrt(up));
    // Haze: a milky band that fades upward from the horizon.
    sky = mix(sky, uHorizon, uHaze * exp(-up * 7.0));
    float s2 = toSun * toSun, s4 = s2 * s2, s8 = s4 * s4;
    vSky = sky + uSunColour * (s4 * toSun * 0.2 * (0.3 + uHaze));
    vBelow = vec4(mix(uHorizon, uGround, smoothstep(0.0, 0.15, -d.y)), smoothstep(0.0, 0.01, -d.y));
    // Clouds on a flat layer overhead, thinning out towards the horizon.
    vCloud.xy = d.xz / (up + 0.12) * 0.33 + vec2(uTime * 0.003, uTime * 0.001);
    vCloud.z = smoothstep(0.0, 0.18, d.y);
    vCloudLight = uCloudColour * 0.78 + uSunColour * s8 * 0.25;
    // At the far plane (z = w), so the depth test keeps the sky behind everything drawn.
    gl_Position = (uRotationProjection * vec4(d, 0.0)).xyww;
}
)";

const char* kFragmentVersion = "#version 300 es\n";
const char* kFragmentShader = R"(
precision highp float;
in vec3 vDirection;
in vec3 vSky;
in vec4 vBelow;
in vec3 vCloud;
in vec3 vCloudLight;
uniform vec3 uHorizon, uSunDirection, uSunColour, uCloudColour, uMountainColour;
uniform float uSunEdge, uCloudAmount, uHaze, uMountainHeight;  // uSunEdge: cos of the disc radius
uniform sampler2D uCloudNoise;  // r: cover, g: shading; tiles
uniform sampler2D uRidges;      // r: far peaks, g: near hills, round the compass
out vec4 fragColour;

void main() {
    vec3 d = normalize(vDirection);
    float toSun = dot(d, uSunDirection);
    // The sun disc and the tight part of its glow. Powers by squaring are much cheaper than pow()
    // on a software rasteriser.
    float s1 = max(toSun, 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float disc = smoothstep(uSunEdge, 1.0 - (1.0 - uSunEdge) * 0.72, toSun);
    vec3 sky = vSky + uSunColour * (s16 * s16 * s16 * 0.45);
    sky = mix(sky, uSunColour * 1.2, disc);

#if CLOUDS
    {
        vec2 n = texture(uCloudNoise, vCloud.xy).rg;
        float cover = 1.0 - uCloudAmount;
        float cloud = smoothstep(cover * 0.8, cover * 0.8 + 0.3, n.r) * vCloud.z;
        sky = mix(sky, vCloudLight + uCloudColour * (0.22 * n.g), cloud * 0.92);
    }
#endif

#if MOUNTAINS
    {
        // A far range of snow-capped peaks, paler with distance, and nearer hills in front.
        vec2 ridge = texture(uRidges, vec2(atan(d.z, d.x) / 6.2831853, 0.5)).rg;
        float farRidge = uMountainHeight * (0.15 + 0.85 * ridge.r);
        float nearRidge = uMountainHeight * 0.5 * smoothstep(0.3, 0.8, ridge.g);
        if (d.y < farRidge) {
            float snow = smoothstep(uMountainHeight * 0.55, uMountainHeight * 0.7, d.y);
            vec3 rock = mix(uMountainColour, vec3(0.95, 0.96, 0.99), snow);
            sky = mix(rock, uHorizon, 0.3 + 0.35 * uHaze);
        }
        if (d.y < nearRidge) sky = mix(uMountainColour * 0.75, uHorizon, 0.15 + 0.3 * uHaze);
    }
#endif

    fragColour = vec4(mix(sky, vBelow.rgb, vBelow.a), 1.0);
}
)";

// Elevations of the dome's rings in degrees, bottom to top: dense round the horizon, where the
// gradient, the haze and the edge below the horizon change within a degree or two.
constexpr float kRingElevations[] = {-90,  -40,  -15,  -5,   -1.5f, -0.6f, -0.3f, 0,
                                     0.5f, 1.2f, 2.2f, 3.5f, 5,     7,     10,    14,
                                     19,   25,   32,   41,   52,    65,    78,    90};
constexpr int kRings = int(std::size(kRingElevations));
constexpr int kSegments = 48;  // round the compass

glm::vec3 normalisedOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

}  // namespace

void SkyPass::buildDome() {
    std::vector<float> directions;
    directions.reserve(std::size_t(kRings * kSegments * 3));
    for (float elevation : kRingElevations) {
        const float e = glm::radians(elevation);
        for (int i = 0; i < kSegments; ++i) {
            const float a = 6.2831853f * float(i) / float(kSegments);
            directions.insert(directions.end(),
                              {std::cos(e) * std::cos(a), std::sin(e), std::cos(e) * std::sin(a)});
        }
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(std::size_t((kRings - 1) * kSegments * 6));
    for (int ring = 0; ring + 1 < kRings; ++ring) {
        for (int i = 0; i < kSegments; ++i) {
            const auto at = [&](int r, int k) {
                return std::uint16_t(r * kSegments + k % kSegments);
            };
            indices.insert(indices.end(), {at(ring, i), at(ring + 1, i), at(ring + 1, i + 1),
                                           at(ring, i), at(ring + 1, i + 1), at(ring, i + 1)});
        }
    }
    indexCount_ = GLsizei(indices.size());
    vao_ = makeVertexArray();
    vertices_ = makeBuffer();
    indices_ = makeBuffer();
    glBindVertexArray(vao_.id());
    glBindBuffer(GL_ARRAY_BUFFER, vertices_.id());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(directions.size() * sizeof(float)), directions.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

std::optional<SkyPass> SkyPass::create(std::string* error) {
    SkyPass pass;
    for (int v = 0; v < kVariants; ++v) {
        const std::string fragment = std::string(kFragmentVersion) + "#define CLOUDS " +
                                     std::to_string(v & 1) + "\n#define MOUNTAINS " +
                                     std::to_string((v >> 1) & 1) + "\n" + kFragmentShader;
        auto program = ShaderProgram::build("sky", kVertexShader, fragment.c_str(), error);
        if (!program) return std::nullopt;
        const ShaderProgram& p = *program;
        const Uniforms u = {p.uniform("uRotationProjection"),
                            p.uniform("uZenith"),
                            p.uniform("uHorizon"),
                            p.uniform("uGround"),
                            p.uniform("uSunDirection"),
                            p.uniform("uSunColour"),
                            p.uniform("uSunEdge"),
                            p.uniform("uCloudAmount"),
                            p.uniform("uCloudColour"),
                            p.uniform("uHaze"),
                            p.uniform("uTime"),
                            p.uniform("uMountainHeight"),
                            p.uniform("uMountainColour")};
        glUseProgram(p.id());
        glUniform1i(p.uniform("uCloudNoise"), kCloudUnit);
        glUniform1i(p.uniform("uRidges"), kRidgeUnit);
        pass.variants_.push_back({std::move(*program), u});
    }
    pass.buildDome();

    constexpr int kCloudSize = 256, kRidgeWidth = 1024;
    const std::vector<std::uint8_t> clouds = makeCloudNoise(kCloudSize);
    pass.clouds_ = makeTexture();
    glBindTexture(GL_TEXTURE_2D, pass.clouds_.id());
    uploadMipmapped(GL_RG8, GL_RG, kCloudSize, kCloudSize, 2, clouds);
    setSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT);

    // No mipmaps: the angle jumps at the seam and would pick a blurry level there.
    const std::vector<std::uint8_t> ridges = makeRidgeProfile(kRidgeWidth);
    pass.ridges_ = makeTexture();
    glBindTexture(GL_TEXTURE_2D, pass.ridges_.id());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kRidgeWidth, 1, 0, GL_RG, GL_UNSIGNED_BYTE,
                 ridges.data());
    setSampling(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return pass;
}

void SkyPass::draw(const SkyStyle& s, const glm::mat4& view, const glm::mat4& projection,
                   float timeSeconds) {
    // Rotation only, so the sky stays at infinity wherever the camera stands.
    const glm::mat4 rotationProjection = projection * glm::mat4(glm::mat3(view));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    const float clouds = glm::clamp(s.cloudAmount, 0.0f, 1.0f);
    const float mountains = glm::clamp(s.mountainHeight, 0.0f, 0.5f);
    const Variant& v = variants_[std::size_t((clouds > 0.0f ? 1 : 0) | (mountains > 0.0f ? 2 : 0))];
    const Uniforms& u = v.u;
    glUseProgram(v.program.id());
    glUniformMatrix4fv(u.rotationProjection, 1, GL_FALSE, glm::value_ptr(rotationProjection));
    glUniform3fv(u.zenith, 1, glm::value_ptr(s.zenithColour));
    glUniform3fv(u.horizon, 1, glm::value_ptr(s.horizonColour));
    glUniform3fv(u.ground, 1, glm::value_ptr(s.groundColour));
    const glm::vec3 sun = normalisedOr(s.sunDirection, {0, 1, 0});
    glUniform3fv(u.sunDirection, 1, glm::value_ptr(sun));
    glUniform3fv(u.sunColour, 1, glm::value_ptr(s.sunColour));
    glUniform1f(u.sunEdge, std::cos(std::clamp(s.sunSize, 0.001f, 0.5f)));
    glUniform1f(u.cloudAmount, clouds);
    glUniform3fv(u.cloudColour, 1, glm::value_ptr(s.cloudColour));
    glUniform1f(u.haze, glm::clamp(s.haze, 0.0f, 1.0f));
    // Wrapped so the noise input keeps its precision in long sessions.
    glUniform1f(u.time, std::fmod(timeSeconds, 10000.0f));
    glUniform1f(u.mountainHeight, mountains);
    glUniform3fv(u.mountainColour, 1, glm::value_ptr(s.mountainColour));
    glActiveTexture(GL_TEXTURE0 + kCloudUnit);
    glBindTexture(GL_TEXTURE_2D, clouds_.id());
    glActiveTexture(GL_TEXTURE0 + kRidgeUnit);
    glBindTexture(GL_TEXTURE_2D, ridges_.id());
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.id());
    glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace cr::render

/*
 * Builds four shader programs and two noise textures once in create, then draws the sky as a
 * single triangle fan without a vertex buffer. draw turns the camera's rotation and projection
 * into one inverse matrix, which first decides how much of the screen to cover and then gives the
 * shader a view ray per pixel. The style's clamped cloud and mountain amounts choose the program.
 * draw expects a depth buffer already holding the opaque scene, and it hands depth testing back as
 * GL_LESS with writes on.
 */
#include "platform/render/sky_pass.h"

#include <vector>

#include "platform/render/mip_chain.h"
#include "platform/render/sky_noise.h"
#include "platform/render/sky_region.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace cr::render {
namespace {

// The corners come from a uniform array indexed by gl_VertexID, so no attributes are bound. Equal
// z and w put the fan at depth 1, the far plane. vRay is passed on undivided, and the fragment
// shader divides by w after interpolation.
const char* kVertexShader = R"(#version 300 es
uniform mat4 uInverseViewProjection;
uniform vec2 uCorners[5];  // the outline of the screen's part where the sky shows, as a fan
out vec4 vRay;
void main() {
    vec2 p = uCorners[gl_VertexID];
    gl_Position = vec4(p, 1.0, 1.0);
    vRay = uInverseViewProjection * vec4(p, 1.0, 1.0);
}
)";

// Kept apart from the shader body because #version has to come first, with the CLOUDS and
// MOUNTAINS defines between the two.
const char* kFragmentVersion = "#version 300 es\n";
const char* kFragmentShader = R"(
precision highp float;
in vec4 vRay;
uniform vec3 uZenith, uHorizon, uGround, uSunDirection, uSunColour, uCloudColour, uMountainColour;
uniform float uSunEdge, uCloudAmount, uHaze, uTime, uMountainHeight;  // uSunEdge: cos of the disc radius
uniform sampler2D uCloudNoise;  // r: cover, g: shading; tiles
uniform sampler2D uRidges;      // r: far peaks, g: near hills, round the compass
out vec4 fragColour;

void main() {
    vec3 d = normalize(vRay.xyz / vRay.w);
    float up = max(d.y, 0.0);
    float toSun = dot(d, uSunDirection);

    vec3 sky = mix(uHorizon, uZenith, sqrt(up));
    // Haze: a milky band that fades upward from the horizon.
    sky = mix(sky, uHorizon, uHaze * exp(-up * 7.0));
    // Sun disc and its glow; the glow spreads further in hazy air. Powers by squaring are much
    // cheaper than pow() on a software rasteriser.
    float s1 = max(toSun, 0.0), s2 = s1 * s1, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8;
    float disc = smoothstep(uSunEdge, 1.0 - (1.0 - uSunEdge) * 0.72, toSun);
    float glow = s16 * s16 * s16 * 0.45 + s4 * s1 * 0.2 * (0.3 + uHaze);
    sky += uSunColour * glow;
    sky = mix(sky, uSunColour * 1.2, disc);

#if CLOUDS
    if (d.y > 0.0) {
        // Clouds on a flat layer overhead, thinning out towards the horizon.
        vec2 p = d.xz / (d.y + 0.12) * 0.33 + vec2(uTime * 0.003, uTime * 0.001);
        vec2 n = texture(uCloudNoise, p).rg;
        float cover = 1.0 - uCloudAmount;
        float cloud = smoothstep(cover * 0.8, cover * 0.8 + 0.3, n.r) * smoothstep(0.0, 0.18, d.y);
        float shade = 0.78 + 0.22 * n.g;
        vec3 lit = uCloudColour * shade + uSunColour * s8 * 0.25;
        sky = mix(sky, lit, cloud * 0.92);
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

    // Fully the ground colour from 0.15 below the horizon down (kFlatBelow relies on it).
    vec3 below = mix(uHorizon, uGround, smoothstep(0.0, 0.15, -d.y));
    fragColour = vec4(d.y >= 0.0 ? sky : mix(sky, below, smoothstep(0.0, 0.01, -d.y)), 1.0);
}
)";

// A vector of almost no length has no usable direction, and dividing by its length would feed
// infinities or NaN to the shader, so the fallback is returned instead.
glm::vec3 normalisedOr(glm::vec3 v, glm::vec3 fallback) {
    const float length = glm::length(v);
    return length > 1e-6f ? v / length : fallback;
}

}  // namespace

std::optional<SkyPass> SkyPass::create(std::string* error) {
    SkyPass pass;
    // The loop index is the feature mask, and draw indexes variants_ with the same mask, so
    // programs must be pushed in this order. For example, v = 2 gives CLOUDS 0 and MOUNTAINS 1.
    for (int v = 0; v < kVariants; ++v) {
        const std::string fragment = std::string(kFragmentVersion) + "#define CLOUDS " +
                                     std::to_string(v & 1) + "\n#define MOUNTAINS " +
                                     std::to_string((v >> 1) & 1) + "\n" + kFragmentShader;
        auto program = ShaderProgram::build("sky", kVertexShader, fragment.c_str(), error);
        if (!program) return std::nullopt;
        const ShaderProgram& p = *program;
        // Filled by position, so this order must match the declaration of Uniforms. The members
        // are all ints, so a swapped pair would still compile and set the wrong uniform.
        const Uniforms u = {p.uniform("uInverseViewProjection"),
                            p.uniform("uCorners"),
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
        // glUniform1i writes to the program in use. Sampler units stay with the program, so
        // setting them once here is enough and draw only binds the textures.
        glUseProgram(p.id());
        glUniform1i(p.uniform("uCloudNoise"), kCloudUnit);
        glUniform1i(p.uniform("uRidges"), kRidgeUnit);
        pass.variants_.push_back({std::move(*program), u});
    }
    pass.vao_ = makeVertexArray();

    // Already multiples of 32 and 64, so the noise makers do not round them up and the data has
    // exactly the dimensions given to the uploads below.
    constexpr int kCloudSize = 256, kRidgeWidth = 1024;
    const std::vector<std::uint8_t> clouds = makeCloudNoise(kCloudSize);
    pass.clouds_ = makeTexture();
    glBindTexture(GL_TEXTURE_2D, pass.clouds_.id());
    uploadMipmapped(GL_RG8, GL_RG, kCloudSize, kCloudSize, 2, clouds);
    // One mip level a pixel: the noise is soft at every level, so the step between two levels
    // does not show, and a software rasteriser reads half the texels.
    setSampling(GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REPEAT);

    // No mipmaps: the angle jumps at the seam and would pick a blurry level there.
    const std::vector<std::uint8_t> ridges = makeRidgeProfile(kRidgeWidth);
    pass.ridges_ = makeTexture();
    glBindTexture(GL_TEXTURE_2D, pass.ridges_.id());
    // A row is 1024 x 2 = 2048 bytes, a multiple of four, so GL's default unpack alignment adds no
    // padding.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG8, kRidgeWidth, 1, 0, GL_RG, GL_UNSIGNED_BYTE,
                 ridges.data());
    // The shader's compass angle runs from -0.5 to 0.5, so it has to repeat across; the texture is
    // one texel high, so it clamps the other way.
    setSampling(GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    return pass;
}

int SkyPass::draw(const SkyStyle& s, const glm::mat4& view, const glm::mat4& projection,
                  float timeSeconds) {
    // Rotation only, so the sky stays at infinity wherever the camera stands.
    const glm::mat4 rotation = glm::mat4(glm::mat3(view));
    const glm::mat4 inverse = glm::inverse(projection * rotation);
    // Clipping the four-cornered screen by one straight edge leaves at most five corners, which is
    // the size of uCorners in the vertex shader.
    const std::vector<glm::vec2> region = skyRegion(inverse, kFlatBelow);
    // Returns before any GL state is touched.
    if (region.empty()) return 0;

    glEnable(GL_DEPTH_TEST);
    // The sky lies at depth 1, the same as a depth buffer cleared to 1, so GL_LESS would reject it
    // even where nothing else was drawn.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    const float clouds = glm::clamp(s.cloudAmount, 0.0f, 1.0f);
    const float mountains = glm::clamp(s.mountainHeight, 0.0f, 0.5f);
    // Bit 0 is clouds and bit 1 mountains, as in create. Clouds of 0.4 with mountains of 0 pick
    // variant 1; with mountains of 0.1 they pick variant 3. Testing the clamped values makes a
    // negative amount count as off.
    const Variant& v = variants_[std::size_t((clouds > 0.0f ? 1 : 0) | (mountains > 0.0f ? 2 : 0))];
    const Uniforms& u = v.u;
    glUseProgram(v.program.id());
    glUniformMatrix4fv(u.inverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform2fv(u.corners, GLsizei(region.size()), glm::value_ptr(region[0]));
    glUniform3fv(u.zenith, 1, glm::value_ptr(s.zenithColour));
    glUniform3fv(u.horizon, 1, glm::value_ptr(s.horizonColour));
    glUniform3fv(u.ground, 1, glm::value_ptr(s.groundColour));
    const glm::vec3 sun = normalisedOr(s.sunDirection, {0, 1, 0});
    glUniform3fv(u.sunDirection, 1, glm::value_ptr(sun));
    glUniform3fv(u.sunColour, 1, glm::value_ptr(s.sunColour));
    // The shader compares cosines, so the radius is sent as one. The lower clamp keeps the cosine
    // below 1; at exactly 1 both edges of the disc's smoothstep would coincide, which GLSL leaves
    // undefined.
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
    // Back to unit 0, so that later binds which do not choose a unit leave the noise units alone.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_.id());
    glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(region.size()));
    glBindVertexArray(0);
    // Depth clears obey the write mask too, so leaving it off would stop the next frame's depth
    // clear from working.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    // A fan of n corners has n - 2 triangles: 2 for the whole screen, 3 for five corners.
    return int(region.size()) - 2;
}

}  // namespace cr::render

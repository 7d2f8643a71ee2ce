#pragma once
// GLSL ES 3.00 sources of the 3D passes. Internal to the renderer.

namespace cr::render::shaders {

// Lit or unlit surfaces with texture, vertex colour, sun, hemisphere ambient, shadow map and fog.
// The vertex stage is built rigid (SKINNED 0) and skinned (SKINNED 1): a skinned vertex is
// moved by up to four bones of the palette, three rows of a 3x4 matrix per bone, before the
// model matrix places it.
//
// Pixels are what a phone's GPU (and a software rasteriser) is short of, so the sun and the
// ambient light are worked out per vertex: exact for the flat faces of boxes and the ground
// (one normal across a face, a directional sun), and smooth enough on the horses. Only the fog
// (the distance is not linear across a large ground triangle), the texture and the shadow-map
// lookups stay per pixel.
inline const char* kSceneVersion = "#version 300 es\n";
inline const char* kSceneRigid = "#define SKINNED 0\n";
inline const char* kSceneSkinned = "#define SKINNED 1\n";
// Without a texture the texel fetch is left out (most of a course is plain colours).
inline const char* kSceneUntextured = "#define TEXTURED 0\n";
inline const char* kSceneTextured = "#define TEXTURED 1\n";
// Faceted geometry (every triangle's corners share their normal and colour) is lit to one colour
// a face, so its colours are not interpolated: a value less per pixel on most of a course.
inline const char* kSceneSmooth = "#define FACE_COLOUR\n";
inline const char* kSceneFaceted = "#define FACE_COLOUR flat\n";
// A draw wholly nearer than the fog's start leaves the fog out: a value less per pixel to
// interpolate, and no clamp and mix.
inline const char* kSceneClear = "#define FOG 0\n";
inline const char* kSceneFogged = "#define FOG 1\n";

// Shared by the scene and depth vertex stages: the vertex in model space.
#define CR_SKINNING_GLSL                                        \
    "#if SKINNED\n"                                             \
    "layout(location = 4) in vec4 aBones;\n"                    \
    "layout(location = 5) in vec4 aWeights;\n"                  \
    "uniform vec4 uBones[144];\n" /* 48 bones */                \
    "vec4 skinRow(int r) {\n"                                   \
    "    return aWeights.x * uBones[int(aBones.x) * 3 + r] +\n" \
    "           aWeights.y * uBones[int(aBones.y) * 3 + r] +\n" \
    "           aWeights.z * uBones[int(aBones.z) * 3 + r] +\n" \
    "           aWeights.w * uBones[int(aBones.w) * 3 + r];\n"  \
    "}\n"                                                       \
    "#endif\n"

inline const char* kSceneVertexBody = CR_SKINNING_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColour;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec4 uColour;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec4 uFogRamp;    // world plane: 0 at the fog's start depth, 1 at its end depth
uniform float uTwoSided;  // 1: light the side that faces the camera (thin flags, banners)
#if FOG
out float vFog;  // the ramp, clamped per pixel (clamping is not affine)
#endif
// Lit by the sun and the ambient light (only the ambient with the shadow map).
FACE_COLOUR out vec4 vColour;
#if TEXTURED
out vec2 vUv;
#endif
#if SHADOWS
FACE_COLOUR out vec3 vSun;  // the colour in full sun, to be scaled by the shadow map
#endif
#if SHADOWS
out vec3 vShadowCoord;
#endif
void main() {
#if SKINNED
    vec4 r0 = skinRow(0), r1 = skinRow(1), r2 = skinRow(2);
    vec4 p = vec4(aPosition, 1.0);
    vec3 position = vec3(dot(r0, p), dot(r1, p), dot(r2, p));
    // Bones only turn and move, so their upper 3x3 turns normals too.
    vec3 normal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
#else
    vec3 position = aPosition;
    vec3 normal = aNormal;
#endif
    vec4 world = uModel * vec4(position, 1.0);
#if FOG
    vFog = dot(uFogRamp.xyz, world.xyz) + uFogRamp.w;
#endif
    vec4 colour = uColour * aColour;
#if TEXTURED
    vUv = aUv;
#endif
#if LIT
    vec3 n = normalize(uNormalMatrix * normal);
    // A face is seen from one side only, so the side towards the camera is the lit one.
    if (uTwoSided > 0.5 && dot(n, uCameraPosition - world.xyz) < 0.0) n = -n;
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 sun = uLightColour * max(dot(n, uToLight), 0.0);
    // The light is multiplied in here rather than per pixel: every varying costs the software
    // rasteriser memory for each triangle it bins, and the texel multiplies both terms alike.
#if SHADOWS
    vColour = vec4(colour.rgb * ambient, colour.a);
    vSun = colour.rgb * sun;
#else
    vColour = vec4(colour.rgb * (ambient + sun), colour.a);
#endif
#else
    vColour = colour;
#endif
#if SHADOWS
    vShadowCoord = (uShadowMatrix * world).xyz;
#endif
    gl_Position = uViewProjection * world;
}
)";

// The fragment stage is built in three variants by prefixing defines: unlit, lit, and lit with
// the shadow map. Separate programs instead of branches on uniforms, because a software
// rasteriser pays for both sides of a branch.
inline const char* kSceneUnlit = "#define LIT 0\n#define SHADOWS 0\n";
inline const char* kSceneLit = "#define LIT 1\n#define SHADOWS 0\n";
inline const char* kSceneLitShadowed = "#define LIT 1\n#define SHADOWS 1\n";

inline const char* kSceneFragmentBody = R"(
precision highp float;
precision mediump sampler2DShadow;
#if FOG
in float vFog;
#endif
FACE_COLOUR in vec4 vColour;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#if SHADOWS
FACE_COLOUR in vec3 vSun;
#endif
uniform vec3 uFogColour;
uniform float uFogMax;  // the fog's amount past its end (0 without fog)
out vec4 fragColour;

#if SHADOWS
in vec3 vShadowCoord;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowTexel;

float sunVisibility() {
    vec3 c = vShadowCoord;
    // Two filtered compares half a texel apart on the diagonal: a soft edge about two texels wide.
    float t = uShadowTexel * 0.5;
    float lit = texture(uShadowMap, vec3(c.xy + vec2(-t, t), c.z)) +
                texture(uShadowMap, vec3(c.xy + vec2(t, -t), c.z));
    // Fade out at the border of the map instead of ending in a hard line; beyond it (and past
    // its far end) nothing is shadowed.
    vec2 border = min(c.xy, 1.0 - c.xy);
    float inside = smoothstep(0.0, 0.06, min(border.x, border.y)) * step(c.z, 1.0);
    return 1.0 - uShadowStrength * (1.0 - lit * 0.5) * inside;
}
#endif

void main() {
#if TEXTURED
    vec4 texel = texture(uTexture, vUv);
#else
    vec4 texel = vec4(1.0);
#endif
    vec4 base = vColour * texel;
    vec3 colour = base.rgb;
#if SHADOWS
    colour += vSun * texel.rgb * sunVisibility();
#endif
#if FOG
    float fog = clamp(vFog, 0.0, 1.0) * uFogMax;
    colour = mix(colour, uFogColour, fog);
#endif
    fragColour = vec4(colour, base.a);
}
)";

// Depth only, for the shadow map; built rigid and skinned like the scene's vertex stage.
inline const char* kDepthVertexBody = CR_SKINNING_GLSL R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProjection;
void main() {
#if SKINNED
    vec4 p = vec4(aPosition, 1.0);
    vec3 position = vec3(dot(skinRow(0), p), dot(skinRow(1), p), dot(skinRow(2), p));
#else
    vec3 position = aPosition;
#endif
    gl_Position = uLightViewProjection * uModel * vec4(position, 1.0);
}
)";

inline const char* kDepthFragment = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Soft ellipses on the ground, all blobs of a frame in one stream.
inline const char* kBlobVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aLocal;  // xy: -1..1 across the ellipse, z: strength
uniform mat4 uViewProjection;
out vec3 vLocal;
void main() {
    vLocal = aLocal;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

inline const char* kBlobFragment = R"(#version 300 es
precision mediump float;
in vec3 vLocal;
out vec4 fragColour;
void main() {
    float r = length(vLocal.xy);
    float a = vLocal.z * (1.0 - smoothstep(0.15, 1.0, r));
    fragColour = vec4(0.0, 0.0, 0.0, a);
}
)";

#undef CR_SKINNING_GLSL

}  // namespace cr::render::shaders

#pragma once
// GLSL ES 3.00 sources of the 3D passes. Internal to the renderer.

namespace cr::render::shaders {

// Lit or unlit surfaces with texture, vertex colour, sun, hemisphere ambient, shadow map and fog.
// The vertex stage is built rigid (SKINNED 0) and skinned (SKINNED 1): a skinned vertex is
// moved by up to four bones of the palette, three rows of a 3x4 matrix per bone, before the
// model matrix places it.
inline const char* kSceneVertexRigid = "#version 300 es\n#define SKINNED 0\n";
inline const char* kSceneVertexSkinned = "#version 300 es\n#define SKINNED 1\n";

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
out vec3 vWorldPosition;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColour;
out vec3 vShadowCoord;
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
    vWorldPosition = world.xyz;
    vNormal = uNormalMatrix * normal;
    vUv = aUv;
    vColour = aColour;
    vShadowCoord = (uShadowMatrix * world).xyz;
    gl_Position = uViewProjection * world;
}
)";

// The fragment stage is built in three variants by prefixing defines: unlit, lit, and lit with
// the shadow map. Separate programs instead of branches on uniforms, because a software
// rasteriser pays for both sides of a branch.
inline const char* kSceneFragmentVersion = "#version 300 es\n";
inline const char* kSceneFragmentUnlit = "#define LIT 0\n#define SHADOWS 0\n";
inline const char* kSceneFragmentLit = "#define LIT 1\n#define SHADOWS 0\n";
inline const char* kSceneFragmentLitShadowed = "#define LIT 1\n#define SHADOWS 1\n";

inline const char* kSceneFragmentBody = R"(
precision highp float;
precision mediump sampler2DShadow;
in vec3 vWorldPosition;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColour;
in vec3 vShadowCoord;
uniform vec4 uColour;
uniform sampler2D uTexture;
uniform vec3 uToLight;
uniform vec3 uLightColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColour;
uniform vec3 uFogParams;  // start, 1 / (end - start), max amount
out vec4 fragColour;

#if SHADOWS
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
    vec4 base = uColour * vColour * texture(uTexture, vUv);
    vec3 colour = base.rgb;
#if LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, uToLight), 0.0);
#if SHADOWS
    diffuse *= sunVisibility();
#endif
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    colour *= ambient + uLightColour * diffuse;
#endif
    float eyeDistance = length(vWorldPosition - uCameraPosition);
    float fog = clamp((eyeDistance - uFogParams.x) * uFogParams.y, 0.0, 1.0) * uFogParams.z;
    fragColour = vec4(mix(colour, uFogColour, fog), base.a);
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

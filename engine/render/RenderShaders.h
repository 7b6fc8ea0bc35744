#pragma once

// GLSL sources of the renderer (compiled with "#version 330 core" and defines in front).
// Renderer internals only.

namespace engine::shaders {

// Defines: INSTANCED takes the model matrix from attributes 3..6 (one per instance) instead
// of a uniform; ALPHA_TEST cuts out pixels below uAlphaCutoff. gl_Position is invariant, so
// the outline's mask pass lands on exactly the depths the scene pass wrote.
inline constexpr const char* MeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef INSTANCED
layout(location = 3) in mat4 aModel;
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#endif
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec2 vUv;
invariant gl_Position;
void main() {
#ifdef INSTANCED
    // Instances are scaled uniformly (leaves), so the model matrix turns normals well enough.
    vNormal = mat3(aModel) * aNormal;
    gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));
#else
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
#endif
    vUv = aUv;
}
)";

inline constexpr const char* MeshFragment = R"(
in vec3 vNormal;
in vec2 vUv;
uniform sampler2D uTexture;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uAlphaCutoff;
uniform int uUnlit;
uniform int uMaskOnly;
uniform vec3 uToLight;     // unit vector towards the light
uniform vec3 uLightColor;  // colour times intensity; black without a light
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec4 albedo = uColor * texture(uTexture, vUv);
#ifdef ALPHA_TEST
    if (albedo.a < uAlphaCutoff) discard;
#endif
    if (uMaskOnly != 0) {
        fragColor = vec4(1.0);
        return;
    }
    vec3 rgb = albedo.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        float facing = max(dot(n, uToLight), 0.0);
        rgb *= uAmbient + uLightColor * facing;
    }
    fragColor = vec4(rgb + uEmission, albedo.a);
}
)";

// A triangle covering the screen, made from the vertex number alone.
inline constexpr const char* FullScreenVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Paints the pixels outside the mask that lie within uWidth pixels of a masked pixel.
inline constexpr const char* OutlineFragment = R"(
uniform sampler2D uMask;
uniform vec4 uColor;
uniform float uWidth;
uniform int uReach;
out vec4 fragColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    ivec2 size = textureSize(uMask, 0);
    if (texelFetch(uMask, p, 0).r > 0.5) discard;
    float limit = uWidth * uWidth;
    bool near = false;
    for (int dy = -uReach; dy <= uReach && !near; ++dy) {
        for (int dx = -uReach; dx <= uReach; ++dx) {
            ivec2 q = p + ivec2(dx, dy);
            if (q.x < 0 || q.y < 0 || q.x >= size.x || q.y >= size.y) continue;
            if (float(dx * dx + dy * dy) > limit) continue;
            if (texelFetch(uMask, q, 0).r > 0.5) {
                near = true;
                break;
            }
        }
    }
    if (!near) discard;
    fragColor = uColor;
}
)";

}  // namespace engine::shaders

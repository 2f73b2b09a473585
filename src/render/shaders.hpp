#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
namespace vr::render::shaders {

// Lit, coloured, optionally textured and light-mapped meshes, drawn instanced.
inline constexpr const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec3 iNormal0;
layout(location = 8) in vec3 iNormal1;
layout(location = 9) in vec3 iNormal2;
layout(location = 10) in vec4 iColor;
layout(location = 11) in vec4 iScale;     // xyz: world size of the mesh's axes; w: light-mapped
layout(location = 12) in vec4 iLightmap;  // scale-offset of the light-map
uniform mat4 uViewProj;
uniform float uPlanar;                    // 1: boxes and planes tile by their faces
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
out vec2 vLmUv;
out vec4 vColor;
out float vLm;
const float kTile = 2.0;                  // metres a texture repeat covers
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(iNormal0, iNormal1, iNormal2) * aNormal;
    vec3 sp = aPos * iScale.xyz;
    vec3 an = abs(aNormal);
    vec2 planar = an.x > an.y && an.x > an.z ? sp.zy : (an.y > an.z ? sp.xz : sp.xy);
    vec2 wrapped = aUv * vec2(max(1.0, floor(3.14159 * iScale.x / kTile + 0.5)), max(1.0, floor(iScale.y / kTile + 0.5)));
    vUv = mix(wrapped, planar / kTile, uPlanar);
    vLmUv = aUv * iLightmap.xy + iLightmap.zw;
    vLm = iScale.w;
    vColor = iColor;
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
in vec2 vLmUv;
in vec4 vColor;
in float vLm;
uniform sampler2D uTex;
uniform sampler2D uLightmap;
uniform vec3 uEye;
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uPointCount;
uniform vec4 uPointPos[4];  // xyz, w: range
uniform vec3 uPointColor[4];
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec4 base = vColor * texture(uTex, vUv);
    float lm = vLm > 0.5 ? texture(uLightmap, vLmUv).r : 1.0;
    vec3 light = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uLightColor * max(dot(n, -uLightDir), 0.0) * lm;
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float att = clamp(1.0 - length(d) / uPointPos[i].w, 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * att * att;
    }
    vec3 col = base.rgb * light * mix(0.85, 1.0, lm);
    float dist = length(vWorld - uEye) * uFogDensity;
    col = mix(col, uFogColor, 1.0 - exp(-dist * dist));
    fragColor = vec4(col, base.a);
}
)";

// The sky: a gradient from the horizon to the zenith with the sun, behind everything.
inline constexpr const char* kSkyVertex = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;   // toward the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - uEye);
    float up = dir.y;
    vec3 col = up >= 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6))
                         : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    float sun = max(dot(dir, uSunDir), 0.0);
    col += uSunColor * (pow(sun, 900.0) * 2.0 + pow(sun, 12.0) * 0.15);
    fragColor = vec4(col, 1.0);
}
)";

// Soft round shadows on the ground under the bicycle and vehicles.
inline constexpr const char* kBlobVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;  // -1..1
uniform mat4 uViewProj;
uniform vec3 uCentre;
uniform vec2 uHalf;
out vec2 vP;
void main() {
    vP = aCorner;
    gl_Position = uViewProj * vec4(uCentre + vec3(aCorner.x * uHalf.x, 0.0, aCorner.y * uHalf.y), 1.0);
}
)";

inline constexpr const char* kBlobFragment = R"(#version 300 es
precision mediump float;
in vec2 vP;
uniform float uAlpha;
out vec4 fragColor;
void main() {
    float r = length(vP);
    fragColor = vec4(0.0, 0.0, 0.0, uAlpha * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

// Trails (skid marks): coloured ribbons, fogged like the meshes.
inline constexpr const char* kTrailVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vColor = aColor;
    vWorld = aPos;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kTrailFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    float dist = length(vWorld - uEye) * uFogDensity;
    fragColor = vec4(mix(vColor.rgb, uFogColor, 1.0 - exp(-dist * dist)), vColor.a);
}
)";

// The UI: screen-space quads; kind 1 samples glyph coverage from the atlas's red channel.
inline constexpr const char* kUiVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aKind;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out float vKind;
void main() {
    vUv = aUv;
    vColor = aColor;
    vKind = aKind;
    gl_Position = uProj * vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vKind;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTex, vUv);
    vec4 c = vKind > 0.5 ? vec4(1.0, 1.0, 1.0, t.r) : t;
    fragColor = c * vColor;
}
)";

}  // namespace vr::render::shaders

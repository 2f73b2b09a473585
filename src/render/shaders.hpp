#pragma once
// GLSL ES 3.00 sources of the renderer's programs.
//
// Every fragment stage works at high precision: Mesa's software GL pays
// dearly for mediump (half floats), the fog alone cost three times the rest
// of a road pixel; GLES 3 guarantees highp in fragment shaders, and these are
// a handful of operations a pixel.
namespace vr::render::shaders {

// Fog: 1 - exp(-f*f) for f = depth * density, without exp. Software GL
// turns exp and pow into a library call per pixel (most of the fog's cost);
// exp(-u) is (1 / e(u/4))^4 with e a 4th-order series, within 0.0003 of it for
// every u >= 0 and falling to 0 as u grows, so the horizon still fades fully.
// Opens the fragment stages that use it, precision included.
inline constexpr const char* kFogFunction = R"(
precision highp float;
float fogAmount(float depth, float density) {
    float f = max(depth, 0.0) * density;
    float v = min(f * f * 0.25, 16.0);  // past that it is fog through
    float r = 1.0 / (1.0 + v * (1.0 + v * (0.5 + v * (0.16666667 + v * 0.041666667))));
    r *= r;
    return 1.0 - r * r;
}
)";

// Lit, coloured, optionally textured and light-mapped meshes, drawn instanced.
// Light is worked out per vertex (the meshes are flat-faced or finely
// curved), fog per pixel from the interpolated view depth; the fragment shader
// stays small because software GL pays for every pixel. The fragment stage
// is compiled after kFogFunction.
// Both stages are compiled with TEXTURED, LIGHTMAP and/or POINT_LIGHTS
// defined for the renderers that need them.
inline constexpr const char* kMeshVertex = R"(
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
layout(location = 11) in vec4 iScale;     // xyz: world size of the mesh's axes; w: 1 light-mapped, -1 glowing (unlit)
layout(location = 12) in vec4 iLightmap;  // scale-offset of the light-map
uniform mat4 uViewProj;
uniform vec3 uEye;
uniform vec3 uViewDir;                    // the camera's forward
uniform float uPlanar;                    // 1: boxes and planes tile by their faces
uniform vec3 uLightDir;                   // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform int uPointCount;
uniform vec4 uPointPos[4];                // xyz, w: range
uniform vec3 uPointColor[4];
out vec2 vUv;
out vec2 vLmUv;
out vec4 vColor;                          // lit colour: the light-map's part apart
out vec3 vDirect;                         // the sun's light on the colour, which the light-map shades
out float vDistance;
const float kTile = 2.0;                  // metres a texture repeat covers
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
#ifdef TEXTURED
    vec3 sp = aPos * iScale.xyz;
    vec3 an = abs(aNormal);
    vec2 planar = an.x > an.y && an.x > an.z ? sp.zy : (an.y > an.z ? sp.xz : sp.xy);
    vec2 wrapped = aUv * vec2(max(1.0, floor(3.14159 * iScale.x / kTile + 0.5)), max(1.0, floor(iScale.y / kTile + 0.5)));
    vUv = mix(wrapped, planar / kTile, uPlanar);
#endif
#ifdef LIGHTMAP
    vLmUv = aUv * iLightmap.xy + iLightmap.zw;
#endif
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 direct = uLightColor * max(dot(n, -uLightDir), 0.0);
#ifdef POINT_LIGHTS
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - world.xyz;
        float att = clamp(1.0 - length(d) / uPointPos[i].w, 0.0, 1.0);
        ambient += uPointColor[i] * max(dot(n, normalize(d)), 0.0) * att * att;
    }
#endif
    if (iScale.w < -0.5) {  // fire, sparks and streaks shine by themselves
        ambient = vec3(1.0);
        direct = vec3(0.0);
    }
    // The colour goes into the light here, so a pixel interpolates one colour, not three.
#ifdef LIGHTMAP
    vColor = vec4(iColor.rgb * ambient, iColor.a);
    vDirect = iColor.rgb * direct;
#else
    vColor = vec4(iColor.rgb * (ambient + direct), iColor.a);
#endif
    // Depth along the view, unlike the distance, interpolates exactly across a
    // long face; unclamped, so a face reaching behind the eye keeps it exact.
    vDistance = dot(world.xyz - uEye, uViewDir);
    gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec2 vUv;
in vec2 vLmUv;
in vec4 vColor;
in vec3 vDirect;
in highp float vDistance;
uniform sampler2D uTex;
uniform sampler2D uLightmap;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
    vec4 tex = texture(uTex, vUv);
#else
    const vec4 tex = vec4(1.0);
#endif
#ifdef LIGHTMAP
    float lm = texture(uLightmap, vLmUv).r;
    vec3 col = tex.rgb * (vColor.rgb + vDirect * lm) * (0.85 + 0.15 * lm);
#else
    vec3 col = tex.rgb * vColor.rgb;
#endif
    float alpha = tex.a * vColor.a;
    fragColor = vec4(mix(col, uFogColor, fogAmount(vDistance, uFogDensity)), alpha);
}
)";

// The sky: a gradient from the horizon to the zenith with the sun, behind everything.
inline constexpr const char* kSkyVertex = R"(#version 300 es
uniform mat4 uInvViewProj;
out vec4 vFar;  // the far plane's point, homogeneous: linear across the screen
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);  // at the far plane: drawn last, only where nothing else is
}
)";

inline constexpr const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec4 vFar;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;   // toward the sun
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - uEye);
    float up = dir.y;
    // up^0.6 as a quartic in up^0.25 (within 0.0005; two square roots instead of pow).
    float q = sqrt(sqrt(clamp(up, 0.0, 1.0)));
    float rise = q * (-0.020482 + q * (0.501688 + q * (0.668751 - q * 0.150431)));
    vec3 col = up >= 0.0 ? mix(uHorizon, uZenith, clamp(rise, 0.0, 1.0))
                         : mix(uHorizon, uGround, clamp(-up * 6.0, 0.0, 1.0));
    float sun = max(dot(dir, uSunDir), 0.0);
    float s2 = sun * sun, s4 = s2 * s2, s12 = s4 * s4 * s4;
    col += uSunColor * (smoothstep(0.9993, 0.9997, sun) * 2.0 + s12 * 0.15);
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
precision highp float;
in vec2 vP;
uniform float uAlpha;
out vec4 fragColor;
void main() {
    float r = length(vP);
    fragColor = vec4(0.0, 0.0, 0.0, uAlpha * (1.0 - smoothstep(0.35, 1.0, r)));
}
)";

// Planar shadows: the casters' own meshes flattened onto the ground along the
// sun (the flattening is in the instance's model). The strength goes into the
// framebuffer's alpha first, without blending, so overlapping parts write the
// same value; then a quad over each shadow scales the colour by that alpha
// and puts the alpha back to 1, so every pixel darkens once.
inline constexpr const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 10) in vec4 iColor;     // a: what is left of the light (1: none taken)
uniform mat4 uViewProj;
out float vKeep;
void main() {
    vKeep = iColor.a;
    gl_Position = uViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
}
)";

inline constexpr const char* kShadowFragment = R"(#version 300 es
precision highp float;
in float vKeep;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0, 0.0, 0.0, vKeep);
}
)";

// The darkening: screen quads (clip space) over the shadows, blended by the destination's alpha.
inline constexpr const char* kShadowResolveVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
void main() {
    gl_Position = vec4(aPos, 0.0, 1.0);
}
)";

inline constexpr const char* kShadowResolveFragment = R"(#version 300 es
precision highp float;
out vec4 fragColor;
void main() {
    fragColor = vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// Trails (skid marks): coloured ribbons, fogged like the meshes (the
// fragment stage is compiled after kFogFunction).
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

inline constexpr const char* kTrailFragment = R"(
in vec4 vColor;
in vec3 vWorld;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;
void main() {
    fragColor = vec4(mix(vColor.rgb, uFogColor, fogAmount(length(vWorld - uEye), uFogDensity)), vColor.a);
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
precision highp float;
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

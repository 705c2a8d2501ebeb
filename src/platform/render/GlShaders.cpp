/*
 * Holds the GLSL text for the renderer's passes and turns a version-less body into source a driver
 * can compile. Assemble puts the version line, precision defaults and caller's defines in front of
 * a body; the bodies pick their variants with WATER, LIT and SHADOWS. Vertex and fragment stages
 * meet through `out` and `in` variables of the same name and type, so both sides must change
 * together. The depth drawn with the shadow pair is what the mesh fragment stage compares against,
 * so both passes need the same uLightViewProj.
 */
#include "platform/render/GlShaders.h"

namespace rv::glsl {

// The bodies carry no #version of their own, because it must come first in the source and differs
// by platform. On desktop `multisampleTextures` changes nothing, since GLSL 3.30 already has
// sampler2DMS.
std::string Assemble(bool gles, const std::string& defines, const char* body,
                     bool multisampleTextures) {
    // ES gained sampler2DMS in 3.10; naming the type in a precision line under 3.00 would fail to
    // compile, so the line is added only with the newer version.
    std::string s = !gles                 ? "#version 330 core\n"
                    : multisampleTextures ? "#version 310 es\n"
                                            "precision highp sampler2DMS;\n"
                                          : "#version 300 es\n";
    // ES fragment shaders have no default float precision, and sampler2DShadow has none in either
    // stage, so the bodies would not compile on ES without these lines.
    if (gles) {
        s += "precision highp float;\n"
             "precision highp int;\n"
             "precision highp sampler2DShadow;\n";
    }
    // Defines must come after #version and before the #ifdef tests in the body. Each body opens
    // with a line break, so the last define needs none, but several defines must be separated by
    // their own.
    return s + defines + body;
}

// Instance attributes: the model matrix (3-6) and the normal matrix (7-9).
const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec3 aNormal0;
layout(location = 8) in vec3 aNormal1;
layout(location = 9) in vec3 aNormal2;

uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uTexScale;
uniform float uTime;
uniform float uWaveHeight;
uniform float uWaveSpeed;
uniform float uNormalOffset;

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vLight;

void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    mat3 normalMatrix = mat3(aNormal0, aNormal1, aNormal2);
    vec4 world = model * vec4(aPosition, 1.0);
    vec3 n = normalize(normalMatrix * aNormal);
#ifdef WATER
    float phase = uTime * uWaveSpeed * 6.2831853;
    float a = world.x * 0.9 + phase;
    float b = world.z * 1.3 + phase * 0.8;
    world.y += (sin(a) + cos(b)) * 0.5 * uWaveHeight;
    vec2 slope = vec2(cos(a) * 0.9, -sin(b) * 1.3) * 0.5 * uWaveHeight;
    n = normalize(vec3(-slope.x, 1.0, -slope.y));
#endif
    vWorld = world.xyz;
    vNormal = n;
    vUv = aUv * uTexScale;
    vLight = uLightViewProj * vec4(world.xyz + n * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
}
)";

// Lightness averages a 3x3 block of depth comparisons, then fades the result by uShadowStrength: 6
// of 9 lit at strength 0.5 gives mix(1, 0.667, 0.5), about 0.83. Points outside the map's sides or
// beyond its far end count as lit. Shadow dims the sun's diffuse and highlight but not the ambient
// or emission. Fog rises linearly from start to end, so 10 and 30 give 0.5 at distance 20; the
// max() avoids dividing by zero when the two are equal.
const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vLight;
out vec4 oColor;

uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uEmission;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uCameraPos;
uniform float uSpecular;
uniform float uShininess;
uniform vec3 uFogColor;
uniform vec3 uFog;  // start, end, on
uniform float uShadowStrength;
uniform float uShadowBias;
uniform vec2 uShadowTexel;
uniform vec4 uWaterTint;
uniform float uTime;
#ifdef SHADOWS
uniform sampler2DShadow uShadowMap;
#endif

float Lightness() {
#ifdef SHADOWS
    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;
    if (uShadowStrength <= 0.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) {
        return 1.0;
    }
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y) {
        for (int x = -1; x <= 1; ++x) {
            lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadowTexel,
                                            p.z - uShadowBias));
        }
    }
    return mix(1.0, lit / 9.0, uShadowStrength);
#else
    return 1.0;
#endif
}

void main() {
    vec4 base = uColor * texture(uMainTex, vUv);
#ifdef WATER
    float drift = 0.5 + 0.5 * sin(uTime * 0.6 + vWorld.x * 0.15 + vWorld.z * 0.1);
    base = mix(base, uWaterTint, drift * 0.6);
#endif
    vec3 color = base.rgb;
#ifdef LIT
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) {
        n = -n;
    }
    vec3 toSun = -uSunDir;
    float diffuse = max(dot(n, toSun), 0.0);
    float light = Lightness();
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    vec3 toEye = normalize(uCameraPos - vWorld);
    vec3 halfway = normalize(toSun + toEye);
    float highlight = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), uShininess) * uSpecular : 0.0;
    color = base.rgb * (ambient + uSunColor * diffuse * light) + uSunColor * highlight * light;
#endif
    color += uEmission.rgb;
    float dist = length(uCameraPos - vWorld);
    float fog = uFog.z * clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    oColor = vec4(mix(color, uFogColor, fog), base.a);
}
)";

// Uses the same attribute locations as kMeshVertex, 0 and 3-6, so one vertex layout can feed both.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)";

// Depth is written without any shader output, so an empty main is enough.
const char* const kShadowFragment = R"(
void main() {}
)";

// The hull is pushed out on screen: each vertex moves `uWidth` pixels along
// the screen direction of its offset from the mesh's centre, which keeps
// hard-edged meshes free of gaps at their corners.
const char* const kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uViewProj;
uniform vec3 uCenter;
uniform float uWidth;
uniform vec2 uViewport;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 clip = uViewProj * model * vec4(aPosition, 1.0);
    vec3 dir = aPosition - uCenter;
    if (dot(dir, dir) < 1e-10) {
        dir = aNormal;
    }
    vec4 clip2 = uViewProj * model * vec4(aPosition + normalize(dir) * 0.01, 1.0);
    if (clip.w > 0.0 && clip2.w > 0.0) {
        vec2 d = (clip2.xy / clip2.w - clip.xy / clip.w) * uViewport;
        float len = length(d);
        if (len > 1e-6) {
            clip.xy += d / len * uWidth * 2.0 / uViewport * clip.w;
        }
    }
    gl_Position = clip;
}
)";

// Takes no light or fog, so the outline keeps its colour at any distance.
const char* const kOutlineFragment = R"(
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; }
)";

// Positions are already in world space, so there is no model matrix. Locations 1 and 2 hold the UV
// and colour here, unlike the mesh layout, so the two cannot share a vertex setup.
const char* const kQuadVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vWorld = aPosition;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// With uSoft above 0.5 the texture is ignored and the quad becomes a round blob. Its radius r is 0
// at the centre and 1 at the middle of an edge; alpha is full up to 0.45 and gone at 1. A UV of
// (0.8625, 0.5) gives r = 0.725, halfway, so alpha is halved.
const char* const kQuadFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
out vec4 oColor;
uniform sampler2D uMainTex;
uniform float uSoft;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform vec3 uFog;
void main() {
    vec4 c = vColor;
    if (uSoft > 0.5) {
        float r = length(vUv * 2.0 - 1.0);
        c.a *= 1.0 - smoothstep(0.45, 1.0, r);
    } else {
        c *= texture(uMainTex, vUv);
    }
    float dist = length(uCameraPos - vWorld);
    float fog = uFog.z * clamp((dist - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    oColor = vec4(mix(c.rgb, uFogColor, fog), c.a);
}
)";

// Maps 0..uScreen to -1..1 without flipping y, so (0, 0) lands at clip-space (-1, -1). On an 800
// by 600 screen, (200, 150) becomes (-0.5, -0.5). uScreen must not be zero on either axis.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The texture is always sampled, so a plain coloured fill needs a white texel bound.
const char* const kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
uniform sampler2D uMainTex;
void main() { oColor = vColor * texture(uMainTex, vUv); }
)";

// The screen's samples averaged into the window: one triangle over it all.
const char* const kResolveVertex = R"(
void main() {
    vec2 corner = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Reads the texel at the fragment's own window position, so source and target must line up pixel
// for pixel. uSamples must be at least 1 and no more than the texture's sample count: zero divides
// by zero, and fetching past the last sample is undefined. With four samples, three at 1.0 and one
// at 0.0 give 0.75.
const char* const kResolveFragment = R"(
uniform sampler2DMS uScreen;
uniform int uSamples;
out vec4 oColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uSamples; ++i) {
        sum += texelFetch(uScreen, p, i);
    }
    oColor = sum / float(uSamples);
}
)";

}  // namespace rv::glsl

// The GLSL sources of the renderer's programs.
#include "platform/render/gl_shaders.hpp"

namespace zv::shaders {

// Holds the GLSL bodies that GlRenderer::Impl::init() builds into the mesh, shadow, sky and sprite
// programs. This first piece goes in front of three of the fragment shaders, so fog and sky take
// their colour from the same skyHaze(). Attribute locations are fixed by number and must match the
// pointers set in gl_renderer.cpp and gl_resources.cpp: 0 to 2 for vertex data, 3 to 9 for the
// object. Below the horizon the gradient turns to ground colour quickly: d.y = -0.05 is already
// 0.6 of the way, and -1/12 all of it.
const char* const kSkyCommon = R"(
uniform vec3 uSkyZenith;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyGround;
uniform vec3 uSunDir;     // where sunlight travels
uniform vec3 uSunColor;
vec3 skyGradient(vec3 d) {
  if (d.y >= 0.0) return mix(uSkyHorizon, uSkyZenith, pow(d.y, 0.55));
  return mix(uSkyHorizon, uSkyGround, min(1.0, -d.y * 12.0));
}
// The horizon brightens towards the sun; fog takes the same colour, so far
// buildings melt into the sky instead of into a flat grey.
vec3 skyHaze(vec3 d) {
  float s = max(dot(d, -uSunDir), 0.0);
  return skyGradient(d) + uSunColor * (pow(s, 8.0) * 0.12);
}
)";

// Works in world space, so merged vertices pass through with an identity matrix. The normal
// shortcut needs matrix columns at right angles: a scale of 2 along x gives 2 / 4 = 1/2, as the
// inverse transpose would. The shadow offset is 0.6 texels where the surface faces the sun, 1.8 at
// ndl = 0.5 and 3 where it grazes. shadowAt() reads the result as 0 to 1 texture coordinates, so
// uShadowMatrix must include the step from clip space.
const char* const kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmissive;  // rgb, surface kind in w
layout(location = 9) in vec4 iParams;    // window spacing xy, share lit, unused
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec3 uSunDir;
uniform float uShadowNormalOffset;  // one shadow-map texel, in world units
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vEmissive;
out vec4 vParams;
out vec4 vShadow;
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec4 wp = m * vec4(aPos, 1.0);
  vWorld = wp.xyz;
  // For a placement of rotation and scale the inverse transpose is the
  // matrix itself divided by the squared scales: far cheaper per vertex than
  // inverting, which software GL does on the CPU for every vertex.
  mat3 m3 = mat3(m);
  vec3 s2 = vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
  vNormal = m3 * (aNormal / max(s2, vec3(1e-12)));
  vColor = aColor * iColor;
  vEmissive = iEmissive;
  vParams = iParams;
  // The shadow lookup starts a little off the surface, along its normal
  // turned to the sun, and further the more the surface grazes the light:
  // a surface then never shadows itself in stripes (acne).
  vec3 ln = normalize(vNormal);
  float ndl = dot(ln, -uSunDir);
  if (ndl < 0.0) { ln = -ln; ndl = -ndl; }
  vShadow = uShadowMatrix * (wp + vec4(ln * uShadowNormalOffset * (0.6 + 2.4 * (1.0 - ndl)), 0.0));
  gl_Position = uViewProj * wp;
}
)";

// Kind 1 is drawn unlit, kind 2 gets windows, any other is plainly lit. The test on n.y keeps
// windows off roofs, where the cross product with the up vector would shrink to nothing. A cell is
// lit when its hash is at most the share in vParams.z, so 0.3 lights roughly three in ten. Shadows
// average four taps and fade over the map's outer tenth: at 0.05 from the edge they have half
// strength. Fog starting at 100 with density 0.01 covers 1 - exp(-1), about 63%, at distance 200.
const char* const kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vEmissive;
in vec4 vParams;
in vec4 vShadow;
uniform vec3 uCamPos;
uniform vec3 uAmbSky;
uniform vec3 uAmbGround;
uniform vec4 uFog;  // on, start, density, unused
uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
out vec4 fragColor;

float hash(vec2 p) {
  p = fract(p * vec2(123.34, 456.21));
  p += dot(p, p + 45.32);
  return fract(p.x * p.y);
}

float shadowAt() {
  if (uShadowOn == 0) return 1.0;
  vec3 s = vShadow.xyz / vShadow.w;
  if (s.x <= 0.0 || s.x >= 1.0 || s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0) return 1.0;
  float sum = 0.0;
  for (int i = -1; i <= 1; i += 2)
    for (int j = -1; j <= 1; j += 2)
      sum += texture(uShadowMap, vec3(s.xy + vec2(float(i), float(j)) * 0.5 * uShadowTexel, s.z));
  // Fade out towards the map's edge so its end is never a line on the ground.
  float edge = min(min(s.x, 1.0 - s.x), min(s.y, 1.0 - s.y));
  return mix(1.0, sum * 0.25, smoothstep(0.0, 0.1, edge));
}

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = vColor.rgb;
  int kind = int(vEmissive.w + 0.5);
  vec3 glow = vEmissive.rgb;
  vec3 view = normalize(vWorld - uCamPos);
  float gloss = 0.0;
  if (kind == 2 && abs(n.y) < 0.5) {
    // A grid of windows on the facade: columns along the wall, one row a floor.
    vec3 t = normalize(cross(vec3(0.0, 1.0, 0.0), n));
    vec2 uv = vec2(dot(vWorld, t) / vParams.x, vWorld.y / vParams.y);
    vec2 cell = floor(uv);
    vec2 f = fract(uv);
    vec2 w = max(fwidth(uv), vec2(1e-4));
    vec2 inside = smoothstep(vec2(0.22, 0.28) - w, vec2(0.22, 0.28) + w, f) *
                  (1.0 - smoothstep(vec2(0.78, 0.82) - w, vec2(0.78, 0.82) + w, f));
    float win = inside.x * inside.y;
    // Far away the grid is finer than a pixel: fade to its average.
    float far = smoothstep(0.35, 0.8, max(w.x, w.y));
    win = mix(win, 0.33, far);
    float lit = step(hash(cell + floor(vWorld.xz / 40.0)), vParams.z);
    vec3 glass = mix(vec3(0.10, 0.14, 0.20), skyHaze(reflect(view, n)) * 0.55, 0.35);
    vec3 lamp = vec3(1.0, 0.82, 0.52) * 0.9;
    base = mix(base, glass, win);
    glow += lamp * lit * win * (1.0 - far * 0.6);
    gloss = win;
  }
  float ndl = max(dot(n, -uSunDir), 0.0);
  vec3 amb = mix(uAmbGround, uAmbSky, n.y * 0.5 + 0.5);
  vec3 col;
  if (kind == 1) col = base + glow;
  else {
    float sh = ndl > 0.0 ? shadowAt() : 1.0;
    col = base * (amb + uSunColor * ndl * sh) + glow;
    float shine = pow(max(dot(reflect(-uSunDir, n), -view), 0.0), 40.0) * gloss;
    col += uSunColor * shine * 0.5 * sh;
  }
  if (uFog.x > 0.5) {
    float d = max(length(vWorld - uCamPos) - uFog.y, 0.0);
    float k = 1.0 - exp(-d * uFog.z);
    col = mix(col, skyHaze(vec3(view.x, max(view.y, 0.0), view.z)), k);
  }
  fragColor = vec4(col, vColor.a);
}
)";

// Uses the attribute locations of kMeshVs, so the same vertex arrays serve both programs,
// instanced or with constant attributes.
const char* const kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iM0;
layout(location = 4) in vec4 iM1;
layout(location = 5) in vec4 iM2;
layout(location = 6) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)); }
)";

// The shadow map needs only depth, which rasterising supplies; the colour is there because
// program() links two stages.
const char* const kShadowFs = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Vertices 0, 1 and 2 land on (-1,-1), (3,-1) and (-1,3): one triangle that covers the screen with
// no seam and no vertex buffer. Its depth is exactly 1, so against a depth buffer cleared to 1 a
// GL_LESS test would reject it.
const char* const kSkyVs = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray is normalised per pixel, as interpolation does not keep unit length. The disc's
// edge is about a pixel soft, and the floor of 1e-5 keeps the two smoothstep limits apart. The
// disc is cut off just below the horizon, at d.y = -0.02. The noise stays within half an eight-bit
// step either way.
const char* const kSkyFs = R"(
in vec2 vNdc;
uniform vec3 uCamRight;  // scaled by the half-width of the view at distance 1
uniform vec3 uCamUp;
uniform vec3 uCamFwd;
uniform float uSunCos;   // cosine of the sun disc's radius
out vec4 fragColor;
void main() {
  vec3 d = normalize(uCamFwd + vNdc.x * uCamRight + vNdc.y * uCamUp);
  vec3 col = skyHaze(d);
  float s = dot(d, -uSunDir);
  float w = max(fwidth(s), 1e-5);
  float disc = smoothstep(uSunCos - w, uSunCos + w, s);
  col += uSunColor * (pow(max(s, 0.0), 300.0) * 0.35);
  col = mix(col, vec3(1.0, 0.98, 0.92) * 1.3, disc * step(0.0, d.y + 0.02));
  // A little noise breaks the gradient's eight-bit bands.
  vec2 q = fract(gl_FragCoord.xy * vec2(0.1031, 0.1030));
  q += dot(q, q.yx + 33.33);
  col += (fract((q.x + q.y) * q.x) - 0.5) / 255.0;
  fragColor = vec4(col, 1.0);
}
)";

// Corners arrive already placed in world space, so there is no object matrix, and the fog distance
// can use the position as it is.
const char* const kSpriteVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
out vec3 vWorld;
void main() {
  vUv = aUv;
  vColor = aColor;
  vWorld = aPos;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The uv has to be centred on zero: full strength up to 0.35, nothing from 1 on, which hides the
// quad's corners. The sign of alpha lets both kinds share one draw and one blend of ONE,
// ONE_MINUS_SRC_ALPHA: at the centre without fog, -0.5 adds half the colour and keeps the
// background whole, while 0.5 adds the same and halves it. Here fog is the share that remains, the
// reverse of k in kMeshFs.
const char* const kSpriteFs = R"(
in vec2 vUv;
in vec4 vColor;  // alpha < 0: glowing (added), else covering
in vec3 vWorld;
uniform vec3 uCamPos;
uniform vec4 uFog;
out vec4 fragColor;
void main() {
  float r = length(vUv);
  float soft = 1.0 - smoothstep(0.35, 1.0, r);
  float a = abs(vColor.a) * soft;
  float fog = 1.0;
  if (uFog.x > 0.5) fog = exp(-max(length(vWorld - uCamPos) - uFog.y, 0.0) * uFog.z);
  vec3 c = vColor.rgb;
  // Premultiplied: a glowing sprite writes no coverage, so it only adds light.
  if (vColor.a < 0.0) fragColor = vec4(c * a * fog, 0.0);
  else {
    vec3 v = normalize(vWorld - uCamPos);
    c = mix(skyHaze(vec3(v.x, max(v.y, 0.0), v.z)), c, fog);
    fragColor = vec4(c * a, a);
  }
}
)";

}  // namespace zv::shaders

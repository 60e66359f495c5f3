// The GLSL sources of the renderer's programs: meshes (lit, fogged, shadowed,
// with lit windows on facades), the shadow map, the sky and the sprites of
// lines and particles. Written once for GLSL 3.30 core and GLSL ES 3.00; the
// #version line (and the precision line ES needs) is put in front at load.
// kSkyCommon goes in front of every fragment shader but the shadow map's.
#pragma once

namespace zv::shaders {

extern const char* const kSkyCommon;  // sky gradient and haze towards the sun
extern const char* const kMeshVs;
extern const char* const kMeshFs;
extern const char* const kShadowVs;
extern const char* const kShadowFs;
extern const char* const kSkyVs;
extern const char* const kSkyFs;
extern const char* const kSpriteVs;
extern const char* const kSpriteFs;

}  // namespace zv::shaders

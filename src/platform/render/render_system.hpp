// The renderer of one scene: the world's render settings (sky, ambient light,
// fog) and every camera, light, mesh, line and particle emitter that is
// enabled in it. render() draws each camera in depth order (window only);
// headless the lists and settings exist and nothing touches GL.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/object/scene_system.hpp"

namespace zv {

class World;
class Camera;
class Light;
class MeshRenderer;
class LineRenderer;
class ParticleEmitter;

struct RenderSettings {
  // Sky: a gradient from the horizon up to the zenith, the ground colour
  // below the horizon, and a sun disc where the sun is.
  Vec3 skyZenith{0.24f, 0.46f, 0.78f};
  Vec3 skyHorizon{0.72f, 0.83f, 0.93f};
  Vec3 skyGround{0.36f, 0.37f, 0.36f};
  float sunDiscSize = 1.2f;  // degrees across
  // Ambient light from above and below.
  Vec3 ambientSky{0.42f, 0.5f, 0.62f};
  Vec3 ambientGround{0.25f, 0.23f, 0.2f};
  // Distance fog towards the horizon colour: none before fogStart, then
  // exponential with fogDensity per world unit.
  bool fog = true;
  float fogStart = 60.0f;
  float fogDensity = 0.0009f;
  // The sun when no Light is enabled.
  Vec3 defaultSunDirection{-0.4f, -0.75f, 0.5f};
  Vec3 defaultSunColor{1.0f, 0.96f, 0.88f};
  // Objects whose bounding sphere would be smaller than this many pixels
  // across its radius are not drawn (0 draws everything).
  float minPixelRadius = 0.5f;
  // Draws repeated meshes in one call each; off draws every object alone.
  bool instancing = true;
  // Small meshes drawn at most three times in a pass go out together, put
  // into world space on the CPU, in one call per kind of surface.
  bool mergeSmallMeshes = true;
  // One shadow map around the main camera.
  bool shadows = true;
  float shadowDistance = 120.0f;  // world units covered around the view
  int shadowMapSize = 2048;
  // Height of the scene's ground: through the scope the shadows go where the
  // view's centre falls to it when no nearer object is in the way.
  float groundLevel = 0.0f;
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int objectsDrawn = 0;
  int objectsCulled = 0;
  long triangles = 0;
  int particles = 0;
  int lines = 0;
};

class RenderSystem : public SceneSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  World& world() const { return world_; }
  RenderSettings& settings() { return settings_; }
  const RenderSettings& settings() const { return settings_; }
  const RenderStats& stats() const { return stats_; }

  // Enabled components, in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  std::vector<Camera*> camerasByDepth() const;
  const std::vector<Light*>& lights() const { return lights_; }
  const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
  const std::vector<LineRenderer*>& lines() const { return lines_; }
  const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }

  // The brightest enabled light, else null.
  Light* sun() const;
  Vec3 sunDirection() const;  // where the light travels
  Vec3 sunColor() const;      // colour times intensity

  // Sky colour seen along a direction (the sky pass and the fog use it).
  Vec3 skyColor(const Vec3& direction) const;

  void render() override;
  int order() const override { return -100; }  // 3D before any UI
  // Lets go of every list at once: the world's objects leave after this
  // without each one being looked for.
  void worldClosing() override;

  // Components add and remove themselves as they are enabled and disabled.
  void add(Camera* c);
  void remove(Camera* c);
  void add(Light* l);
  void remove(Light* l);
  void add(MeshRenderer* m);
  void remove(MeshRenderer* m);
  void add(LineRenderer* l);
  void remove(LineRenderer* l);
  void add(ParticleEmitter* p);
  void remove(ParticleEmitter* p);

 private:
  World& world_;
  RenderSettings settings_;
  RenderStats stats_;
  friend class GlRenderer;
  std::vector<Camera*> cameras_;
  std::vector<Light*> lights_;
  std::vector<MeshRenderer*> meshes_;
  // Each render system's own number, which a renderer it lists keeps, to tell
  // at once whether one is listed (a city or a crowd lists tens of thousands
  // as it is built) with nothing to let go of when the world closes. A
  // number, not the address: a renderer kept across a load still holds the
  // last scene's, and the next system may be made where that one was.
  static inline unsigned lastNumber_ = 0;
  unsigned number_ = ++lastNumber_;
  std::vector<LineRenderer*> lines_;
  std::vector<ParticleEmitter*> emitters_;
  bool closing_ = false;
};

// The render system of a world, made on first use.
RenderSystem& renderSystem(World& world);

}  // namespace zv

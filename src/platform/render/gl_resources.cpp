// The GL objects behind meshes and render textures, made when first drawn
// and let go a little after their source is gone, and the per-object
// instance data of the mesh shader.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "platform/render/gl_renderer_impl.hpp"

namespace zv {

using namespace gl;

// Position, normal and colour of a mesh vertex, read from the bound array
// buffer into the bound vertex array: attributes 0, 1 and 2 of the mesh shader.
void gl::bindMeshVertexLayout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
}

// Finds the mesh's buffers by id or builds them on first use. The returned pointer stays good
// while other meshes are added, since unordered_map does not move its elements, so a Batch can
// hold it through a pass; only purge() ends it. Building leaves no vertex array bound, so callers
// bind the mesh afterwards.
const GpuMesh* GlRenderer::Impl::gpuMesh(const MeshRef& mesh) {
  auto it = meshes.find(mesh->id());
  if (it != meshes.end()) return &it->second;
  GpuMesh g;
  g.source = mesh;
  // The entry is stored even so, which makes the message appear once for the mesh and not every
  // frame.
  if (mesh->released())
    engine.log().error("renderer: mesh '" + mesh->name() + "' was let go on the CPU and cannot be drawn again here");
  const IndexedMesh shared = shareCorners(mesh->vertices());
  g.count = static_cast<GLsizei>(shared.indices.size());
  glGenVertexArrays(1, &g.vao);
  glGenBuffers(1, &g.vbo);
  glGenBuffers(1, &g.ebo);
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shared.vertices.size() * sizeof(Vertex)),
               shared.vertices.data(), GL_STATIC_DRAW);
  bindMeshVertexLayout();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
  // 65536 corners have 65535 as their highest index, the last that fits 16 bits; one corner more
  // would wrap to 0.
  if (shared.vertices.size() <= 0x10000) {
    std::vector<uint16_t> narrow(shared.indices.begin(), shared.indices.end());
    g.indexType = GL_UNSIGNED_SHORT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(narrow.size() * sizeof(uint16_t)), narrow.data(),
                 GL_STATIC_DRAW);
  } else {
    g.indexType = GL_UNSIGNED_INT;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(shared.indices.size() * sizeof(uint32_t)),
                 shared.indices.data(), GL_STATIC_DRAW);
  }
  // The per-object attributes come from the instance buffer when drawing
  // instanced and from constant attribute values otherwise.
  pointInstances(0);
  // One step per instance instead of per vertex. The divisor stays with the vertex array, so later
  // calls of pointInstances() need not set it again.
  for (GLuint i = 0; i < 7; ++i) glVertexAttribDivisor(3 + i, 1);
  glBindVertexArray(0);
  // Only now may the CPU copy go: shareCorners() has read it and glBufferData has copied the
  // result.
  mesh->releaseVertices();
  return &meshes.emplace(mesh->id(), std::move(g)).first->second;
}

// The switch belongs to the bound vertex array, not to the context, so it has to be set for each
// mesh that changes between instanced and constant attributes.
void GlRenderer::Impl::setInstanceArrays(bool on) {
  for (GLuint i = 3; i < 10; ++i) {
    if (on) glEnableVertexAttribArray(i);
    else glDisableVertexAttribArray(i);
  }
}

// The weak pointers keep no source alive; they only tell when it is gone. The GL names are deleted
// before the entry is erased, as nothing else records them.
void GlRenderer::Impl::purge() {
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.source.expired()) {
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ebo);
      glDeleteVertexArrays(1, &it->second.vao);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = targets.begin(); it != targets.end();) {
    if (it->second.source.expired()) {
      freeTarget(it->second);
      it = targets.erase(it);
    } else {
      ++it;
    }
  }
}

// Gives the framebuffer for a render texture, rebuilt when its size has changed. A rebuild leaves
// the new framebuffer bound while a reuse binds nothing, so callers must bind it themselves.
GpuTarget* GlRenderer::Impl::target(const RenderTextureRef& rt) {
  GpuTarget& t = targets[rt.get()];
  // A texture made where a freed one lived must not inherit its framebuffer.
  bool same = !t.source.expired() && t.source.lock() == rt;
  if (t.fbo && same && t.w == rt->width() && t.h == rt->height()) {
    rt->handle_ = t.color;
    return &t;
  }
  // Clears the whole entry, so source and size have to be filled in after it.
  freeTarget(t);
  t.source = rt;
  t.w = rt->width();
  t.h = rt->height();
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.w, t.h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // GL's default minifying filter expects mipmaps, and without them the texture would count as
  // incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenRenderbuffers(1, &t.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.w, t.h);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    engine.log().error("renderer: a render texture's framebuffer is incomplete");
  rt->handle_ = t.color;
  return &t;
}

// Replaces the buffer's contents from record 0 on. Draws issued earlier still read the old
// records, as GL keeps its commands in order.
void GlRenderer::Impl::uploadInstances(const std::vector<InstanceData>& items) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  size_t bytes = items.size() * sizeof(InstanceData);
  if (bytes > instanceCapacity) {
    // Capacity is in bytes and at least doubles: after 100 records (11200 bytes), 110 records
    // (12320) make it 22400. The buffer keeps its name, so the vertex arrays that point at it stay
    // valid.
    instanceCapacity = std::max(bytes, instanceCapacity * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), items.data());
}

// Seven Vec4 fill the 112 bytes of a record, for attributes 3 to 9. With first = 2 the base is
// 224, and the colour, attribute 7, starts at 224 + 64 = 288. This stands in for a base instance,
// which GL 3.3 and ES 3.0 draws do not take.
void GlRenderer::Impl::pointInstances(size_t first) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
  const size_t base = first * sizeof(InstanceData);
  for (GLuint i = 0; i < 7; ++i)
    glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<void*>(base + sizeof(Vec4) * i));
}

void GlRenderer::Impl::drawIndexed(const GpuMesh& g, GLsizei count, long instances) {
  const long objects = std::max(instances, 1L);
  long perPart = objects;
  GLsizei run = count;
  if (softwareRaster) {
    // A mesh of 12 triangles goes out 5000 / 12 = 416 objects at a time, so 1000 objects take
    // parts of 416, 416 and 168. The inner max avoids dividing by zero, the outer one keeps a
    // large mesh at one object a part.
    perPart = std::max(1L, kFlushEvery / std::max(static_cast<long>(count / 3), 1L));
    // A multiple of 3, so no triangle is split: 12000 triangles (36000 indices) go out as 15000,
    // 15000 and 6000.
    run = static_cast<GLsizei>(std::min<long>(count, kFlushEvery * 3));
  }
  const uintptr_t indexBytes = g.indexType == GL_UNSIGNED_SHORT ? 2 : 4;
  for (long first = 0; first < objects; first += perPart) {
    const long k = std::min(perPart, objects - first);
    if (instances > 0 && perPart < objects) pointInstances(static_cast<size_t>(first));
    for (GLsizei at = 0; at < count; at += run) {
      const GLsizei n = std::min(run, count - at);
      const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(at) * indexBytes);
      if (instances > 0) glDrawElementsInstanced(GL_TRIANGLES, n, g.indexType, offset, static_cast<GLsizei>(k));
      else glDrawElements(GL_TRIANGLES, n, g.indexType, offset);
      drew(static_cast<long>(n / 3) * k);
    }
  }
  // The vertex array remembers the last part's offset; the next instanced draw expects record 0.
  if (instances > 0 && perPart < objects) pointInstances(0);
}

// On a GPU the run is the whole count, so there is one call, or none when count is 0.
void GlRenderer::Impl::drawArrays(GLint first, GLsizei count) {
  const GLsizei run = softwareRaster ? static_cast<GLsizei>(kFlushEvery * 3) : count;
  for (GLsizei at = 0; at < count; at += run) {
    const GLsizei n = std::min(run, count - at);
    glDrawArrays(GL_TRIANGLES, first + at, n);
    drew(n / 3);
  }
}

// Current attribute values belong to the context, not to a vertex array, and are read only where
// the arrays of attributes 3 to 9 are off. The matrix goes in by columns, as kMeshVs puts it
// together.
void GlRenderer::Impl::setConstantInstance(const InstanceData& d) {
  for (GLuint i = 0; i < 4; ++i) glVertexAttrib4fv(3 + i, glm::value_ptr(d.model[static_cast<int>(i)]));
  glVertexAttrib4fv(7, glm::value_ptr(d.color));
  glVertexAttrib4fv(8, glm::value_ptr(d.emissive));
  glVertexAttrib4fv(9, glm::value_ptr(d.params));
}

}  // namespace zv

#pragma once
// MeshCache: the GL copy of each engine mesh, uploaded again whenever the mesh's vertex or index version has
// moved (the game deforms its planet every frame: only the vertex buffer is sent then). Entries of meshes that
// are gone are dropped by Prune.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/sdl/gl.h"

namespace engine {
class Mesh;
}

namespace engine::sdl {

struct GpuSubMesh {
  GLenum mode = GL_TRIANGLES;
  GLsizei first = 0;  // in indices
  GLsizei count = 0;
};

struct GpuMesh {
  GlVertexArray vao;
  GlBuffer vertices;
  GlBuffer indices;
  std::uint64_t vertex_version = ~0ull;
  std::uint64_t index_version = ~0ull;
  int vertex_count = 0;
  std::vector<GpuSubMesh> submeshes;
  std::weak_ptr<const Mesh> source;
};

class MeshCache {
 public:
  // The GL mesh, brought up to date.
  GpuMesh& Get(const std::shared_ptr<Mesh>& mesh);
  void Prune();
  std::size_t Size() const { return meshes_.size(); }
  std::uint64_t VertexUploads() const { return vertex_uploads_; }

  // Interleaved vertex data as uploaded: position, normal, uv, colour (12 floats a vertex). Missing
  // attributes are zero normals (drawn unlit), zero uv and white.
  static void Interleave(const Mesh& mesh, std::vector<float>& out);

 private:
  std::map<const Mesh*, GpuMesh> meshes_;
  std::vector<float> scratch_;
  std::vector<GLuint> index_scratch_;
  std::uint64_t vertex_uploads_ = 0;
};

}  // namespace engine::sdl

/*
 * Keeps one GL vertex array and two buffers per mesh, keyed by the mesh's address, and refreshes
 * them lazily when Get is called. Get compares the stored versions with the mesh's own, so
 * vertices and indices are sent independently of each other. The returned reference points into a
 * std::map and stays valid while other meshes are added, but not after Prune erases its entry. A
 * GL context must be current for Get, while Interleave touches only memory.
 */
#include "engine/sdl/mesh_cache.h"

#include "engine/render/mesh.h"

namespace engine::sdl {

// Vertices() must hold VertexCount() entries, since positions are read without a size check. The
// other attributes count only when their length is exactly n; a shorter or longer array is
// replaced as a whole by the default, not padded.
void MeshCache::Interleave(const Mesh& mesh, std::vector<float>& out) {
  const auto n = static_cast<std::size_t>(mesh.VertexCount());
  const auto pos = mesh.Vertices();
  const auto normals = mesh.Normals();
  const auto uv = mesh.Uv();
  const auto colors = mesh.Colors();
  // The float order here must match the attribute sizes 3, 3, 2, 4 set up in Get.
  out.resize(n * 12);
  float* o = out.data();
  for (std::size_t i = 0; i < n; ++i, o += 12) {
    o[0] = pos[i].x, o[1] = pos[i].y, o[2] = pos[i].z;
    const Vector3 nm = normals.size() == n ? normals[i] : Vector3{};
    o[3] = nm.x, o[4] = nm.y, o[5] = nm.z;
    const Vector2 t = uv.size() == n ? uv[i] : Vector2{};
    o[6] = t.x, o[7] = t.y;
    const Color c = colors.size() == n ? colors[i] : Color{1, 1, 1, 1};
    o[8] = c.r, o[9] = c.g, o[10] = c.b, o[11] = c.a;
  }
}

GpuMesh& MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  GpuMesh& g = meshes_[mesh.get()];
  if (g.source.lock() != mesh) g = GpuMesh{};  // a new mesh at the address of one that is gone
  // The attribute layout is recorded once per vertex array. glVertexAttribPointer captures the
  // buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex buffer has to be bound before
  // the loop. Later uploads refill the same buffer name and leave the layout valid.
  if (!g.vao) {
    g.source = mesh;
    g.vao = MakeVertexArray();
    g.vertices = MakeBuffer();
    g.indices = MakeBuffer();
    glBindVertexArray(g.vao.Get());
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.Get());
    constexpr GLsizei kStride = 12 * sizeof(float);
    const GLint sizes[] = {3, 3, 2, 4};
    // Byte offsets come out as 0, 12, 24 and 32, and the last attribute ends at the 48-byte
    // stride.
    std::size_t offset = 0;
    for (GLuint attr = 0; attr < 4; ++attr) {
      glEnableVertexAttribArray(attr);
      glVertexAttribPointer(attr, sizes[attr], GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(offset));
      offset += static_cast<std::size_t>(sizes[attr]) * sizeof(float);
    }
    // The element buffer binding belongs to the vertex array, so it is made while the array is
    // bound and the array is released afterwards.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.Get());
    glBindVertexArray(0);
  }
  // A fresh entry holds ~0 as its version, which differs from a mesh's ordinary version numbers
  // and so forces the first upload.
  if (g.vertex_version != mesh->VertexVersion()) {
    Interleave(*mesh, scratch_);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices.Get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch_.size() * sizeof(float)), scratch_.data(),
                 GL_DYNAMIC_DRAW);
    g.vertex_version = mesh->VertexVersion();
    g.vertex_count = mesh->VertexCount();
    ++vertex_uploads_;
  }
  // All sub-meshes share one index buffer, each remembering its own range. With 6 indices in the
  // first and 3 in the second, the second gets first = 6 and count = 9 - 6 = 3.
  if (g.index_version != mesh->IndexVersion()) {
    index_scratch_.clear();
    g.submeshes.clear();
    for (int s = 0; s < mesh->SubMeshCount(); ++s) {
      GpuSubMesh sub;
      sub.first = static_cast<GLsizei>(index_scratch_.size());
      const MeshTopology topology = mesh->GetTopology(s);
      // Quads are read through GetTriangles as well, because core-profile GL has no quad
      // primitive.
      if (topology == MeshTopology::Triangles || topology == MeshTopology::Quads) {
        for (std::int32_t i : mesh->GetTriangles(s)) index_scratch_.push_back(static_cast<GLuint>(i));
        sub.mode = GL_TRIANGLES;
      } else {
        for (std::int32_t i : mesh->GetIndices(s)) index_scratch_.push_back(static_cast<GLuint>(i));
        sub.mode = topology == MeshTopology::Lines ? GL_LINES : topology == MeshTopology::LineStrip ? GL_LINE_STRIP
                                                                                                    : GL_POINTS;
      }
      sub.count = static_cast<GLsizei>(index_scratch_.size()) - sub.first;
      g.submeshes.push_back(sub);
    }
    // The vertex array is bound first so that the element buffer binding changes this mesh's array
    // and not another one left bound.
    glBindVertexArray(g.vao.Get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices.Get());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(index_scratch_.size() * sizeof(GLuint)),
                 index_scratch_.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    g.index_version = mesh->IndexVersion();
  }
  return g;
}

void MeshCache::Prune() { std::erase_if(meshes_, [](const auto& entry) { return entry.second.source.expired(); }); }

}  // namespace engine::sdl

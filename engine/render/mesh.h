#pragma once
// Mesh: vertex arrays and index lists, kept on the CPU. A headless run reads them (physics, the game's
// deformation); the desktop renderer uploads them again whenever a version counter moved.
//
// Vertex attributes are parallel arrays, one element per vertex: positions, normals, tangents, colours and four
// texture channels (0 and 1 as 2D coordinates, 2 and 3 as 4D). An attribute is either absent (empty) or has
// exactly one element per vertex: a write of the wrong length is refused with an error line, and a change of the
// vertex count drops the attributes that no longer fit. Index lists are grouped into sub-meshes, each with a
// topology; every index must name a vertex, so a list with an index out of range is refused, and sub-meshes
// that a smaller vertex array no longer covers are emptied.
//
// Bounds follow the positions: they are recomputed on every position write.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"

namespace engine {

enum class MeshTopology : std::uint8_t { Triangles, Quads, Lines, LineStrip, Points };

// An axis-aligned box.
struct Bounds {
  Vector3 center{};
  Vector3 extents{};  // half the size

  Vector3 Min() const { return center - extents; }
  Vector3 Max() const { return center + extents; }
  Vector3 Size() const { return extents * 2; }
  static Bounds FromMinMax(Vector3 min, Vector3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  bool Contains(Vector3 p) const;
  bool Intersects(const Bounds& other) const;
  void Encapsulate(Vector3 p);
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

struct SubMesh {
  MeshTopology topology = MeshTopology::Triangles;
  std::vector<std::int32_t> indices;
};

class Mesh final : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // A copy with every array, named `name` (the source's name when empty).
  std::shared_ptr<Mesh> Clone(std::string name = {}) const;

  int VertexCount() const { return static_cast<int>(vertices_.size()); }
  std::span<const Vector3> Vertices() const { return vertices_; }
  std::span<const Vector3> Normals() const { return normals_; }
  std::span<const Vector4> Tangents() const { return tangents_; }
  std::span<const Color> Colors() const { return colors_; }
  std::span<const Vector2> Uv() const { return uv_[0]; }
  // Channels 0 and 1 as 2D coordinates, 2 and 3 as 4D ones.
  std::span<const Vector2> Uv2D(int channel) const;
  std::span<const Vector4> Uv4D(int channel) const;

  // Copies into `out` (reusing its storage): no allocation once `out` is large enough.
  void GetVertices(std::vector<Vector3>& out) const { out.assign(vertices_.begin(), vertices_.end()); }

  void SetVertices(std::span<const Vector3> positions);
  bool SetNormals(std::span<const Vector3> normals);
  bool SetTangents(std::span<const Vector4> tangents);
  bool SetColors(std::span<const Color> colors);
  bool SetUv(std::span<const Vector2> uv) { return SetUv(0, uv); }
  bool SetUv(int channel, std::span<const Vector2> uv);  // channels 0, 1
  bool SetUv(int channel, std::span<const Vector4> uv);  // channels 2, 3

  // Sub-meshes. Setting the count keeps the first lists and adds empty triangle lists.
  int SubMeshCount() const { return static_cast<int>(submeshes_.size()); }
  void SetSubMeshCount(int count);
  const SubMesh& GetSubMesh(int index) const;  // an index out of range is a programming error
  MeshTopology GetTopology(int submesh) const { return GetSubMesh(submesh).topology; }
  std::span<const std::int32_t> GetIndices(int submesh) const { return GetSubMesh(submesh).indices; }
  // False (and nothing changed) when an index names no vertex, the count does not fit the topology or the
  // sub-mesh does not exist; a sub-mesh one past the last is added.
  bool SetIndices(std::span<const std::int32_t> indices, MeshTopology topology, int submesh = 0);
  bool SetTriangles(std::span<const std::int32_t> triangles, int submesh = 0) {
    return SetIndices(triangles, MeshTopology::Triangles, submesh);
  }
  // The triangles of one sub-mesh (quads split in two), or of every triangle-like sub-mesh in order.
  std::vector<std::int32_t> GetTriangles(int submesh) const;
  std::vector<std::int32_t> Triangles() const;
  int TriangleCount() const;

  // Area-weighted face normals summed per vertex and normalised. Vertices shared by faces are smoothed;
  // split vertices (same position, different index) keep normals of their own faces. A vertex of no face, or
  // of faces without area, gets (0, 0, 0).
  void RecalculateNormals();
  // SetVertices(positions) followed by RecalculateNormals() for a frame in which only the vertices listed in
  // `moved` changed (the deformation's case): the same positions, normals, bounds and version, at the cost of
  // the faces around the moved vertices. `positions` holds every vertex; the ones not listed must be where the
  // mesh has them. Falls back to the whole recompute when the mesh's normals are not the ones it last computed
  // from its own faces (set from outside, never computed, attributes or indices written since), when the
  // counts differ or an index is out of range.
  void MoveVertices(std::span<const Vector3> positions, std::span<const std::int32_t> moved);
  void RecalculateBounds();
  const Bounds& GetBounds() const { return bounds_; }

  // Every array and sub-mesh emptied; the name stays.
  void Clear();

  // Bumped by every attribute write (positions, normals, ...) and by every index write: a renderer uploads the
  // arrays again when the number it last saw has changed.
  std::uint64_t VertexVersion() const { return vertex_version_; }
  std::uint64_t IndexVersion() const { return index_version_; }

 private:
  template <class T>
  bool Fits(const std::vector<T>& values, const char* what) const;
  template <class T>
  void DropIfMismatched(std::vector<T>& values);

  std::string name_;
  // Hot: read or written every frame by deformation, physics baking and upload.
  std::vector<Vector3> vertices_;
  std::vector<Vector3> normals_;
  std::vector<Vector2> uv_[2];
  std::vector<Color> colors_;
  // Cold.
  std::vector<Vector4> tangents_;
  std::vector<Vector4> uv4_[2];  // channels 2 and 3
  std::vector<SubMesh> submeshes_;
  Bounds bounds_{};
  Vector3 bounds_min_{}, bounds_max_{};  // the corners bounds_ was made from (MoveVertices grows them)
  std::uint64_t vertex_version_ = 0;
  std::uint64_t index_version_ = 0;

  // MoveVertices' bookkeeping. The faces around each vertex as compressed rows (every corner a vertex has,
  // in the order the whole recompute visits the triangles, so a vertex's sum is added up in the same order),
  // made for one index version.
  struct FaceRows {
    std::uint64_t index_version = ~std::uint64_t{0};
    std::vector<std::int32_t> start;      // vertex v's faces are faces[start[v] .. start[v + 1])
    std::vector<std::int32_t> faces;      // triangle numbers
    std::vector<std::int32_t> triangles;  // three vertices a triangle, in visiting order
  };
  void BuildFaceRows();
  FaceRows rows_;
  // A byte each, so that the marks a move touches lie close: the wrap every 255 moves clears them.
  std::vector<std::uint8_t> seen_;        // a stamp per vertex: marked in this call when equal to stamp_
  std::vector<std::uint8_t> faces_seen_;  // the same per face: its normal was made again in this call
  // A face's normal padded to 16 bytes, so that the sums read it in one aligned load.
  struct alignas(16) KeptFaceNormal {
    Vector3 n{};
    float unused = 0;
  };
  std::vector<KeptFaceNormal> face_normals_;  // every face's normal, current with normals_ (see the versions)
  std::uint8_t stamp_ = 0;
  std::vector<std::int32_t> changed_faces_;  // the faces a move changed
  std::vector<std::int32_t> around_;         // the vertices whose normals a move recomputes
  // The versions right after the normals were last computed from the faces: equal to the current ones while
  // nothing else was written since.
  std::uint64_t face_normals_vertex_version_ = ~std::uint64_t{0};
  std::uint64_t face_normals_index_version_ = ~std::uint64_t{0};
};

// Procedural meshes. A sphere of `subdivisions` steps from an icosahedron: 10 * 4^n + 2 shared vertices
// (n = 6 gives 40,962), smooth normals, a latitude-longitude texture mapping and vertex colours of white.
// `subdivisions` is clamped to 0 .. 7.
std::shared_ptr<Mesh> MakeSphereMesh(int subdivisions, float radius = 0.5f);
// An axis-aligned cube of edge `size` centred on the origin, with split vertices per face (24).
std::shared_ptr<Mesh> MakeCubeMesh(float size = 1);
// A square of edge `size` in the x-y plane facing -z (towards a camera that looks along +z).
std::shared_ptr<Mesh> MakeQuadMesh(float size = 1);

// The shared built-in mesh of a name: "Sphere" (with `subdivisions` and `radius`), "Cube" or "Quad" (with
// `radius` as half the edge). Instances made from the same values share one mesh while anyone holds it. Null
// for an unknown name.
std::shared_ptr<Mesh> BuiltinMesh(std::string_view name, int subdivisions = 3, float radius = 0.5f);

}  // namespace engine

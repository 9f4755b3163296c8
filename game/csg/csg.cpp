/*
 * Runs boolean operations on two meshes: scene objects become models, models become checked
 * polygon lists, and each list goes into a Node whose static functions combine the two. Bad input
 * is logged and gives an empty optional instead of an exception. CorSubtract does the same work as
 * a routine and leaves its outcome in the class-wide result.
 */
#include "game/csg/csg.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace Holvane::CSG {

float CSG::s_Epsilon = CSG::k_DefaultEpsilon;
std::optional<Model> CSG::result;

// An empty model passes as an empty list; only one whose triangles all lack an area is refused.
// With 2 flat triangles out of 12 the rest are used and a warning gives the count.
std::optional<std::vector<Polygon>> SolidPolygons(const Model& model, const char* what) {
  for (const Vertex& v : model.m_Vertices) {
    if (!std::isfinite(v.m_Position.x) || !std::isfinite(v.m_Position.y) || !std::isfinite(v.m_Position.z)) {
      engine::Debug::LogError(std::string("CSG: the ") + what + " mesh has positions that are not numbers");
      return std::nullopt;
    }
  }
  std::size_t degenerate = 0;
  std::vector<Polygon> polygons = model.ToPolygons(&degenerate);
  if (polygons.empty() && degenerate > 0) {
    engine::Debug::LogError(std::string("CSG: the ") + what + " mesh is degenerate (no triangle has an area)");
    return std::nullopt;
  }
  if (degenerate > 0) {
    engine::Debug::LogWarning(std::string("CSG: ") + std::to_string(degenerate) + " triangles of the " + what +
                              " mesh have no area and are left out");
  }
  return polygons;
}

namespace {
// Only invalid_argument is turned into a log line, and its text completes the sentence "has no
// ..."; other exceptions pass through.
std::optional<Model> ModelOf(engine::SceneObject& o) {
  try {
    return Model(o);
  } catch (const std::invalid_argument& e) {
    engine::Debug::LogError(std::string("CSG: ") + o.Name() + " has no " + e.what());
    return std::nullopt;
  }
}

template <class Op>
std::optional<Model> Run(const Model& lhs, const Model& rhs, Op op) {
  auto a = SolidPolygons(lhs, "left");
  auto b = SolidPolygons(rhs, "right");
  // Tested after both sides were converted, so one call logs the problems of both meshes.
  if (!a || !b) return std::nullopt;
  // The lists are moved into the nodes, so a and b must not be used after this.
  return Model(op(Node(std::move(*a)), Node(std::move(*b))));
}

template <class Op>
std::optional<Model> Run(engine::SceneObject& lhs, engine::SceneObject& rhs, Op op) {
  auto a = ModelOf(lhs);
  auto b = ModelOf(rhs);
  if (!a || !b) return std::nullopt;
  return Run(*a, *b, op);
}
}  // namespace

std::optional<Model> CSG::Union(const Model& lhs, const Model& rhs) { return Run(lhs, rhs, &Node::UnionPolygons); }
std::optional<Model> CSG::Subtract(const Model& lhs, const Model& rhs) { return Run(lhs, rhs, &Node::SubtractPolygons); }
std::optional<Model> CSG::Intersect(const Model& lhs, const Model& rhs) { return Run(lhs, rhs, &Node::IntersectPolygons); }
std::optional<Model> CSG::Union(engine::SceneObject& lhs, engine::SceneObject& rhs) {
  return Run(lhs, rhs, &Node::UnionPolygons);
}
std::optional<Model> CSG::Subtract(engine::SceneObject& lhs, engine::SceneObject& rhs) {
  return Run(lhs, rhs, &Node::SubtractPolygons);
}
std::optional<Model> CSG::Intersect(engine::SceneObject& lhs, engine::SceneObject& rhs) {
  return Run(lhs, rhs, &Node::IntersectPolygons);
}

std::optional<Model> CSG::Perform(BooleanOp op, engine::SceneObject& lhs, engine::SceneObject& rhs) {
  switch (op) {
    case BooleanOp::Intersection: return Intersect(lhs, rhs);
    case BooleanOp::Union: return Union(lhs, rhs);
    case BooleanOp::Subtraction: return Subtract(lhs, rhs);
  }
  // Reached only for a value that is none of the three enumerators.
  return std::nullopt;
}

std::optional<Model> CSG::Perform(BooleanOp op, const Model& lhs, const Model& rhs) {
  switch (op) {
    case BooleanOp::Intersection: return Intersect(lhs, rhs);
    case BooleanOp::Union: return Union(lhs, rhs);
    case BooleanOp::Subtraction: return Subtract(lhs, rhs);
  }
  return std::nullopt;
}

engine::Routine CSG::CorSubtract(engine::SceneObject& lhs, engine::SceneObject& rhs) {
  // Cleared first, so a run that stops early leaves it empty rather than holding the previous
  // outcome.
  result.reset();
  auto ma = ModelOf(lhs);
  auto mb = ModelOf(rhs);
  if (!ma || !mb) co_return;
  // Both objects are read before the first wait in this routine; afterwards it works only on its
  // own polygons, so later changes to the meshes do not affect it.
  auto pa = SolidPolygons(*ma, "left");
  auto pb = SolidPolygons(*mb, "right");
  if (!pa || !pb) co_return;
  Node a;
  co_await a.CorBuildPolygons(std::move(*pa));
  Node b;
  co_await b.CorBuildPolygons(std::move(*pb));
  // The subtraction itself is a plain call that runs without a pause, and the result appears only
  // once it is complete. Until then a reader finds it empty.
  result = Model(Node::SubtractPolygons(std::move(a), std::move(b)));
}

}  // namespace Holvane::CSG

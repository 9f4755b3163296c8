#pragma once
// Union, difference and intersection of two meshes (in world space) through BSP trees of their polygons.
//
// An input that cannot make a solid is refused with an error line and gives no model: an object without a
// mesh, a mesh with positions that are not finite numbers, or one whose every triangle is without area.
// Triangles without area among good ones are dropped. An empty mesh is the empty solid.

#include <optional>

#include "engine/scene/routine.h"
#include "game/csg/model.h"
#include "game/csg/node.h"

namespace engine {
class SceneObject;
}

namespace Holvane::CSG {

enum class BooleanOp { Intersection = 0, Union = 1, Subtraction = 2 };

class CSG {
 public:
  static constexpr float k_DefaultEpsilon = 0.00001f;

  // The plane tolerance of every split.
  static float epsilon() { return s_Epsilon; }
  static void set_epsilon(float e) { s_Epsilon = e; }

  static std::optional<Model> Union(engine::SceneObject& lhs, engine::SceneObject& rhs);
  static std::optional<Model> Subtract(engine::SceneObject& lhs, engine::SceneObject& rhs);
  static std::optional<Model> Intersect(engine::SceneObject& lhs, engine::SceneObject& rhs);
  // The same on models already made.
  static std::optional<Model> Union(const Model& lhs, const Model& rhs);
  static std::optional<Model> Subtract(const Model& lhs, const Model& rhs);
  static std::optional<Model> Intersect(const Model& lhs, const Model& rhs);
  // None for a value outside the three operations.
  static std::optional<Model> Perform(BooleanOp op, engine::SceneObject& lhs, engine::SceneObject& rhs);
  static std::optional<Model> Perform(BooleanOp op, const Model& lhs, const Model& rhs);

  // lhs minus rhs with the trees' root-level splits spread over frames; the answer lands in `result` (none when
  // an input was refused).
  static engine::Routine CorSubtract(engine::SceneObject& lhs, engine::SceneObject& rhs);
  static std::optional<Model> result;

 private:
  static float s_Epsilon;
};

// The polygons of a model, or none (with an error line naming `what`) when it cannot make a solid.
std::optional<std::vector<Polygon>> SolidPolygons(const Model& model, const char* what);

}  // namespace Holvane::CSG

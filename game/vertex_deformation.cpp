#include "game/vertex_deformation.h"

#include <algorithm>
#include <cstddef>

namespace game {

float DampingFactor(float damping, float dt) { return std::max(0.0f, 1.0f - damping * dt); }

bool IntegrateVertices(std::span<engine::Vector3> displaced, std::span<engine::Vector3> velocities, float damping,
                       float dt) {
  const float k = DampingFactor(damping, dt);
  const std::size_t n = std::min(displaced.size(), velocities.size());
  engine::Vector3* x = displaced.data();
  engine::Vector3* v = velocities.data();
  bool moved = false;
  for (std::size_t i = 0; i < n; ++i) {
    v[i] = v[i] * k;
    const engine::Vector3 step = v[i] * dt;
    x[i] += step;
    moved |= (step.x != 0) | (step.y != 0) | (step.z != 0);
  }
  return moved;
}

void PushVertices(std::span<const engine::Vector3> displaced, std::span<engine::Vector3> velocities,
                  engine::Vector3 point, float force, engine::Vector3 dir, float radius) {
  const std::size_t n = std::min(displaced.size(), velocities.size());
  for (std::size_t i = 0; i < n; ++i) PushVertex(displaced[i], velocities[i], point, force, dir, radius);
}

float RemapValue(float oMax, float oMin, float nMax, float nMin, float curValue) {
  return (nMax - nMin) / (oMax - oMin) * (curValue - oMin) + nMin;
}

}  // namespace game

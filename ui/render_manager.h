#pragma once
// RenderManager: the global render detail level (0 to 3). Setting it clamps the value, sets the global maximum
// shader level (level x 100) and announces RenderEventEnum::UpdateLOD on the global event bus, on which pooled
// effects switch their detail children. It fills the pool's render-level slot.

#include "resources/render_level.h"

namespace ui {

class RenderManager {
 public:
  static inline int MaxLOD = 3;
  static inline int MinLOD = 0;

  static int LOD() { return s_LOD; }
  static void SetLOD(int value);
  // The shader level every material is drawn at, at most.
  static int GlobalMaximumShaderLOD() { return s_globalMaximumLOD; }
  static void Init() {}
  // Fills res::RenderLevel's slot with LOD.
  static void RegisterRenderLevelSlot();

  static void ResetForTests();

 private:
  static inline int s_LOD = 3;
  static inline int s_globalMaximumLOD = 300;
};

}  // namespace ui

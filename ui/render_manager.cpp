/*
 * Keeps the detail level and the shader limit derived from it, and announces a change only after
 * both are stored.
 */
#include "ui/render_manager.h"

#include <algorithm>

#include "core/events/global_event.h"

namespace ui {

void RenderManager::SetLOD(int value) {
  s_LOD = std::clamp(value, MinLOD, MaxLOD);
  // With limits 0 and 3, a request for 7 gives level 3 and 300 here.
  s_globalMaximumLOD = s_LOD * 100;
  core::GlobalEvent::DispatchEvent(res::RenderEventEnum::UpdateLOD);
}

void RenderManager::RegisterRenderLevelSlot() { res::RenderLevel::slot = [] { return LOD(); }; }

void RenderManager::ResetForTests() {
  s_LOD = 3;
  s_globalMaximumLOD = 300;
  MaxLOD = 3;
  MinLOD = 0;
}

}  // namespace ui

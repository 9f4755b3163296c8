/*
 * Drives a full-screen swirl from a routine that writes one material property per frame, while
 * each rendered image is drawn through that same material. The StartJump event or the A key starts
 * the routine. It announces the arrival at the peak and enters the play status once the strength
 * is back at zero.
 */
#include "game/camera_post_process.h"

#include "core/app/application_status_manager.h"
#include "core/events/event_keys.h"
#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "resources/resource_manager.h"

namespace game {

int CameraPostProcess::RotScale() {
  static const int id = engine::Material::PropertyToID("_RotScale");
  return id;
}

void CameraPostProcess::OnCreated() {
  if (!CurMat.empty()) {
    try {
      mat_ = res::ResourceManager::Load<engine::Material>(CurMat);
    } catch (const std::exception& e) {
      // A failed load is only logged; the material stays null and the fallback below takes over,
      // so later code can use it without a check.
      engine::Debug::LogException(e);
    }
  }
  // Without its material the swirl still runs (and is recorded); it just draws a plain copy.
  if (!mat_) mat_ = std::make_shared<engine::Material>("Swirl");
}

void CameraPostProcess::OnStarted() {
  core::GlobalEvent::AddEvent(core::EnumLogicMsg::StartJump,
                              core::Handler<&CameraPostProcess::StartJumpCallBack>(this));
}

void CameraPostProcess::StartJumpCallBack(core::EventArgs) { StartRoutine(CorSetRot()); }

void CameraPostProcess::OnFrame() {
  if (engine::Input::GetKeyDown(engine::Key::A)) StartRoutine(CorSetRot());
}

void CameraPostProcess::OnImageRendered(engine::RenderTexture* source, engine::RenderTexture* destination) {
  engine::Graphics::Blit(source, destination, mat_.get());
}

engine::Routine CameraPostProcess::CorSetRot() {
  float v = 0;
  co_await engine::NextFrame{};
  for (;;) {
    v += 1;
    mat_->SetFloat(RotScale(), v);
    // Leaves without waiting, so the arrival is dispatched in the same frame that sets the
    // strength to 100.
    if (v >= kSwirlFrames) break;
    co_await engine::NextFrame{};
  }
  core::GlobalEvent::DispatchEvent(core::EnumLogicMsg::ArriveTargetPlanet);
  // Waits before each step down, so the peak stays for one frame; the values then run 99, 98 and
  // on to 0.
  do {
    co_await engine::NextFrame{};
    v -= 1;
    mat_->SetFloat(RotScale(), v);
  } while (v > 0);
  mat_->SetFloat(RotScale(), 0);
  co_await engine::NextFrame{};
  core::ApplicationStatusManager::EnterStatus("PlayStatus", false);
}

}  // namespace game

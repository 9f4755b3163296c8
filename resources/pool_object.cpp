/*
 * Gives pooled effects their behaviour: detail children that follow the render level, a timed
 * recycle, and particles tied to enabling. The detail component applies the level once in
 * OnCreate, then again on each UpdateLOD event until OnObjectDestroy.
 */
#include "resources/pool_object.h"

#include "core/events/timer.h"
#include "resources/render_level.h"
#include "resources/scene_object_manager.h"

namespace res {

void ParticleLODService::ResetLOD(int LOD) {
  // Level 3 shows both children, level 2 only m_LOD_2, level 1 neither.
  if (auto* lod3 = m_LOD_3.Get()) lod3->SetActive(LOD > 2);
  if (auto* lod2 = m_LOD_2.Get()) lod2->SetActive(LOD > 1);
}

void ParticleLODService::ReceviceUpdateLOD(core::EventArgs) { ResetLOD(RenderLevel::Current()); }

void ParticleLODService::OnCreate() {
  ResetLOD(RenderLevel::Current());
  if (registered_) return;
  core::GlobalEvent::AddEvent(RenderEventEnum::UpdateLOD, core::Handler<&ParticleLODService::ReceviceUpdateLOD>(this));
  registered_ = true;
}

void ParticleLODService::OnObjectDestroy() {
  if (!registered_) return;
  // The handler holds this object's pointer, so it must go before the object does.
  core::GlobalEvent::RemoveEvent(RenderEventEnum::UpdateLOD, core::Handler<&ParticleLODService::ReceviceUpdateLOD>(this));
  registered_ = false;
}

void TimeToRecycleSelf::OnEnabled() {
  engine::Ref<engine::SceneObject> self(&Owner());
  // Disabling does not cancel the timer; this serial ties it to the present hand-out.
  std::uint64_t serial = SceneObjectManager::HandOutBeingEnabled(Owner());
  core::Timer::DelayCallBack(kDelay, [self, serial](core::TimerArgs) {
    SceneObjectManager::RecycleIfStillHandedOut(self, serial, true);
  });
}

void EffectTool_Stop::OnCreated() {
  if (!particle) particle = Owner().GetComponentInChildren<engine::ParticleSystem>(true);
}

void EffectTool_Stop::OnEnabled() {
  if (auto* p = particle.Get()) p->Play(true);
}

void EffectTool_Stop::OnDisabled() {
  if (auto* p = particle.Get()) p->Stop(true);
}

}  // namespace res

/*
 * Runs a beam of line renderers with particle effects at both ends. Creation resolves the child
 * objects and the first start records the line widths and hides the lines, so both must have run
 * before EnableLaser. Aiming then moves point 0 of the lines to the fire point and point 1 to
 * where the ray lands, and reports planet hits through OnCollider. The routines poll shared flags:
 * isStarting keeps growth going, isOver keeps shrinking and holding going, and isEnabled gates
 * aiming and switching. Clearing a flag therefore ends its routines at their next wake-up, not at
 * once.
 */
#include "game/laser_script.h"

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/scene_object.h"

namespace game {

using engine::LineRenderer;
using engine::ParticleSystem;
using engine::Ref;
using engine::SceneObject;
using engine::Vector3;

// Gives null after a warning when the path matches nothing, so callers must check the result.
SceneObject* LaserScript::Below(const std::string& path) const {
  if (path.empty()) return &Owner();
  SceneObject* found = GetPlacement().Find(path);
  if (!found) engine::Debug::LogWarning("LaserScript: no object at ->" + path + "<- below " + Owner().Name());
  return found;
}

void LaserScript::OnCreated() {
  lineRenderers.clear();
  // A path without an object or a line renderer adds no entry, so an index into lineRenderers need
  // not match the same index in lineRendererPaths.
  for (const std::string& path : lineRendererPaths)
    if (SceneObject* obj = Below(path))
      if (auto* line = obj->GetComponent<LineRenderer>()) lineRenderers.emplace_back(line);
  // The empty checks matter because Below("") returns the laser's own object: without them an
  // unset effect would be this object, and OnStarted would deactivate the laser itself.
  if (!firePointPath.empty()) firePoint = Below(firePointPath);
  if (!endVFXPath.empty()) endVFX = Below(endVFXPath);
  if (!psVFXPath.empty()) psVFX = Below(psVFXPath);
  if (!trailVFXPath.empty()) trailVFX = Below(trailVFXPath);
}

void LaserScript::OnStarted() {
  lrWidth.clear();
  for (const auto& ref : lineRenderers) {
    LineRenderer* line = ref.Get();
    // A line that is gone still gets an entry, which keeps lrWidth in step with lineRenderers. The
    // width must be read before it is zeroed below, as GrowLaser later settles on it.
    lrWidth.push_back(line ? line->widthMultiplier : 0.0f);
    if (!line) continue;
    line->widthMultiplier = 0;
    line->SetEnabled(false);
  }
  // No colour controller in this engine: the lines keep their template gradients.
  if (SceneObject* e = endVFX.Get()) {
    e->SetActive(false);
    AddPSToList(*e, psEndVFX, true);
  }
  if (SceneObject* s = psVFX.Get()) {
    s->SetActive(false);
    AddPSToList(*s, psChilds, true);
  }
  if (SceneObject* t = trailVFX.Get(); t && trail) psTrailVFX = t->GetComponent<ParticleSystem>();
  // Read once here, so endPoint has to be set before the first start; without a camera AimAt falls
  // back to endPoint's own position.
  if (SceneObject* e = endPoint.Get()) cam = e->GetComponent<engine::Camera>();
}

void LaserScript::OnDisabled() {
  // The routines have stopped with the deactivation; leave the beam off rather than half switched off.
  isEnabled = isStarting = isOver = false;
  // EmitTrail may have been stopped between raising this flag and lowering it; left raised, it
  // would make later calls return at once.
  emittingTrail = false;
  mLastHitPoint = {};
  for (const auto& ref : lineRenderers)
    if (LineRenderer* line = ref.Get()) {
      line->widthMultiplier = 0;
      line->SetEnabled(false);
    }
  DisablePS(psEndVFX);
  DisablePS(psChilds);
  if (SceneObject* e = endVFX.Get()) e->SetActive(false);
  if (SceneObject* s = psVFX.Get()) s->SetActive(false);
}

// ---- particle systems ----

void LaserScript::AddPSToList(SceneObject& obj, std::vector<Ref<ParticleSystem>>& list, bool addFromObj) {
  // Collects the object's own system on request, then those on its children; the walk does not
  // recurse into grandchildren.
  if (addFromObj)
    if (auto* ps = obj.GetComponent<ParticleSystem>()) list.emplace_back(ps);
  if (obj.GetPlacement().ChildCount() == 0) {
    engine::Debug::Log("The SceneObject " + obj.Name() + " contains no childs.");
    return;
  }
  for (SceneObject* child : obj.GetPlacement().Children())
    if (auto* ps = child->GetComponent<ParticleSystem>()) list.emplace_back(ps);
}

void LaserScript::EnablePS(const std::vector<Ref<ParticleSystem>>& list) {
  // Systems that already emit are passed over, so a repeated call does not restart them.
  for (const auto& ref : list)
    if (ParticleSystem* ps = ref.Get(); ps && !ps->IsEmitting()) {
      ps->Play(false);
      ps->emissionEnabled = true;
    }
}

void LaserScript::DisablePS(const std::vector<Ref<ParticleSystem>>& list) {
  for (const auto& ref : list)
    if (ParticleSystem* ps = ref.Get(); ps && ps->IsEmitting()) {
      ps->Stop(false);
      ps->emissionEnabled = false;
    }
}

void LaserScript::RotateToMouse(SceneObject* obj, Vector3 destination) {
  // Null is accepted, so callers can pass an optional effect straight from its reference.
  if (!obj) return;
  auto& place = obj->GetPlacement();
  const Vector3 direction = destination - place.Position();
  // The limit is on the squared length, so it stands for a distance of about 0.000001 units.
  if (direction.SqrMagnitude() < 1e-12f) return;  // no way to look: keep the rotation it has
  place.SetRotation(engine::Quaternion::LookRotation(direction));
}

// ---- switching on ----

void LaserScript::EnableLaser() {
  if (isEnabled) return;
  for (const auto& ref : lineRenderers)
    if (LineRenderer* line = ref.Get()) line->SetEnabled(true);
  if (SceneObject* e = endVFX.Get()) {
    e->SetActive(true);
    EnablePS(psEndVFX);
  }
  if (SceneObject* s = psVFX.Get()) {
    s->SetActive(true);
    EnablePS(psChilds);
  }
  // Set before the routines start, because GrowLaser's loops test isStarting. Clearing isOver also
  // ends a shrink routine that is still asleep from the last switch-off.
  isStarting = true;
  isOver = false;
  GrowLaserCaller();
  if (SceneObject* e = endVFX.Get()) RotateToMouse(psVFX.Get(), e->GetPlacement().Position());
  isEnabled = true;
}

void LaserScript::GrowLaserCaller() {
  if (!Owner().ActiveInHierarchy()) return;
  // One routine per line lets lines of different widths settle separately. A line with no recorded
  // width gets 0.
  for (std::size_t i = 0; i < lineRenderers.size(); ++i)
    StartRoutine(GrowLaser(lineRenderers[i], i < lrWidth.size() ? lrWidth[i] : 0.0f));
}

// With a width of 0.2, growWidth 0.5 and growSpeed 0.1, the line climbs by 0.1 per 0.025 s to 0.7,
// then falls by 0.05 per wait. At 0.25 a full step would pass the target (0.15 < 0.2), so it snaps
// to 0.2. If isStarting drops midway, the width stays where it is and ShrinkLaser carries on from
// there.
engine::Routine LaserScript::GrowLaser(Ref<LineRenderer> line, float originalWidth) {
  const float top = originalWidth + growWidth;
  // Rise to `growWidth` above the line's own width...
  while (isStarting && line && line->widthMultiplier < top) {
    line->widthMultiplier = line->widthMultiplier + growSpeed > top ? top : line->widthMultiplier + growSpeed;
    co_await engine::WaitSeconds{kGrowWait};
  }
  // Comes on top of the wait after the last rise, so the peak holds for about 0.05 s.
  co_await engine::WaitSeconds{kGrowWait};
  // ...and settle back on it, by half steps.
  while (isStarting && line && line->widthMultiplier > originalWidth) {
    if (originalWidth > line->widthMultiplier - growSpeed)
      line->widthMultiplier = originalWidth;
    else
      line->widthMultiplier -= 0.5f * growSpeed;
    co_await engine::WaitSeconds{kGrowWait};
  }
}

// ---- aiming ----

void LaserScript::UpdateTouchLaser(const engine::Touch& touch) { AimAt({touch.position.x, touch.position.y, 0}); }

void LaserScript::UpdateLaser() { AimAt(engine::Input::MousePosition()); }

void LaserScript::SetEnds(int index, Vector3 point) {
  for (const auto& ref : lineRenderers)
    if (LineRenderer* line = ref.Get()) {
      // Index 1 needs a second point, so shorter lines are extended first; further points of
      // longer lines are left alone.
      if (line->PositionCount() < 2) line->SetPositionCount(2);
      line->SetPosition(index, point);
    }
}

void LaserScript::AimAt(Vector3 screen) {
  if (!isEnabled) return;
  if (SceneObject* fire = firePoint.Get()) {
    const Vector3 start = fire->GetPlacement().Position();
    SetEnds(0, start);
    if (SceneObject* s = psVFX.Get()) s->GetPlacement().SetPosition(start);
  } else {
    engine::Debug::Log("There is no fire point in the inspector.");
  }
  SceneObject* end = endVFX.Get();
  if (engine::Camera* camera = cam.Get()) {
    rayMouse = camera->ScreenPointToRay(screen);
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(rayMouse, hit, kRayLength)) {
      SceneObject* struck = hit.Object();
      // The near end has already moved to the fire point by now; the far end, the effects'
      // rotation and mLastHitPoint stay. The next planet hit therefore reports its travel from the
      // point before the obstacle.
      if (!struck || !struck->CompareTag("Planet")) return;  // the beam stays as it was
      SetEnds(1, hit.point);
      if (end) {
        end->GetPlacement().SetPosition(hit.point);
        if (engine::Camera* main = engine::Camera::Main()) {
          const Vector3 toward = (main->GetPlacement().Position() - hit.point).Normalized();
          if (toward.SqrMagnitude() > 0) end->GetPlacement().SetRotation(engine::Quaternion::LookRotation(toward));
        }
      }
      // Raised before mLastHitPoint is updated, so listeners get the old point together with the
      // new hit; the other way round the travel would come out as zero.
      OnCollider.Raise(mLastHitPoint, hit);
      mLastHitPoint = hit.point;
    } else {
      // A miss ends the stroke: the next hit reports (0, 0, 0) as its previous point. The far end
      // then sits maximumLenght along the ray, 100 units by default, although the ray itself is
      // tested to 500.
      mLastHitPoint = {};
      const Vector3 q = rayMouse.GetPoint(maximumLenght);
      SetEnds(1, q);
      if (end) {
        end->GetPlacement().SetPosition(q);
        if (SceneObject* s = psVFX.Get()) RotateToMouse(end, s->GetPlacement().Position());
      }
      if (trailVFX && trail) {
        emittingTrail = false;
        if (ParticleSystem* ps = psTrailVFX.Get()) ps->Stop();
      }
    }
  } else if (SceneObject* e = endPoint.Get()) {
    // Without a camera there is no raycast, so OnCollider is not raised on this path.
    const Vector3 p = e->GetPlacement().Position();
    SetEnds(1, p);
    if (end) end->GetPlacement().SetPosition(p);
  }
  if (end) RotateToMouse(psVFX.Get(), end->GetPlacement().Position());
}

// ---- switching off ----

void LaserScript::DisableLaserCaller(float timer) {
  if (!isEnabled) return;
  // Cleared so that hits made during the switch-off do not continue the finished stroke.
  mLastHitPoint = {};
  StartRoutine(DisableLaser(timer));
}

engine::Routine LaserScript::DisableLaser(float timer) {
  // Both flags change before the routines below start, since ShrinkLaser and HoldLaser run only
  // while isOver is set.
  isStarting = false;
  isOver = true;
  ShrinkLaserCaller();
  HoldLaserCaller();
  if (endVFX) DisablePS(psEndVFX);
  if (psVFX) DisablePS(psChilds);
  // The wait leaves room for shrinking: 0.5 s holds about 20 steps of 0.1, enough for a width of
  // about 2 to reach zero before the lines are hidden.
  co_await engine::WaitSeconds{timer};
  if (!isStarting) {
    isOver = false;
    for (const auto& ref : lineRenderers)
      if (LineRenderer* line = ref.Get()) line->SetEnabled(false);
  }
  // Cleared last, because AimAt ignores calls once it is false and HoldLaser has to keep aiming
  // through the wait.
  isEnabled = false;
}

void LaserScript::ShrinkLaserCaller() {
  for (const auto& line : lineRenderers) StartRoutine(ShrinkLaser(line));
}

engine::Routine LaserScript::ShrinkLaser(Ref<LineRenderer> line) {
  // The last step may leave the width below zero; renderers draw that as zero.
  while (isOver && line && line->widthMultiplier > 0) {
    line->widthMultiplier -= shrinkSpeed;
    co_await engine::WaitSeconds{kGrowWait};
  }
}

void LaserScript::HoldLaserCaller() { StartRoutine(HoldLaser()); }

engine::Routine LaserScript::HoldLaser() {
  while (isOver) {
    UpdateLaser();
    // AimAt turns the start effect too, but not when it returns early on an object that is not the
    // planet; this covers that case.
    if (SceneObject* e = endVFX.Get()) RotateToMouse(psVFX.Get(), e->GetPlacement().Position());
    co_await engine::WaitSeconds{kUpdateWait};
  }
}

// ---- routines nothing in the game starts ----

void LaserScript::UpdateLaserContinuously() { StartRoutine(UpdateLaserRoutine()); }

// Ends when DisableLaser clears isStarting; HoldLaser does the aiming from then on.
engine::Routine LaserScript::UpdateLaserRoutine() {
  while (isStarting) {
    UpdateLaser();
    co_await engine::WaitSeconds{kUpdateWait};
  }
}

void LaserScript::ShootLaser(float duration) { StartRoutine(ShootLaserRoutine(duration)); }

engine::Routine LaserScript::ShootLaserRoutine(float duration) {
  co_await engine::WaitSeconds{0.02f};
  // EnableLaser has to come first: it sets isStarting, without which the aiming routine would end
  // at its first test.
  EnableLaser();
  UpdateLaserContinuously();
  co_await engine::WaitSeconds{duration};
  DisableLaserCaller(disableDelay);
}

engine::Routine LaserScript::EmitTrail(Vector3 hitPosition) {
  // The flag spaces the particles out: calls within trailInterval of the last one emit nothing,
  // which at 0.1 s allows about ten a second.
  if (emittingTrail) co_return;
  emittingTrail = true;
  if (ParticleSystem* ps = psTrailVFX.Get()) {
    emitParams.position = hitPosition;
    emitParams.rotation3D = endVFX ? -endVFX->GetPlacement().EulerAngles() : Vector3{};
    ps->Emit(emitParams, 1);
  }
  co_await engine::WaitSeconds{trailInterval};
  emittingTrail = false;
}

}  // namespace game

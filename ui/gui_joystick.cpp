/*
 * Turns pointer drags into a clamped knob offset and reports it as a direction. Each variant
 * resolves its parts and radius at start, scales the drag step to its own units and moves the
 * knob, mostly through the shared DragKnob; the per-frame Report then reads the knob's position
 * back through GetDir. The knob's anchored position is thus the only record of the current
 * direction. Report stays silent at zero, so a listener learns of a stop only where a variant
 * calls RaiseZero.
 */
#include "ui/gui_joystick.h"

#include <cmath>

#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/canvas_scaler.h"
#include "ui/ui_manager.h"

namespace ui {
namespace {

// Smallest squared length that Report still counts as a direction, about 0.00001 of the radius
// before squaring.
constexpr float kZeroSqr = 9.9999994e-11f;

// At least 1, because the scales below divide by these sizes.
float ScreenWidth() { return static_cast<float>(std::max(1, engine::Screen::Width())); }
float ScreenHeight() { return static_cast<float>(std::max(1, engine::Screen::Height())); }

// A UI object's place inside its parent: its anchored position (or, without a rectangle, its local position).
void SetLocalPosition(engine::SceneObject& object, engine::Vector3 p) {
  if (auto* rect = object.GetComponent<engine::RectTransform>())
    rect->anchoredPosition3D = p;
  else
    object.GetPlacement().SetLocalPosition(p);
}

template <class T>
void Resolve(engine::Ref<T>& ref, engine::SceneObject& owner, const std::string& path) {
  // A reference that is already set wins over the path. A path that finds nothing leaves the
  // reference empty, and the handlers test for that.
  if (ref || path.empty()) return;
  if (engine::SceneObject* o = owner.GetPlacement().Find(path)) ref = o->template GetComponent<T>();
}

}  // namespace

// ---- the shared knob

engine::Vector3 JoyStickKnob::GetDir() const {
  const engine::RectTransform* knob = content.Get();
  // No travel (a knob as wide as its base) or no knob: no direction, rather than a division by zero.
  if (!knob || !(mRadius > 0)) return {};
  // With a radius of 50, a knob at (30, 40) gives (0.6, 0, 0.8).
  return {knob->anchoredPosition3D.x / mRadius, 0, knob->anchoredPosition3D.y / mRadius};
}

void JoyStickKnob::TakeRadius(const engine::RectTransform* base) {
  const engine::RectTransform* knob = content.Get();
  const float r = base && knob ? (base->sizeDelta.x - knob->sizeDelta.x) / 2 : 0;
  // A radius of 0 also makes DragKnob pin the knob to the centre.
  mRadius = r > 0 ? r : 0;
}

engine::Vector3 JoyStickKnob::DragKnob(engine::Vector2 step, engine::Vector3* n, bool* clamped) {
  engine::RectTransform* knob = content.Get();
  if (!knob) return {};
  // The step is added to the clamped position, so travel beyond the rim is forgotten. With radius
  // 60 and the knob at 50, a step of 30 stops at 60, and a step of -10 then gives 50 at once.
  // Without a knob the function returns before writing n or clamped, so callers must not count on
  // them being set.
  engine::Vector3 p{knob->anchoredPosition3D.x + step.x, knob->anchoredPosition3D.y + step.y, 0};
  if (n) *n = p.Normalized();
  const bool over = p.Magnitude() > mRadius;
  if (clamped) *clamped = over;
  if (over) p = p.Normalized() * mRadius;
  knob->anchoredPosition3D = p;
  return p;
}

void JoyStickKnob::KnobHome() {
  if (auto* knob = content.Get()) knob->anchoredPosition3D = {0, 0, 0};
}

void JoyStickKnob::RaiseZero() {
  // This skips the canMove and zero tests of Report, and its guard too: an exception from a
  // listener reaches the caller.
  if (onJoyStick) onJoyStick.Raise(engine::Vector3{});
}

void JoyStickKnob::Report(bool canMove) {
  if (!onJoyStick) return;
  try {
    const engine::Vector3 dir = GetDir();
    // Resting knobs are filtered out here, so listeners are not called every frame while nothing
    // is dragged.
    if (dir.SqrMagnitude() >= kZeroSqr && canMove) onJoyStick.Raise(dir);
  } catch (...) {
    engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
  }
}

void JoyStickKnob::ResolveContent(engine::SceneObject& owner, const std::string& path) { Resolve(content, owner, path); }

engine::Vector2 JoyStickKnob::ReferenceResolution() {
  if (engine::SceneObject* root = UIManager::UIManagerGo())
    if (const auto* scaler = root->GetComponentInChildren<engine::CanvasScaler>(true)) return scaler->referenceResolution;
  return {ScreenWidth(), ScreenHeight()};
}

// ---- GuiJoyStickBase

void GuiJoyStickBase::MyStart() {
  // The knob has to be resolved first, because TakeRadius needs its width and gives 0 without it.
  ResolveContent(Owner(), contentPath);
  TakeRadius(Owner().GetComponent<engine::RectTransform>());
}

void GuiJoyStickBase::OnBeginDrag(engine::PointerEventData&) { canMove = true; }

void GuiJoyStickBase::OnDrag(engine::PointerEventData& e) { DragKnob(e.delta); }

void GuiJoyStickBase::OnEndDrag(engine::PointerEventData&) {
  // canMove stays true; the centred knob alone keeps Report quiet.
  KnobHome();
  RaiseZero();
}

void GuiJoyStickBase::ReHomePos() {
  // Reports stay off until the next OnBeginDrag. A drag still in progress goes on moving the knob,
  // unreported.
  canMove = false;
  KnobHome();
  RaiseZero();
}

// ---- GuiJoyStick_Ro

void GuiJoyStick_Ro::MyStart() {
  GuiJoyStickBase::MyStart();
  Resolve(rotate, Owner(), rotatePath);
  Resolve(center, Owner(), centerPath);
  // Pixels are scaled to a fixed width: on a 960 wide screen each pixel counts as 2 units, on both
  // axes.
  screenScale = c_baseScreenWidth / ScreenWidth();
}

void GuiJoyStick_Ro::OnBeginDrag(engine::PointerEventData& e) {
  GuiJoyStickBase::OnBeginDrag(e);
  if (auto* c = center.Get()) c->SetEnabled(true);
}

void GuiJoyStick_Ro::OnDrag(engine::PointerEventData& e) {
  engine::Vector3 n;
  DragKnob({e.delta.x * screenScale, e.delta.y * screenScale}, &n);
  // The angle is counted from the right-hand axis, in degrees: a knob pulled straight up gives 90
  // - 90 + 50 = 50, one pulled right gives -40.
  if (auto* arrow = rotate.Get())
    arrow->GetPlacement().SetLocalEulerAngles({0, 0, std::atan2(n.y, n.x) * 180 / 3.1415927f - 90 + 50});
}

void GuiJoyStick_Ro::OnEndDrag(engine::PointerEventData&) {
  // The base handler is not called, so no zero is raised on release; the reports just cease with
  // the knob centred.
  KnobHome();
  if (auto* c = center.Get()) c->SetEnabled(false);
}

// ---- GuiJoyStick

void GuiJoyStick::OnStarted() {
  ResolveContent(Owner(), contentPath);
  TakeRadius(Owner().GetComponent<engine::RectTransform>());
  const engine::Vector2 reference = ReferenceResolution();
  // Each axis has its own factor: a reference width of 1920 on a 960 wide screen makes one pixel 2
  // units.
  conversionX = reference.x / ScreenWidth();
  conversionY = reference.y / ScreenHeight();
}

void GuiJoyStick::OnBeginDrag(engine::PointerEventData&) { canMove = true; }

void GuiJoyStick::OnDrag(engine::PointerEventData& e) {
  centerDelta = {e.delta.x * conversionX, e.delta.y * conversionY};
  DragKnob(centerDelta);
}

void GuiJoyStick::OnEndDrag(engine::PointerEventData&) {
  canMove = false;
  KnobHome();
}

void GuiJoyStick::ReHomePos() {
  canMove = false;
  KnobHome();
  RaiseZero();
}

// ---- GuiJoyStick_BgMove

void GuiJoyStick_BgMove::OnCreated() { screenSize = {ScreenWidth(), ScreenHeight()}; }

void GuiJoyStick_BgMove::OnStarted() {
  ResolveContent(Owner(), contentPath);
  TakeRadius(Owner().GetComponent<engine::RectTransform>());
  screenScale = c_baseScreenWidth / ScreenWidth();
}

void GuiJoyStick_BgMove::OnDrag(engine::PointerEventData& e) {
  engine::RectTransform* knob = content.Get();
  if (!knob) return;
  const engine::Vector3 p{knob->anchoredPosition3D.x + e.delta.x * screenScale,
                          knob->anchoredPosition3D.y + e.delta.y * screenScale, 0};
  // DragKnob is not used here because passing the rim has to move the base as well.
  if (p.Magnitude() > mRadius) {
    // The base moves so that the knob, held on its rim, stays under the finger.
    const engine::Vector3 n = p.Normalized();
    // The finger is measured from the screen centre and the base set one radius short of it. At
    // scale 1 on a 1920 wide screen, a finger at x 1160 pulling right with radius 60 puts the base
    // at 200 - 60 = 140, and the knob at 60 inside it lands on 200.
    SetLocalPosition(Owner(), {(e.position.x - screenSize.x * 0.5f) * screenScale - n.x * mRadius,
                               (e.position.y - screenSize.y * 0.5f) * screenScale - n.y * mRadius, -n.z * mRadius});
    knob->anchoredPosition3D = n * mRadius;
  } else {
    knob->anchoredPosition3D = p;
  }
}

void GuiJoyStick_BgMove::OnEndDrag(engine::PointerEventData&) {
  SetLocalPosition(Owner(), originalPos);
  KnobHome();
  RaiseZero();
}

// ---- GuiJoyStick_hide

void GuiJoyStick_hide::OnStarted() {
  ResolveContent(Owner(), contentPath);
  Resolve(bg, Owner(), bgPath);
  if (!rocker && !rockerPath.empty()) rocker = Owner().GetPlacement().Find(rockerPath);
  // The radius comes from the ring, not from this object's own rectangle; without a ring it is 0
  // and the knob cannot leave the centre.
  TakeRadius(bg.Get());
  referenceResolution = ReferenceResolution();
  conversionX = referenceResolution.x / ScreenWidth();
  conversionY = referenceResolution.y / ScreenHeight();
  if (engine::SceneObject* r = rocker.Get()) {
    r->SetActive(false);
    rockerRectTran = r->GetComponent<engine::RectTransform>();
  }
}

engine::Vector3 GuiJoyStick_hide::ScreenPosToUIPos(engine::Vector2 s) const {
  // The point is mapped to -1..1 and then to half the reference size. On a 960 x 540 screen with a
  // 1920 x 1080 reference, (720, 270) becomes (480, 0).
  return {referenceResolution.x * (s.x / ScreenWidth() * 2 - 1) * 0.5f,
          referenceResolution.y * (s.y / ScreenHeight() * 2 - 1) * 0.5f, 0};
}

void GuiJoyStick_hide::OnPointerDown(engine::PointerEventData& e) {
  engine::SceneObject* r = rocker.Get();
  if (!r) return;
  r->SetActive(true);
  SetLocalPosition(*r, ScreenPosToUIPos(e.position));
}

void GuiJoyStick_hide::OnBeginDrag(engine::PointerEventData&) { canMove = true; }

void GuiJoyStick_hide::OnDrag(engine::PointerEventData& e) {
  centerDelta = {e.delta.x * conversionX, e.delta.y * conversionY};
  DragKnob(centerDelta);
}

void GuiJoyStick_hide::OnEndDrag(engine::PointerEventData&) {
  // Clearing canMove first keeps Report off until the next drag begins, so the zero raised below
  // is the last value listeners get.
  canMove = false;
  KnobHome();
  RaiseZero();
  if (engine::SceneObject* r = rocker.Get()) r->SetActive(false);
}

void GuiJoyStick_hide::ReHomePos() {
  // The rocker's visibility is left as it is; only the end of a drag hides it again.
  canMove = false;
  KnobHome();
  RaiseZero();
}

}  // namespace ui

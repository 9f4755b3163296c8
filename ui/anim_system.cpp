/*
 * Runs tweens: a starter fills an AnimData record, Start captures what the record needs from its
 * object and puts it into a slot, and Step advances every running record once per call. Step
 * applies the eased value and, at the end of a pass, raises the callback and then repeats or stops
 * the record. Callers hold an AnimHandle of system id, slot and generation, never a pointer.
 * Stopping only marks a record; its slot is freed when the outermost Walk ends, so callbacks may
 * start and stop tweens at any time.
 */
#include "ui/anim_system.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"
#include "ui/random_point.h"

namespace ui {
namespace {

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

Vector2 EaseV(InterpType i, Vector2 b, Vector2 e, float t, float d) {
  return {Ease(i, b.x, e.x, t, d), Ease(i, b.y, e.y, t, d)};
}
Vector3 EaseV(InterpType i, Vector3 b, Vector3 e, float t, float d) {
  return {Ease(i, b.x, e.x, t, d), Ease(i, b.y, e.y, t, d), Ease(i, b.z, e.z, t, d)};
}
Vector4 EaseV(InterpType i, Vector4 b, Vector4 e, float t, float d) {
  return {Ease(i, b.x, e.x, t, d), Ease(i, b.y, e.y, t, d), Ease(i, b.z, e.z, t, d), Ease(i, b.w, e.w, t, d)};
}
engine::Color EaseC(InterpType i, engine::Color b, engine::Color e, float t, float d) {
  return {Ease(i, b.r, e.r, t, d), Ease(i, b.g, e.g, t, d), Ease(i, b.b, e.b, t, d), Ease(i, b.a, e.a, t, d)};
}

// Skipping a masked object leaves out only its own graphics; the search still goes on into its
// children.
void CollectGraphics(engine::SceneObject& o, bool children, bool top, std::vector<engine::Ref<engine::Graphic>>& out) {
  // Below the top object, a masked object's graphics keep their colour: the mask shows through them.
  if (top || !o.GetComponent<engine::Mask>())
    for (auto* g : o.GetComponents<engine::Graphic>()) out.emplace_back(g);
  if (!children) return;
  for (engine::SceneObject* child : o.GetPlacement().Children()) CollectGraphics(*child, true, false, out);
}

// The sprites and 3D texts of an object, and with `children` those of its whole tree, shown or not.
void CollectSceneColours(engine::SceneObject& o, bool children, AnimData& d) {
  for (auto* r : o.GetComponents<engine::SpriteRenderer>()) d.m_animObjectList_Sprite.emplace_back(r);
  for (auto* t : o.GetComponents<engine::TextMesh>()) d.m_animObjectList_TextMeshList.emplace_back(t);
  if (!children) return;
  for (engine::SceneObject* child : o.GetPlacement().Children()) CollectSceneColours(*child, true, d);
}

// For record types that need a live object. The exception ends up in ExecuteUpdate, which logs it
// and has the record stopped, so a tween ends by itself once its object is destroyed.
engine::SceneObject& Target(const AnimData& d) {
  engine::SceneObject* o = d.m_animSceneObejct.Get();
  if (!o) throw engine::Exception("the animated object is gone");
  return *o;
}

}  // namespace

// Called once by Start and not on repeats, so the colours, components and random control points
// taken here serve every pass. They are taken before any delay has run.
void AnimData::Init() {
  engine::SceneObject* o = m_animSceneObejct.Get();
  // The name is copied so that an error message can still give it after the object is gone.
  sceneObjectName = o ? o->Name() : "customMethod";
  if (!o) return;
  switch (m_animType) {
    case AnimType::Gui_Color:
    case AnimType::Gui_Alpha:
      m_graphicList_Image.clear();
      m_oldColor.clear();
      CollectGraphics(*o, m_isChild, true, m_graphicList_Image);
      // m_oldColor runs parallel to m_graphicList_Image; ApplyValue pairs the two by index.
      for (auto& g : m_graphicList_Image) m_oldColor.push_back(g->color);
      break;
    case AnimType::Gui_AnchoredPosition:
    case AnimType::Gui_SizeDetal: m_rectRransform = o->GetComponent<engine::RectTransform>(); break;
    case AnimType::Color:
    case AnimType::Alpha:
      m_animObjectList_Sprite.clear();
      m_animObjectList_TextMeshList.clear();
      m_oldColor.clear();
      CollectSceneColours(*o, m_isChild, *this);
      // Sprites first, then texts: ApplyValue finds the colour of text k at the number of sprites
      // plus k, so the two loops must stay in this order.
      for (auto& r : m_animObjectList_Sprite) m_oldColor.push_back(r->color);
      for (auto& t : m_animObjectList_TextMeshList) m_oldColor.push_back(t->color);
      break;
    default: break;
  }
  // Control points given by the caller take precedence over radii.
  if (m_pathType != PathType::Line && m_v3Contral.empty() && !m_floatContral.empty()) {
    // Control points drawn at random around the ends (around the middle for a quadratic path).
    const float r0 = m_floatContral[0];
    const float r1 = m_floatContral.size() > 1 ? m_floatContral[1] : r0;
    // From (0,0,0) to (10,0,0) with radius 2, a quadratic path bends towards a point within 2 of
    // (5,0,0), while a cubic one gets a point within 2 of each end. The quadratic path uses only
    // the first of the two points stored below.
    const Vector3 c0 = m_pathType == PathType::Bezier2 ? (m_fromV3 + m_toV3) * 0.5f : m_fromV3;
    m_v3Contral = {c0 + RandomInsideUnitSphere() * r0, m_toV3 + RandomInsideUnitSphere() * r1};
  }
  // Only logged: the tween still runs, and ApplyValue falls back to the straight line.
  if (m_pathType != PathType::Line && m_v3Contral.empty())
    engine::Debug::LogError("bezierInit(): v3Contral && floatContral == null");
  // A path with both ends in one plane stays in it.
  if (m_pathType != PathType::Line && m_fromV3.z == m_toV3.z) {
    // The random points come from a sphere and would otherwise pull the path out of the plane.
    // Points given by the caller are flattened too.
    if (!m_v3Contral.empty()) m_v3Contral[0].z = m_fromV3.z;
    if (m_v3Contral.size() > 1) m_v3Contral[1].z = m_toV3.z;
  }
}

// Advances the record by one frame and applies its value. False means the value could not be
// applied; Step then stops the record without raising its callback.
bool AnimData::ExecuteUpdate() {
  const float dt = m_ignoreTimeScale ? engine::Time::UnscaledDeltaTime() : engine::Time::DeltaTime();
  if (m_delayTime > 0) {
    // While the delay runs, m_currentTime stays put and ApplyValue still runs, so the object
    // already shows the start value. The remainder is not carried over: with a delay of 0.25 and
    // frames of 0.1 the third frame ends the delay and the fourth is the first to add time.
    m_delayTime -= dt;
  } else {
    m_currentTime += dt;
  }
  if (m_currentTime >= m_totalTime) {
    // Clamped so that the last value lies exactly at the end; the Expo curves compare t with d for
    // equality.
    m_currentTime = m_totalTime;
    m_isDone = true;
  }
  try {
    ApplyValue();
    return true;
  } catch (...) {
    engine::Debug::LogError("AnimSystem Error ! SceneObjectName: " + sceneObjectName +
                            " Exception: " + engine::ExceptionText(std::current_exception()));
    return false;
  }
}

// Writes the value for m_currentTime to the target and does not advance the tween clock, which is
// why FinishAnim can call it after setting the time to the end.
void AnimData::ApplyValue() {
  const float t = m_currentTime, d = m_totalTime;
  const InterpType i = m_interpolationType;
  auto position = [&] {
    if (m_pathType == PathType::Line || m_v3Contral.empty()) return EaseV(i, m_fromV3, m_toV3, t, d);
    // A duration of 0 goes straight to the end point. The weights below sum to 1: at u = 0.5 they
    // are 0.25, 0.5, 0.25 for the quadratic path and 0.125, 0.375, 0.375, 0.125 for the cubic one.
    const float u = d > 0 ? t / d : 1;  // the path is walked linearly in time
    const float v = 1 - u;
    const Vector3 c0 = m_v3Contral[0];
    if (m_pathType == PathType::Bezier2 || m_v3Contral.size() < 2)
      return m_fromV3 * (v * v) + c0 * (2 * u * v) + m_toV3 * (u * u);
    const Vector3 c1 = m_v3Contral[1];
    return m_fromV3 * (v * v * v) + c0 * (3 * u * v * v) + c1 * (3 * u * u * v) + m_toV3 * (u * u * u);
  };
  switch (m_animType) {
    case AnimType::LocalPosition: Target(*this).GetPlacement().SetLocalPosition(position()); break;
    case AnimType::Position:
      // The end is read again on each update, so the object homes in on a moving target; once the
      // target is gone, the last known end is kept.
      if (auto* follow = m_toTransform.Get()) m_toV3 = follow->GetPlacement().Position();
      Target(*this).GetPlacement().SetPosition(position());
      break;
    case AnimType::LocalScale: Target(*this).GetPlacement().SetLocalScale(EaseV(i, m_fromV3, m_toV3, t, d)); break;
    case AnimType::LocalRotate:
      Target(*this).GetPlacement().SetLocalEulerAngles(EaseV(i, m_fromV3, m_toV3, t, d));
      break;
    case AnimType::Rotate: Target(*this).GetPlacement().SetEulerAngles(EaseV(i, m_fromV3, m_toV3, t, d)); break;
    case AnimType::LocalRotation:
    case AnimType::Rotation: {
      // Componentwise easing leaves the quaternion unnormalised; the placement normalises it before use.
      const Vector4 q = EaseV(i, {m_fromQ4.x, m_fromQ4.y, m_fromQ4.z, m_fromQ4.w},
                              {m_toQ4.x, m_toQ4.y, m_toQ4.z, m_toQ4.w}, t, d);
      // Halfway from (0,0,0,1) to (0,0,1,0) the eased value is (0,0,0.5,0.5) with a length of
      // about 0.71, so it is scaled back to unit length here.
      const engine::Quaternion r = engine::Quaternion{q.x, q.y, q.z, q.w}.Normalized();
      if (m_animType == AnimType::LocalRotation)
        Target(*this).GetPlacement().SetLocalRotation(r);
      else
        Target(*this).GetPlacement().SetRotation(r);
      break;
    }
    case AnimType::Gui_Color: {
      // Called only for its exception: without it, a tween whose object is gone would run on with
      // nothing to colour.
      Target(*this);
      const engine::Color c = EaseC(i, m_fromColor, m_toColor, t, d);
      // A graphic may be destroyed during the tween, so each reference is checked and dead ones
      // are skipped.
      for (auto& g : m_graphicList_Image)
        if (auto* gr = g.Get()) gr->color = c;
      break;
    }
    case AnimType::Gui_Alpha: {
      Target(*this);
      const float a = Ease(i, m_fromFloat, m_toFloat, t, d);
      // The colour comes from m_oldColor and not from the graphic, so red, green and blue changed
      // by other code during the tween are overwritten.
      for (std::size_t k = 0; k < m_graphicList_Image.size(); ++k)
        if (auto* gr = m_graphicList_Image[k].Get()) gr->color = {m_oldColor[k].r, m_oldColor[k].g, m_oldColor[k].b, a};
      break;
    }
    case AnimType::Gui_AnchoredPosition: {
      auto* rt = m_rectRransform.Get();
      // Throws, so the tween ends on its first update and its callback is not raised. The size
      // case below only logs and runs on to its end.
      if (!rt) throw engine::Exception(Target(*this).Name() + " has no RectTransform");
      rt->anchoredPosition3D = EaseV(i, m_fromV3, m_toV3, t, d);
      break;
    }
    case AnimType::Gui_SizeDetal: {
      auto* rt = m_rectRransform.Get();
      if (!rt) {
        engine::Debug::LogError(Target(*this).Name() + "缺少RectTransform组件，不能进行sizeDelta变换！！");
        break;
      }
      rt->sizeDelta = EaseV(i, m_fromV2, m_toV2, t, d);
      break;
    }
    case AnimType::Custom_Vector4:
    case AnimType::Custom_Vector3:
    case AnimType::Custom_Vector2:
    case AnimType::Custom_Float:
      // A sink that throws is logged here and does not reach ExecuteUpdate, so the tween keeps
      // running and still raises its callback at the end.
      try {
        if (m_animType == AnimType::Custom_Float) m_customMethodFloat.Raise(Ease(i, m_fromFloat, m_toFloat, t, d));
        if (m_animType == AnimType::Custom_Vector2) m_customMethodV2.Raise(EaseV(i, m_fromV2, m_toV2, t, d));
        if (m_animType == AnimType::Custom_Vector3) m_customMethodV3.Raise(EaseV(i, m_fromV3, m_toV3, t, d));
        if (m_animType == AnimType::Custom_Vector4) m_customMethodV4.Raise(EaseV(i, m_fromV4, m_toV4, t, d));
      } catch (...) {
        engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
      }
      break;
    case AnimType::Blink: {
      engine::SceneObject& o = Target(*this);
      // Counts down to the next toggle. With m_space at 0.25 and frames of 0.1, the state flips on
      // the third frame after a reset. Hiding the object does not halt the tween, as Step does not
      // look at whether it is active.
      m_timer -= engine::Time::DeltaTime();
      if (m_timer < 0) {
        m_timer = m_space;
        o.SetActive(!o.ActiveSelf());
      }
      break;
    }
    case AnimType::Color:
    case AnimType::Alpha: {
      Target(*this);
      const bool alpha = m_animType == AnimType::Alpha;
      const engine::Color c = alpha ? engine::Color{} : EaseC(i, m_fromColor, m_toColor, t, d);
      const float a = alpha ? Ease(i, m_fromFloat, m_toFloat, t, d) : 0;
      const std::size_t sprites = m_animObjectList_Sprite.size();
      // k counts over both lists, sprites first, to match the order of m_oldColor.
      auto colour = [&](std::size_t k) {
        const engine::Color old = m_oldColor[k];
        return alpha ? engine::Color{old.r, old.g, old.b, a} : c;
      };
      for (std::size_t k = 0; k < sprites; ++k)
        if (auto* r = m_animObjectList_Sprite[k].Get()) r->color = colour(k);
      for (std::size_t k = 0; k < m_animObjectList_TextMeshList.size(); ++k)
        if (auto* tm = m_animObjectList_TextMeshList[k].Get()) tm->color = colour(sprites + k);
      break;
    }
  }
}

// Sets the record up for another pass and tells whether there is one. Step calls it after the
// callback, so the callback is raised at the end of every pass.
bool AnimData::RepeatLogic() {
  switch (m_repeatType) {
    case RepeatType::Once: return false;
    case RepeatType::PingPang:
      // The ends trade places, so the next pass runs back from where this one stopped.
      std::swap(m_fromV3, m_toV3);
      std::swap(m_fromV2, m_toV2);
      std::swap(m_fromFloat, m_toFloat);
      [[fallthrough]];
    case RepeatType::Loop:
      m_isDone = false;
      m_currentTime = 0;
      // -1 repeats without end. Otherwise the count is the total number of passes: 3 drops to 2, 1
      // and 0 at the ends of the passes, and the third end returns false.
      if (m_repeatCount == -1) return true;
      --m_repeatCount;
      return m_repeatCount > 0;
  }
  return false;
}

// ---- the system

AnimSystem& AnimSystem::GetInstance() {
  // Once the cached reference is dead, the object is looked up by name before a new one is made,
  // so an AnimSystem already in the world is reused.
  if (auto* live = instance.Get()) return *live;
  engine::World& world = engine::World::Current();
  engine::SceneObject* o = world.Find("AnimSystem");
  if (!o) o = &world.CreateObject("AnimSystem");
  auto* system = o->GetComponent<AnimSystem>();
  if (!system) system = &o->AddComponent<AnimSystem>();
  o->MarkSurviveSceneLoads();
  instance = system;
  return *system;
}

// Takes ownership of a filled record and returns its handle. The first value is written by the
// next Step, not here, but starting colours are captured at once.
AnimHandle AnimSystem::Start(std::unique_ptr<AnimData> data) {
  data->Init();
  AnimSystem& system = GetInstance();
  std::uint32_t slot;
  // Slots given back by Sweep are used first, so slots_ grows only when more records are live than
  // ever before.
  if (!system.free_.empty()) {
    slot = system.free_.back();
    system.free_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(system.slots_.size());
    system.slots_.emplace_back();
  }
  Slot& s = system.slots_[slot];
  s.data = std::move(data);
  // Appended at the end, so a tween started from a callback inside Step gets its first update in
  // that same Step.
  system.animList.push_back(slot);
  return AnimHandle{system.id_, slot, s.generation};
}

// Each system gets a new id, so a handle from an earlier system is not taken for one of this one.
AnimSystem::AnimSystem() : id_(++s_lastId) {}

// Returns null for a handle of another system, a slot out of range, a reused slot or a record
// already marked as stopped. That makes StopAnim and FinishAnim harmless on an old handle.
AnimData* AnimSystem::Get(AnimHandle handle) {
  AnimSystem* s = instance.Get();
  if (!s || handle.system != s->id_ || handle.slot >= s->slots_.size()) return nullptr;
  Slot& slot = s->slots_[handle.slot];
  if (slot.generation != handle.generation || !slot.data || slot.data->stopped) return nullptr;
  return slot.data.get();
}

// Exceptions from user code are logged here, so one failing callback cannot cut short the walk
// over the other records.
void AnimSystem::RunCallBack(AnimData& data) {
  try {
    data.m_callBack.Raise(data.m_parameter);
  } catch (...) {
    engine::Debug::LogError(engine::ExceptionText(std::current_exception()));
  }
}

// Records stopped during a walk stay listed until Sweep, so they are left out of the count. The
// data pointer is set for every listed slot, because Sweep clears it and removes the slot in one
// go.
std::size_t AnimSystem::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(animList.begin(), animList.end(), [this](std::uint32_t k) { return !slots_[k].data->stopped; }));
}

void AnimSystem::Step() {
  Walk walk(*this);
  // By index: records started by a callback are appended and stepped in the same walk. Records stay where
  // they are until the walk ends (a stopped one is only marked), so `d` stays valid across callbacks.
  for (std::size_t k = 0; k < animList.size(); ++k) {
    AnimData& d = Record(k);
    if (d.stopped) continue;
    // A record whose value failed is stopped without the end callback and without a repeat.
    if (!d.ExecuteUpdate()) {
      d.stopped = true;
      continue;
    }
    if (d.m_isDone) {
      RunCallBack(d);
      // The callback may have stopped this very record, so the mark is checked before a new pass
      // is set up.
      if (!d.stopped && !d.RepeatLogic()) d.stopped = true;
    }
  }
}

AnimSystem::Walk::~Walk() {
  // Walks nest when a callback stops or finishes tweens during Step. Only the last one to end
  // sweeps, so outer loops keep valid indexes and references.
  if (--system.walking_ == 0) system.Sweep();
}

void AnimSystem::Sweep() {
  if (walking_ > 0) return;
  std::erase_if(animList, [this](std::uint32_t k) {
    Slot& slot = slots_[k];
    if (!slot.data->stopped) return false;
    // The slot is free for a later record, under a new generation: handles of this one no longer reach it.
    slot.data.reset();
    // A handle with slot 2 and generation 5 fails the check in Get once the slot is at 6, even
    // when a new record sits there.
    ++slot.generation;
    free_.push_back(k);
    return true;
  });
}

// Stops every tween on this very object; tweens on its children and custom value tweens have other
// targets or none and go on. The object keeps the value it has now.
void AnimSystem::StopAnim(engine::SceneObject& sceneObject, bool isCallBack) {
  AnimSystem& s = GetInstance();
  Walk walk(s);
  for (std::size_t k = 0; k < s.animList.size(); ++k) {
    AnimData& d = s.Record(k);
    if (d.stopped || d.m_animSceneObejct.Get() != &sceneObject) continue;
    if (isCallBack) RunCallBack(d);
    d.stopped = true;
  }
}

void AnimSystem::StopAnim(AnimHandle handle, bool isCallBack) {
  AnimData* data = Get(handle);
  if (!data) return;
  AnimSystem& s = GetInstance();
  // Keeps data alive while the callback runs: without the walk, a nested stop could sweep the
  // record in use.
  Walk walk(s);
  if (isCallBack) RunCallBack(*data);
  data->stopped = true;
}

// Jumps to the end value, raises the callback once and stops, whatever repeats are left. If the
// value cannot be applied, the error is logged and the callback still runs.
void AnimSystem::FinishAnim(AnimHandle handle) {
  AnimData* data = Get(handle);
  if (!data) return;
  AnimSystem& s = GetInstance();
  Walk walk(s);
  data->m_delayTime = 0;
  data->m_currentTime = data->m_totalTime;
  try {
    data->ApplyValue();
  } catch (...) {
    engine::Debug::LogError("AnimSystem Error ! SceneObjectName: " + data->sceneObjectName +
                            " Exception: " + engine::ExceptionText(std::current_exception()));
  }
  RunCallBack(*data);
  data->stopped = true;
}

// Stops all tweens, with or without their callbacks. The length of animList is read on each turn,
// so tweens started by those callbacks are stopped too.
void AnimSystem::ClearAllAnim(bool isCallBack) {
  AnimSystem& s = GetInstance();
  Walk walk(s);
  for (std::size_t k = 0; k < s.animList.size(); ++k) {
    AnimData& d = s.Record(k);
    if (d.stopped) continue;
    if (isCallBack) RunCallBack(d);
    d.stopped = true;
  }
}

// ---- starters

std::unique_ptr<AnimData> AnimSystem::NewRecord(engine::SceneObject* object, AnimType type, float time, float delay,
                                 InterpType interp, bool ignoreTimeScale, RepeatType repeat, int count,
                                 AnimCallBack callBack, AnimParameter parameter) {
  // Fills the fields common to all tweens; the starter then adds the ends and the targets that its
  // type reads. Nothing runs until the record goes to Start.
  auto d = std::make_unique<AnimData>();
  d->m_animSceneObejct = object;
  d->m_animType = type;
  d->m_totalTime = time;
  d->m_delayTime = delay;
  d->m_interpolationType = interp;
  d->m_ignoreTimeScale = ignoreTimeScale;
  d->m_repeatType = repeat;
  d->m_repeatCount = count;
  d->m_callBack = std::move(callBack);
  d->m_parameter = std::move(parameter);
  return d;
}
namespace {
const engine::Graphic* FirstGraphic(engine::SceneObject& o) { return o.GetComponent<engine::Graphic>(); }
}  // namespace

AnimHandle AnimSystem::GuiAlpha(engine::SceneObject& object, std::optional<float> from, float to, float time,
                               float delayTime, InterpType interp, bool isChild, bool IsIgnoreTimeScale,
                               RepeatType repeatType, int repeatCount, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Gui_Alpha, time, delayTime, interp, IsIgnoreTimeScale, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
  const auto* g = FirstGraphic(object);
  // With no start given, alpha begins at the object's own first graphic, or at 1 if it has none.
  // With isChild that one start applies to all children, whatever alpha they had.
  d->m_fromFloat = from.value_or(g ? g->color.a : 1);
  d->m_toFloat = to;
  d->m_isChild = isChild;
  return Start(std::move(d));
}

AnimHandle AnimSystem::GuiColor(engine::SceneObject& object, std::optional<engine::Color> from, engine::Color to,
                               float time, float delayTime, InterpType interp, bool isChild, bool IsIgnoreTimeScale,
                               RepeatType repeatType, int repeatCount, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Gui_Color, time, delayTime, interp, IsIgnoreTimeScale, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
  const auto* g = FirstGraphic(object);
  // Like GuiAlpha, takes the start from the object's first graphic and falls back to white.
  d->m_fromColor = from.value_or(g ? g->color : engine::Color{1, 1, 1, 1});
  d->m_toColor = to;
  d->m_isChild = isChild;
  return Start(std::move(d));
}

AnimHandle AnimSystem::GuiMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                              float time, float delayTime, InterpType interp, bool IsIgnoreTimeScale,
                              RepeatType repeatType, int repeatCount, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Gui_AnchoredPosition, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  const auto* rt = object.GetComponent<engine::RectTransform>();
  // The current position supplies x and y only; z starts at 0, while the update writes all three
  // components.
  d->m_fromV3 = from.value_or(rt ? Vector3{rt->AnchoredPosition().x, rt->AnchoredPosition().y, 0} : Vector3{});
  d->m_toV3 = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::GuiSizeDelta(engine::SceneObject& object, std::optional<engine::Vector2> from,
                                   engine::Vector2 to, float time, float delayTime, InterpType interp,
                                   bool IsIgnoreTimeScale, RepeatType repeatType, int repeatCount,
                                   AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::Gui_SizeDetal, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  const auto* rt = object.GetComponent<engine::RectTransform>();
  // Without a RectTransform the tween still starts from zero, and each update logs the missing
  // component.
  d->m_fromV2 = from.value_or(rt ? rt->sizeDelta : Vector2{});
  d->m_toV2 = to;
  return Start(std::move(d));
}

// delayTime comes before time here, the reverse of GuiMove, Rotate and others. Both are floats, so
// swapped arguments compile without a warning.
AnimHandle AnimSystem::Move(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                           float delayTime, float time, bool isLocal, InterpType interp, bool IsIgnoreTimeScale,
                           RepeatType repeatType, int repeatCount, engine::SceneObject* toTransform,
                           AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp,
                  IsIgnoreTimeScale, repeatType, repeatCount, std::move(callBack), std::move(parameter));
  const auto& p = object.GetPlacement();
  d->m_fromV3 = from.value_or(isLocal ? p.LocalPosition() : p.Position());
  d->m_toV3 = to;
  d->m_isLocal = isLocal;
  // When set, this object's world position replaces the end on each update, but only for a
  // world-space move; the LocalPosition case does not read it.
  d->m_toTransform = toTransform;
  return Start(std::move(d));
}

// Eases the Euler angles one by one, so an end several turns away spins the object that many
// times.
AnimHandle AnimSystem::Rotate(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                             float time, float delayTime, bool isLocal, InterpType interp, bool IsIgnoreTimeScale,
                             RepeatType repeatType, int repeatCount, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, isLocal ? AnimType::LocalRotate : AnimType::Rotate, time, delayTime, interp,
                  IsIgnoreTimeScale, repeatType, repeatCount, std::move(callBack), std::move(parameter));
  const auto& p = object.GetPlacement();
  d->m_fromV3 = from.value_or(isLocal ? p.LocalEulerAngles() : p.EulerAngles());
  d->m_toV3 = to;
  d->m_isLocal = isLocal;
  return Start(std::move(d));
}

AnimHandle AnimSystem::Rotation(engine::SceneObject& object, std::optional<engine::Quaternion> from,
                               engine::Quaternion to, float time, float delayTime, bool isLocal, InterpType interp,
                               bool IsIgnoreTimeScale, RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                               AnimParameter parameter) {
  auto d = NewRecord(&object, isLocal ? AnimType::LocalRotation : AnimType::Rotation, time, delayTime, interp,
                  IsIgnoreTimeScale, repeatType, repeatCount, std::move(callBack), std::move(parameter));
  const auto& p = object.GetPlacement();
  // The current rotation is read in the same space the tween will write, so it begins without a
  // jump.
  d->m_fromQ4 = from.value_or(isLocal ? p.LocalRotation() : p.Rotation());
  d->m_toQ4 = to;
  d->m_isLocal = isLocal;
  return Start(std::move(d));
}

AnimHandle AnimSystem::Scale(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                            float time, InterpType interp, bool IsIgnoreTimeScale, RepeatType repeatType,
                            int repeatCount, float delayTime, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, AnimType::LocalScale, time, delayTime, interp, IsIgnoreTimeScale, repeatType, repeatCount,
                  std::move(callBack), std::move(parameter));
  // Only the local scale is animated, so there is no isLocal choice as in Move.
  d->m_fromV3 = from.value_or(object.GetPlacement().LocalScale());
  d->m_toV3 = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::CustomMethodToFloat(AnimCustomMethodFloat method, float from, float to, float time,
                                          float delayTime, InterpType interp, bool IsIgnoreTimeScale,
                                          RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                                          AnimParameter parameter) {
  // The null object keeps the tween independent of any scene object: it runs until its time is up
  // or it is stopped by handle or ClearAllAnim.
  auto d = NewRecord(nullptr, AnimType::Custom_Float, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  d->m_customMethodFloat = std::move(method);
  d->m_fromFloat = from;
  d->m_toFloat = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::CustomMethodToVector2(AnimCustomMethodVector2 method, engine::Vector2 from, engine::Vector2 to,
                                            float time, float delayTime, InterpType interp, bool IsIgnoreTimeScale,
                                            RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                                            AnimParameter parameter) {
  auto d = NewRecord(nullptr, AnimType::Custom_Vector2, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  d->m_customMethodV2 = std::move(method);
  d->m_fromV2 = from;
  d->m_toV2 = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::CustomMethodToVector3(AnimCustomMethodVector3 method, engine::Vector3 from, engine::Vector3 to,
                                            float time, float delayTime, InterpType interp, bool IsIgnoreTimeScale,
                                            RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                                            AnimParameter parameter) {
  auto d = NewRecord(nullptr, AnimType::Custom_Vector3, time, delayTime, interp, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  d->m_customMethodV3 = std::move(method);
  d->m_fromV3 = from;
  d->m_toV3 = to;
  return Start(std::move(d));
}

AnimHandle AnimSystem::BezierMove(engine::SceneObject& object, std::optional<engine::Vector3> from, engine::Vector3 to,
                                 std::vector<engine::Vector3> controlPoints, float time, float delayTime,
                                 RepeatType repeatType, int repeatCount, InterpType interp, bool isLocal,
                                 PathType bezierMoveType, AnimCallBack callBack, AnimParameter parameter) {
  auto d = NewRecord(&object, isLocal ? AnimType::LocalPosition : AnimType::Position, time, delayTime, interp, false,
                  repeatType, repeatCount, std::move(callBack), std::move(parameter));
  const auto& p = object.GetPlacement();
  d->m_fromV3 = from.value_or(isLocal ? p.LocalPosition() : p.Position());
  d->m_toV3 = to;
  d->m_isLocal = isLocal;
  d->m_pathType = bezierMoveType;
  // Bezier2 reads the first point and other curved types the first two. A single point makes the
  // path quadratic whatever type is asked for, and an empty list is logged by Init and gives a
  // straight line.
  d->m_v3Contral = std::move(controlPoints);
  return Start(std::move(d));
}

AnimHandle AnimSystem::Blink(engine::SceneObject& object, float space, float time, float delayTime,
                            bool IsIgnoreTimeScale, RepeatType repeatType, int repeatCount, AnimCallBack callBack,
                            AnimParameter parameter) {
  // No curve applies to a toggle, hence the Default type. time limits the whole blinking, and
  // space is the wait between two toggles.
  auto d = NewRecord(&object, AnimType::Blink, time, delayTime, InterpType::Default, IsIgnoreTimeScale, repeatType,
                  repeatCount, std::move(callBack), std::move(parameter));
  d->m_space = space;
  return Start(std::move(d));
}

}  // namespace ui

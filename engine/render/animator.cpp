/*
 * Keeps the clocks of animation states, layer by layer. Play and CrossFade look a state up by name
 * and write it into a layer as its index in `states`; Advance then moves those clocks on and, when
 * a fade has run its time, puts the next state in the current one's place. The info getters only
 * read the layers and build a fresh snapshot. Since layers hold indices, reordering `states` while
 * something plays changes what is playing.
 */
#include "engine/render/animator.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/base/time.h"

namespace engine {

// The unsigned arithmetic wraps by design, and the final cast makes many hashes negative, so test
// for "no state" with 0 and not with a sign check.
std::int32_t Animator::StringToHash(std::string_view name) {
  // FNV-1a: stable across runs and machines, which stored hashes need.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  if (h == 0) h = 1;  // 0 means "no state"
  return static_cast<std::int32_t>(h);
}

int Animator::Find(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// `state` must be a valid index. The result is above zero, which lets Advance divide by it.
float Animator::Length(int state) const {
  float length = states[static_cast<std::size_t>(state)].length;
  return length > 0 ? length : 1.0f;
}

// Layers are only added: lowering layerCount keeps the existing ones. Growing may move them, so a
// Layer pointer must not be kept across this call.
void Animator::EnsureLayers() {
  std::size_t wanted = static_cast<std::size_t>(std::max<std::int32_t>(layerCount, 1));
  if (layers_.size() < wanted) layers_.resize(wanted);
}

Animator::Layer* Animator::LayerAt(int layer, std::string_view what) {
  EnsureLayers();
  if (layer == -1) layer = 0;  // "any layer": the first
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) {
    Debug::LogWarning("Animator " + std::string(what) + ": no layer " + std::to_string(layer) + " on \"" +
                      Name() + "\"");
    return nullptr;
  }
  return &layers_[static_cast<std::size_t>(layer)];
}

// A state already playing on the first layer is kept, and an unknown defaultState falls back to
// state 0. Further layers stay without a state until Play or CrossFade names one.
void Animator::OnCreated() {
  EnsureLayers();
  if (layers_[0].current.state >= 0 || states.empty()) return;
  int first = defaultState.empty() ? 0 : Find(defaultState);
  layers_[0].current = Playing{first < 0 ? 0 : first, 0};
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int state = Find(stateName);
  if (state < 0) {
    Debug::LogWarning("Animator Play: no state \"" + std::string(stateName) + "\" on \"" + Name() + "\"");
    return;
  }
  Layer* l = LayerAt(layer, "Play");
  if (!l) return;
  l->current = Playing{state, normalizedTime};
  l->next = Playing{};
  l->duration = l->elapsed = 0;
}

void Animator::CrossFade(std::string_view stateName, float transitionDuration, int layer, float normalizedTime) {
  int state = Find(stateName);
  if (state < 0) {
    Debug::LogWarning("Animator CrossFade: no state \"" + std::string(stateName) + "\" on \"" + Name() +
                      "\"");
    return;
  }
  Layer* l = LayerAt(layer, "CrossFade");
  if (!l) return;
  // Written as a negation so that a NaN duration also jumps at once. Past this point the duration
  // is above zero, which TransitionProgress relies on when it divides.
  if (!(transitionDuration > 0) || l->current.state < 0) {
    Play(stateName, layer, normalizedTime);
    return;
  }
  // A fade already running is replaced: the old current state stays, and the new fade counts from
  // zero.
  l->next = Playing{state, normalizedTime};
  l->duration = transitionDuration;
  l->elapsed = 0;
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
  if (p.state < 0 || static_cast<std::size_t>(p.state) >= states.size()) return {};
  const AnimatorState& s = states[static_cast<std::size_t>(p.state)];
  return AnimatorStateInfo{StringToHash(s.name), p.time, Length(p.state), s.speed, s.loop, s.name};
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
  return Info(layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || static_cast<std::size_t>(layer) >= layers_.size()) return {};
  return Info(layers_[static_cast<std::size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const { return GetNextAnimatorStateInfo(layer).shortNameHash != 0; }

float Animator::TransitionProgress(int layer) const {
  if (!IsInTransition(layer)) return 0;
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  return std::clamp(l.elapsed / l.duration, 0.0f, 1.0f);
}

void Animator::Advance(float seconds) {
  EnsureLayers();
  // The Animator's own speed scales the fade as well as the states: at speed 2, a one-second
  // cross-fade is over after half a second.
  const float dt = seconds * speed;
  auto step = [&](Playing& p) {
    if (p.state < 0 || static_cast<std::size_t>(p.state) >= states.size()) return;
    // Dividing by the length turns seconds into passes: 0.5 s of a 2 s state at speed 1 adds 0.25.
    // The `loop` flag plays no part, so time runs on past 1 either way.
    p.time += dt * states[static_cast<std::size_t>(p.state)].speed / Length(p.state);
  };
  for (Layer& l : layers_) {
    step(l.current);
    if (l.next.state < 0) continue;
    step(l.next);
    l.elapsed += dt;
    if (l.elapsed >= l.duration) {
      // The next state keeps the time it gathered during the fade, so its motion does not restart
      // at the handover.
      l.current = l.next;
      l.next = Playing{};
      l.duration = l.elapsed = 0;
    }
  }
}

void Animator::OnFrame() { Advance(Time::DeltaTime()); }

}  // namespace engine

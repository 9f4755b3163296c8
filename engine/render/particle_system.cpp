/*
 * Advances particle lifetimes and emission by frame time. OnFrame passes the frame's time to
 * Simulate, which ages the particles, emits new ones through Add and ends finished cycles; the
 * manual Emit calls go through Add as well. Play, Stop, Pause and Clear apply one small change to
 * this system and, if asked, to those on the objects below it.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/base/time.h"

namespace engine {
namespace {

template <class Fn>
void EachBelow(SceneObject& object, Fn& fn) {
  for (SceneObject* child : object.GetPlacement().Children()) {
    for (ParticleSystem* ps : child->GetComponents<ParticleSystem>()) fn(*ps);
    EachBelow(*child, fn);
  }
}

}  // namespace

template <class Fn>
void ParticleSystem::ForTree(bool withChildren, Fn&& fn) {
  fn(*this);
  if (withChildren) EachBelow(Owner(), fn);
}

bool ParticleSystem::IsEmitting() const { return state_ == State::Playing && emissionEnabled && !cycle_done_; }

void ParticleSystem::Play(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ == State::Paused) {
      ps.state_ = State::Playing;
      return;
    }
    if (ps.state_ == State::Playing) return;
    ps.state_ = State::Playing;
    ps.cycle_done_ = false;
    ps.time_ = 0;
    ps.emit_carry_ = 0;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    ps.state_ = State::Stopped;
    ps.time_ = 0;
    ps.emit_carry_ = 0;
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ == State::Playing) ps.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForTree(withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

void ParticleSystem::Add(int count, const EmitParams& params) {
  // maxParticles may have been lowered below the living count, so the room is held at zero. With
  // 995 of 1000 alive, a count of 10 adds 5.
  int room = std::max(0, maxParticles - ParticleCount());
  int n = std::min(count, room);
  if (n <= 0) return;
  Particle p;
  p.remaining = std::max(startLifetime, 0.0f);
  p.position = params.position ? *params.position : GetPlacement().Position();
  p.rotation3D = params.rotation3D ? *params.rotation3D : Vector3{};
  particles_.insert(particles_.end(), static_cast<std::size_t>(n), p);
  emitted_ += n;
}

void ParticleSystem::Emit(int count) {
  if (count > 0) Add(count);
}

void ParticleSystem::Emit(const EmitParams& params, int count) {
  if (count > 0) Add(count, params);
}

void ParticleSystem::Simulate(float seconds) {
  if (state_ == State::Paused || !(seconds > 0)) return;
  // Ageing comes before emission, so particles added in this step keep their full lifetime. It
  // also runs while stopped, which lets the remaining ones die out.
  for (Particle& p : particles_) p.remaining -= seconds;
  std::erase_if(particles_, [](const Particle& p) { return p.remaining <= 0; });
  if (state_ != State::Playing) return;

  float step = seconds;
  if (!cycle_done_) {
    if (!loop && time_ + step >= duration) {
      // Emits only for the part of the step inside the cycle: duration 5, time_ 4.75 and a step of
      // 0.5 leave 0.25.
      step = std::max(0.0f, duration - time_);
      cycle_done_ = true;
    }
    if (emissionEnabled && rateOverTime > 0) {
      // The fraction is carried over: at 10 a second, a step of 0.0625 adds 0.625, so the first
      // emits none and the second reaches 1.25, emits one and keeps 0.25.
      emit_carry_ += rateOverTime * step;
      float whole = std::floor(emit_carry_);
      emit_carry_ -= whole;
      // Capped while still a float, so a huge product cannot overflow the conversion to int.
      Add(static_cast<int>(std::min(whole, static_cast<float>(maxParticles))));
    }
  }
  time_ += seconds;
  if (loop && duration > 0) time_ = std::fmod(time_, duration);
  if (!loop && time_ > duration) time_ = duration;
  // A finished one-shot system stops once its last particle has died.
  if (cycle_done_ && particles_.empty()) {
    state_ = State::Stopped;
    time_ = 0;
  }
}

void ParticleSystem::OnCreated() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnFrame() { Simulate(Time::DeltaTime()); }

}  // namespace engine

#pragma once
// ParticleSystem: an effect's state as data, without any drawing: whether it plays, is paused or stopped, its
// emission, and how many particles are alive.
//
//   stopped --Play--> playing --Pause--> paused --Play--> playing (from where it paused)
//   playing/paused --Stop--> stopped: emission ends at once, living particles die out over their lifetime
//
// A playing system emits `rateOverTime` particles a second while its emission is on; after `duration` seconds
// it starts over when it loops and otherwise stops emitting, and it counts as stopped once its last particle
// has died. Emit adds particles at once in any state. Time is the engine's scaled time. The number of living
// particles never exceeds `maxParticles`.
//
// Play, Stop and Pause reach the particle systems of the object's descendants too unless asked not to.

#include <boost/describe/class.hpp>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/scene/component.h"
#include "engine/math/math.h"

namespace engine {

// What one Emit call sets on the particles it makes; unset values come from the system (its object's position,
// no rotation).
struct EmitParams {
  std::optional<Vector3> position;    // world space
  std::optional<Vector3> rotation3D;  // Euler degrees
};

// A living particle, as a renderer needs it.
struct Particle {
  float remaining = 0;  // seconds of life left
  Vector3 position{};
  Vector3 rotation3D{};
};

class ParticleSystem : public Component {
 public:
  // Scene-set fields.
  float duration = 5;       // seconds of one cycle
  bool loop = true;
  bool playOnAwake = true;  // starts playing on creation
  float startLifetime = 5;  // seconds a particle lives
  float rateOverTime = 10;  // particles a second while playing and emitting
  bool emissionEnabled = true;
  std::int32_t maxParticles = 1000;
  // How a renderer shows the particles: squares `startSize` world units wide, in `startColor`, fading out
  // over their life.
  float startSize = 0.6f;
  Color startColor{1, 0.7f, 0.3f, 1};

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Pause(bool withChildren = true);
  // Adds `count` particles now (up to maxParticles); a count that is not positive adds none.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);
  void Clear(bool withChildren = true);

  bool IsPlaying() const { return state_ == State::Playing; }
  bool IsPaused() const { return state_ == State::Paused; }
  bool IsStopped() const { return state_ == State::Stopped && particles_.empty(); }
  bool IsEmitting() const;
  // Living particles; particles emitted in all (for tests and tools).
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  std::int64_t EmittedCount() const { return emitted_; }
  const std::vector<Particle>& Particles() const { return particles_; }
  float Time() const { return time_; }  // seconds into the current cycle

  // Moves the system on by `seconds` (the frame callback does this with scaled time).
  void Simulate(float seconds);

  BOOST_DESCRIBE_CLASS(ParticleSystem, (Component),
                       (duration, loop, playOnAwake, startLifetime, rateOverTime, emissionEnabled, maxParticles,
                        startSize, startColor),
                       (), ())

 protected:
  void OnCreated() override;
  void OnFrame() override;

 private:
  enum class State { Stopped, Playing, Paused };
  template <class Fn>
  void ForTree(bool withChildren, Fn&& fn);
  void Add(int count, const EmitParams& params = {});

  State state_ = State::Stopped;
  bool cycle_done_ = false;  // a non-looping cycle has run out
  float time_ = 0;
  float emit_carry_ = 0;     // fraction of a particle owed by the emission rate
  std::int64_t emitted_ = 0;
  std::vector<Particle> particles_;
};

}  // namespace engine

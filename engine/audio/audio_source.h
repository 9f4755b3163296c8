#pragma once
// AudioSource: a component that plays an audio clip on its scene object.
//
// Headless, a source plays on a simulated clock: every frame, before any per-frame callback, each playing
// source moves on by the unscaled frame time times its pitch, waits out a pending delay first, wraps when it
// loops and stops by itself at the end of its clip. Nothing is heard. A desktop build adds real output: it
// collects the playing sources once per frame (CollectVoices) and hands them to an AudioMixer, which pulls
// the decoded samples on the sound device's thread. The clock stays the authority on position and end.
//
// Main thread only (the mixer has its own lock).

#include <boost/describe/class.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"

namespace engine {

struct PcmClip;

// What a mixer needs of one playing source, copied out once per frame.
struct AudioVoice {
  std::int64_t source_id = 0;
  // Changes whenever the play position jumps (a new play, a new clip, the time set): the mixer then takes
  // `position` instead of going on from where its own cursor is.
  std::uint64_t generation = 0;
  std::shared_ptr<const PcmClip> pcm;
  double position = 0;  // seconds into the clip
  float volume = 1;
  float pitch = 1;
  bool loop = false;
  float spatial_blend = 0;  // 0 = 2D, 1 = fully placed in the world
  Vector3 world_position{};
};

class AudioSource : public Component {
 public:
  ~AudioSource() override;

  // The clip. Setting another one stops the source.
  const std::shared_ptr<AudioClip>& Clip() const { return clip_; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  float Volume() const { return volume_; }
  void SetVolume(float volume);      // kept in [0, 1]
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);        // kept in [0, 3]
  float SpatialBlend() const { return spatial_blend_; }
  void SetSpatialBlend(float blend); // kept in [0, 1]
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }

  // Starts from the current time (0 after a stop); a source already playing starts again from 0.
  void Play();
  // As Play, after `delay` seconds of the clock; the source counts as playing while it waits.
  void PlayDelayed(float delay);
  // Keeps the position; UnPause goes on from it.
  void Pause();
  void UnPause();
  // Not playing, position 0.
  void Stop();

  // Playing or waiting out a delay, with a clip that is loaded.
  bool IsPlaying() const;
  bool IsPaused() const { return paused_; }
  // Seconds into the clip; setting keeps it within the clip.
  float Time() const { return static_cast<float>(position_); }
  void SetTime(float seconds);
  // The clip's length in seconds, 0 without a clip.
  float ClipLength() const;

  // Plays `clip` once at `position` on a new object that goes away when the clip has ended.
  static void PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume = 1);

  // Moves the clock on by `seconds` (the world does this every frame).
  void Advance(double seconds);

  // Every playing, audible source's voice, in creation order.
  static void CollectVoices(std::vector<AudioVoice>& out);
  // Sources that exist now, in creation order.
  static const std::vector<AudioSource*>& Live();

  BOOST_DESCRIBE_CLASS(AudioSource, (Component), (), (), ())

 protected:
  void OnCreated() override;
  void OnDisabled() override;
  void OnDestroyed() override;

 private:
  void Start(double delay);
  void Ended();

  std::shared_ptr<AudioClip> clip_;
  bool loop_ = false;
  bool mute_ = false;
  float volume_ = 1;
  float pitch_ = 1;
  float spatial_blend_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool destroy_at_end_ = false;
  bool hooked_ = false;
  double position_ = 0;
  double delay_ = 0;
  std::uint64_t generation_ = 0;
};

}  // namespace engine

/*
 * Keeps each source's play position on a simulated clock and gathers the audible sources for a
 * mixer. OnCreated enters a source in a shared registry and hooks Advance to the world's frame
 * start. Play, Pause and Stop only set state, which Advance then carries through delay, loop wrap
 * and end. Jumps in position raise generation_, which tells the mixer to give up its own cursor.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/base/time.h"
#include "engine/audio/wav.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

std::vector<AudioSource*>& Registry() {
  static std::vector<AudioSource*> sources;
  return sources;
}

}  // namespace

std::shared_ptr<const PcmClip> AudioClip::Pcm() const {
  if (IsUnloaded()) return nullptr;
  // The flag is set before decoding, so bytes that fail to decode are tried once and read as null
  // afterwards.
  if (!pcm_tried_) {
    pcm_tried_ = true;
    auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size());
    if (auto decoded = DecodeWav(bytes)) pcm_ = std::make_shared<const PcmClip>(std::move(*decoded));
  }
  return pcm_;
}

AudioSource::~AudioSource() {
  auto& all = Registry();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AudioSource::OnCreated() {
  Registry().push_back(this);
  // OnDestroyed builds the same key, this plus Advance, to remove the hook.
  Owner().GetWorld().FrameStartHooks().Add(
      HandlerId{this, FunctionKeyOf<&AudioSource::Advance>()},
      [this] { Advance(engine::Time::UnscaledDeltaTime()); }, Life());
  hooked_ = true;
}

void AudioSource::OnDisabled() { Stop(); }

void AudioSource::OnDestroyed() {
  if (hooked_) Owner().GetWorld().FrameStartHooks().Remove(HandlerId{this, FunctionKeyOf<&AudioSource::Advance>()});
  hooked_ = false;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  // Setting the same clip again leaves playback undisturbed.
  if (clip == clip_) return;
  Stop();
  clip_ = std::move(clip);
}

void AudioSource::SetVolume(float volume) { volume_ = std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetPitch(float pitch) { pitch_ = std::clamp(pitch, 0.0f, 3.0f); }
void AudioSource::SetSpatialBlend(float blend) { spatial_blend_ = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::Play() { Start(0); }
void AudioSource::PlayDelayed(float delay) { Start(delay > 0 ? delay : 0); }

void AudioSource::Start(double delay) {
  if (!IsAlive(clip_)) return;
  // A paused source still has playing_ set, so Play restarts it from 0 too; a stopped one starts
  // where SetTime put it.
  if (playing_) position_ = 0;
  playing_ = true;
  paused_ = false;
  delay_ = delay;
  ++generation_;
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  delay_ = 0;
  ++generation_;
}

bool AudioSource::IsPlaying() const { return playing_ && !paused_ && IsAlive(clip_); }

void AudioSource::SetTime(float seconds) {
  // Without a live clip the length is 0, so any time becomes 0.
  const double length = ClipLength();
  position_ = std::clamp<double>(seconds, 0.0, length);
  ++generation_;
}

float AudioSource::ClipLength() const { return IsAlive(clip_) ? clip_->Length() : 0.0f; }

void AudioSource::Advance(double seconds) {
  if (!playing_ || paused_) return;
  // A clip unloaded during playback ends the source on the next frame.
  if (!IsAlive(clip_)) {
    Ended();
    return;
  }
  if (delay_ > 0) {
    if (seconds < delay_) {
      delay_ -= seconds;
      return;
    }
    // What is left of the frame after the delay counts as play time: with 0.03 s to wait and a
    // 0.05 s frame, 0.02 s is played.
    seconds -= delay_;
    delay_ = 0;
  }
  position_ += seconds * pitch_;
  const double length = ClipLength();
  if (position_ < length) return;
  if (loop_ && length > 0) {
    position_ = std::fmod(position_, length);
  } else if (!loop_) {
    Ended();
  }
}

void AudioSource::Ended() {
  playing_ = false;
  paused_ = false;
  position_ = 0;
  delay_ = 0;
  ++generation_;
  // Comes last, after the state is reset; only sources made by PlayClipAtPoint set this flag.
  if (destroy_at_end_) Owner().GetWorld().Destroy(Owner());
}

void AudioSource::PlayClipAtPoint(std::shared_ptr<AudioClip> clip, Vector3 position, float volume) {
  if (!IsAlive(clip)) return;
  auto& object = SceneObject::Create("One shot audio");
  object.GetPlacement().SetPosition(position);
  auto& source = object.AddComponent<AudioSource>();
  // The clip must be set before Play, because Start does nothing without a live clip and SetClip
  // stops the source.
  source.SetClip(std::move(clip));
  source.SetSpatialBlend(1);
  source.SetVolume(volume);
  source.destroy_at_end_ = true;
  source.Play();
}

const std::vector<AudioSource*>& AudioSource::Live() { return Registry(); }

void AudioSource::CollectVoices(std::vector<AudioVoice>& out) {
  out.clear();
  for (const AudioSource* s : Registry()) {
    // A muted source is left out here while its clock runs on. The mixer forgets it meanwhile, so
    // once unmuted it joins at the clock's position.
    if (!s->IsPlaying() || s->delay_ > 0 || s->mute_ || !s->IsActiveAndEnabled()) continue;
    auto pcm = s->clip_->Pcm();
    if (!pcm) continue;
    out.push_back(AudioVoice{s->InstanceId(), s->generation_, std::move(pcm), s->position_, s->volume_, s->pitch_,
                             s->loop_, s->spatial_blend_, s->Owner().GetPlacement().Position()});
  }
}

}  // namespace engine

// Sound output over SDL's dummy driver: the callback thread mixes what the main thread submits.
#include "engine/sdl/audio_output.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/assets/assets.h"
#include "engine/scene/scene_object.h"
#include "engine/audio/wav.h"
#include "engine/scene/world.h"

namespace {

// A constant 0.25 is encoded as WAV and loaded as an asset, so the clip goes through the engine's
// own decoding. One second makes 22050 mono samples.
std::shared_ptr<engine::AudioClip> Tone(float seconds) {
  engine::PcmClip pcm;
  pcm.sample_rate = 22050;
  pcm.channels = 1;
  pcm.samples.assign(static_cast<std::size_t>(seconds * pcm.sample_rate), 0.25f);
  const auto wav = engine::EncodeWav(pcm);
  return engine::AssetCast<engine::AudioClip>(
      engine::MakeAsset(engine::AssetKind::AudioClip, "tone", std::string(wav.begin(), wav.end())));
}

TEST(AudioOutput, PlayingSourcesReachTheDeviceAndStoppedOnesLeaveIt) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  auto out = engine::sdl::AudioOutput::Open(error);
  // An assertion, not an expectation: every later line dereferences out.
  ASSERT_TRUE(out) << error;
  EXPECT_GT(out->Rate(), 0);

  engine::World world;
  auto& source = world.CreateObject("Speaker").AddComponent<engine::AudioSource>();
  auto clip = Tone(1.0f);
  ASSERT_TRUE(clip);
  source.SetClip(clip);
  source.Play();
  // Voices are counted only after a world step and then a Submit. The step of 1/30 s is far
  // shorter than the one-second clip, so the source is still playing when it is submitted.
  world.Step(1.0f / 30);
  out->Submit();
  EXPECT_EQ(out->VoiceCount(), 1u);

  source.Stop();
  world.Step(1.0f / 30);
  out->Submit();
  EXPECT_EQ(out->VoiceCount(), 0u);
  out.reset();  // the device's thread stops before the mixer goes
}

}  // namespace

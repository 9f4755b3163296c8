/*
 * Tests the playback state of audio sources and the mixer that turns it into samples. A source
 * moves along its clip as the world steps, so the source tests call Play, run a number of frames
 * and read the time back. For the mixer, CollectVoices takes a snapshot of the sources, Submit
 * hands it over and Mix fills an interleaved stereo block. The mixer keeps its own cursor between
 * blocks and gives it up only when a source has jumped.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/base/log.h"
#include "engine/base/time.h"
#include "engine/audio/wav.h"
#include "engine/scene/world.h"
#include "tests/support/test_clips.h"

namespace {

using namespace engine;
using testing_support::MakeClip;

class AudioSourceTest : public ::testing::Test {
 protected:
  // The echo switch is global, so TearDown turns it on again for the tests that follow.
  void SetUp() override { Debug::SetConsoleEcho(false); }
  void TearDown() override { Debug::SetConsoleEcho(true); }
  AudioSource& NewSource(double seconds = 1.0) {
    auto& source = world.CreateObject("speaker").AddComponent<AudioSource>();
    source.SetClip(MakeClip("clip", seconds));
    return source;
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  World world;
};

TEST_F(AudioSourceTest, PlaysOnTheClockAndStopsAtTheEnd) {
  auto& s = NewSource(1.0);
  s.Play();
  EXPECT_TRUE(s.IsPlaying());
  Frames(5);
  EXPECT_NEAR(s.Time(), 0.5f, 1e-4);
  Frames(5);
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0.0f);
}

TEST_F(AudioSourceTest, LoopWrapsAndPitchScalesTheClock) {
  auto& s = NewSource(1.0);
  s.SetLoop(true);
  s.SetPitch(2);
  s.Play();
  // Six frames of 0.1 s at pitch 2 cover 1.2 s of a 1 s clip, which wraps round to 0.2.
  Frames(6);  // 1.2 s of clip
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_NEAR(s.Time(), 0.2f, 1e-4);
}

TEST_F(AudioSourceTest, DelayCountsAsPlayingAndStartsLate) {
  auto& s = NewSource(1.0);
  s.PlayDelayed(0.25f);
  Frames(2);
  EXPECT_TRUE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0.0f);
  Frames(1);  // 0.05 s past the delay
  EXPECT_NEAR(s.Time(), 0.05f, 1e-4);
  std::vector<AudioVoice> voices;
  AudioSource::CollectVoices(voices);
  EXPECT_EQ(voices.size(), 1u);
}

TEST_F(AudioSourceTest, PauseKeepsThePositionStopResetsIt) {
  auto& s = NewSource(1.0);
  s.Play();
  Frames(3);
  s.Pause();
  EXPECT_FALSE(s.IsPlaying());
  // Frames that pass during the pause do not count; the clock goes on from 0.3 after UnPause.
  Frames(3);
  EXPECT_NEAR(s.Time(), 0.3f, 1e-4);
  s.UnPause();
  Frames(1);
  EXPECT_NEAR(s.Time(), 0.4f, 1e-4);
  s.Stop();
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.Time(), 0.0f);
}

TEST_F(AudioSourceTest, WithoutAClipNothingPlaysAndAnUnloadedClipStops) {
  auto& empty = world.CreateObject("mute").AddComponent<AudioSource>();
  empty.Play();
  EXPECT_FALSE(empty.IsPlaying());
  auto& s = NewSource(1.0);
  s.Play();
  s.Clip()->Unload();
  // The source reads as stopped at once, before another frame has run. Giving it a new clip
  // afterwards does not resume playback.
  EXPECT_FALSE(s.IsPlaying());
  Frames(1);
  s.SetClip(MakeClip("again", 1.0));
  EXPECT_FALSE(s.IsPlaying());
}

TEST_F(AudioSourceTest, SettersKeepValuesInRange) {
  auto& s = NewSource(1.0);
  s.SetVolume(2);
  EXPECT_EQ(s.Volume(), 1);
  s.SetVolume(-1);
  EXPECT_EQ(s.Volume(), 0);
  s.SetPitch(9);
  EXPECT_EQ(s.Pitch(), 3);
  s.SetSpatialBlend(4);
  EXPECT_EQ(s.SpatialBlend(), 1);
  // A position past the end is held at the clip's length, here 1 s.
  s.SetTime(5);
  EXPECT_EQ(s.Time(), 1.0f);
}

TEST_F(AudioSourceTest, ClipAtAPointPlaysOnceThenItsObjectGoes) {
  const auto before = world.ObjectCount();
  AudioSource::PlayClipAtPoint(MakeClip("boom", 0.3), {1, 2, 3}, 0.5f);
  ASSERT_EQ(world.ObjectCount(), before + 1);
  auto* object = world.Find("One shot audio");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetPlacement().Position(), (Vector3{1, 2, 3}));
  // The clip ends after three frames of 0.1 s; the fourth leaves time for the object to be
  // removed.
  Frames(4);
  EXPECT_EQ(world.ObjectCount(), before);
}

TEST_F(AudioSourceTest, DestroyedSourcesLeaveTheRegistry) {
  auto& s = NewSource();
  s.Play();
  // The registry is shared by all worlds, so a count of 1 also relies on earlier tests having
  // destroyed theirs.
  EXPECT_EQ(AudioSource::Live().size(), 1u);
  world.Destroy(s.Owner());
  // The registry is read only after a frame has run, which gives the destruction time to take
  // effect.
  Frames(1);
  EXPECT_TRUE(AudioSource::Live().empty());
}

TEST(AudioMixer, MixesVoicesFromTheirPositionsAndFollowsJumps) {
  World world;
  auto& source = world.CreateObject("speaker").AddComponent<AudioSource>();
  source.SetClip(MakeClip("tone", 1.0, 8000));
  source.SetVolume(0.5f);
  source.Play();
  std::vector<AudioVoice> voices;
  AudioSource::CollectVoices(voices);
  // The mixer runs at the clip's own rate, so each output frame takes exactly one sample and can
  // be compared directly. A block of 80 frames is 10 ms.
  AudioMixer mixer(8000);
  mixer.Submit(voices);
  std::vector<float> out(2 * 80);
  mixer.Mix(out);
  const auto& pcm = *source.Clip()->Pcm();
  for (std::size_t f = 0; f < 80; ++f) {
    EXPECT_NEAR(out[2 * f], pcm.samples[f] * 0.5f, 1e-6);
    EXPECT_EQ(out[2 * f], out[2 * f + 1]);
  }
  // Same generation: the mixer goes on from its own cursor.
  mixer.Submit(voices);
  // The voices are the old snapshot, still at position 0, yet the block starts at sample 80, where
  // the last one ended.
  mixer.Mix(out);
  EXPECT_NEAR(out[0], pcm.samples[80] * 0.5f, 1e-6);
  // A jump: the submitted position wins.
  source.SetTime(0.5f);
  AudioSource::CollectVoices(voices);
  mixer.Submit(voices);
  mixer.Mix(out);
  // 0.5 s at 8000 samples per second is sample 4000.
  EXPECT_NEAR(out[0], pcm.samples[4000] * 0.5f, 1e-6);
  // Stopped: silence.
  source.Stop();
  AudioSource::CollectVoices(voices);
  mixer.Submit(voices);
  mixer.Mix(out);
  EXPECT_EQ(mixer.VoiceCount(), 0u);
  // The buffer still held the previous block, so Mix has to clear it even when there are no
  // voices.
  for (float s : out) EXPECT_EQ(s, 0.0f);
}

TEST(AudioMixer, ResamplesByPitchAndRateAndClampsTheSum) {
  PcmClip ramp;
  ramp.sample_rate = 4000;
  ramp.channels = 1;
  for (int i = 0; i < 100; ++i) ramp.samples.push_back(static_cast<float>(i) / 100);
  auto pcm = std::make_shared<const PcmClip>(ramp);
  std::vector<MixVoice> voices{{1, 0, pcm, 0, 1, 1, false, false}};
  std::vector<float> out(2 * 10, 0.0f);
  MixInto(voices, out, 8000);  // half speed: every other frame halfway between samples
  // The cursor moves 4000 / 8000 = 0.5 samples a frame. Frame 1 lies halfway between 0 and 0.01,
  // frame 2 lands on sample 1, and ten frames leave the cursor at 5.
  EXPECT_NEAR(out[2], 0.005f, 1e-6);
  EXPECT_NEAR(out[4], 0.01f, 1e-6);
  EXPECT_NEAR(voices[0].cursor, 5.0, 1e-9);

  AudioMixer mixer(4000);
  std::vector<AudioVoice> submitted;
  // 0.02475 s at 4000 Hz is sample 99, the last of the ramp, with value 0.99. The four sum to 3.96
  // before clamping, and the next frame is already past the end. Distinct ids keep them as
  // separate voices.
  for (int i = 0; i < 4; ++i) submitted.push_back(AudioVoice{i + 1, 0, pcm, 0.02475, 1, 1, false});
  mixer.Submit(submitted);
  std::vector<float> block(2 * 4);
  mixer.Mix(block);
  EXPECT_EQ(block[0], 1.0f);  // four voices near 0.99 clamp to 1
  EXPECT_EQ(block[2], 0.0f);  // and end without looping
}

}  // namespace

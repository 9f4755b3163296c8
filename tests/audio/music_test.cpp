// 2D music on channels: the fade timelines, clip switches, pause, resume and stop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace {

using audio::AudioPlayManager;
using audio::AudioPlayState;
using testing_support::VolumesNear;

// Follows one asset per channel through its fades, frame by frame at 1/32 s. PlayMusic2D,
// PauseMusic2D and StopMusic2D only set up a fade on the channel; Step carries it out, through
// fade-out, clip change, a delay state and fade-in. The same asset stays with its channel across
// clip changes, so the tests keep the pointer and watch its clip name, volume and state. A fade
// time of 0 still needs a step for each phase.
class MusicTest : public testing_support::AudioFixture {
 protected:
  // "Laser" playing at full volume on channel 0.
  audio::AudioAssetPtr PlayingLaser() {
    auto asset = AudioPlayManager::PlayMusic2D("Laser", 0, 1, true, 0.5f);
    // Two frames for the clip start and the delay state, then four for the fade-in: a quarter of
    // 0.5 s is 0.125 s.
    Step(6);
    return asset;
  }
  std::vector<std::string> stops;
};

TEST_F(MusicTest, AFreshChannelStartsTheClipNextFrameThenFadesInOverAQuarterOfTheFade) {
  auto asset = AudioPlayManager::PlayMusic2D("Laser", 0, 1, true, 0.5f);
  ASSERT_TRUE(asset);
  // Nothing plays until the first step, since the clip is started by the channel's fade and not by
  // the call.
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Stop);
  EXPECT_FALSE(asset->IsPlay());
  // Frame 1: nothing to fade out, the clip starts silent; frame 2: the delay state; then 0.125 s of fade-in.
  EXPECT_THAT(VolumesOver(asset, 6), VolumesNear(std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_TRUE(asset->IsPlay());
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Playing);
  EXPECT_EQ(asset->AssetName(), "Laser");
  EXPECT_TRUE(asset->audioSource->Loop());
  EXPECT_FALSE(Player2D().HasFade(*asset));
  EXPECT_EQ(asset->audioSource->SpatialBlend(), 0);
}

TEST_F(MusicTest, PlayingTheClipAlreadyPlayingChangesOnlyItsLoopFlag) {
  auto asset = PlayingLaser();
  const float time = asset->audioSource->Time();
  // The volume of 0.3 and the fade of 2 s differ from what is playing, to show that both are
  // ignored for a clip already on the channel.
  EXPECT_EQ(AudioPlayManager::PlayMusic2D("Laser", 0, 0.3f, false, 2), asset);
  EXPECT_FALSE(asset->audioSource->Loop());
  EXPECT_FALSE(Player2D().HasFade(*asset));
  EXPECT_EQ(asset->Volume(), 1);
  Step();
  // The position moved on by one frame, so the clip was not restarted.
  EXPECT_NEAR(asset->audioSource->Time(), time + kFrame, 1e-5);
}

TEST_F(MusicTest, SwitchingAPlayingChannelFadesOutOverTheFadeAndInOverHalfOfIt) {
  auto asset = PlayingLaser();
  const int laserRefs = ClipRefs("Laser");
  AudioPlayManager::PlayMusic2D("gold", 0, 1, true, 1.0f);
  // The fade-out takes 32 frames. After 31 of them 1/32 of the volume is left and the old clip is
  // still on the channel.
  auto out = VolumesOver(asset, 31);
  EXPECT_NEAR(out.front(), 1 - kFrame, 1e-5);
  EXPECT_NEAR(out.back(), kFrame, 1e-5);
  EXPECT_EQ(asset->AssetName(), "Laser");
  Step();  // 1 s: faded out, the new clip starts
  EXPECT_EQ(asset->AssetName(), "gold");
  EXPECT_EQ(asset->Volume(), 0);
  EXPECT_TRUE(asset->IsPlay());
  EXPECT_EQ(ClipRefs("Laser"), laserRefs - 1);  // the old clip's reference went back
  Step();  // the delay state
  auto in = VolumesOver(asset, 16);  // 0.5 s
  // The fade-in is half of 1 s, 16 frames, so each adds 1/16 = 0.0625.
  EXPECT_NEAR(in.front(), 0.0625f, 1e-5);
  EXPECT_NEAR(in.back(), 1, 1e-5);
  EXPECT_FALSE(Player2D().HasFade(*asset));
}

TEST_F(MusicTest, ADelayedSwitchWaitsOutTheDelayBeforeFadingIn) {
  auto asset = PlayingLaser();
  AudioPlayManager::PlayMusic2D("gold", 0, 1, true, 0, 0.25f);
  Step();  // fade time 0 ends the fade-out at once
  EXPECT_EQ(asset->AssetName(), "gold");
  Step(8);  // 0.25 s of delay
  EXPECT_EQ(asset->Volume(), 0);
  // The delay holds back the playback itself, not just the volume, so nothing of the clip is lost.
  EXPECT_EQ(asset->audioSource->Time(), 0);
  Step();
  EXPECT_EQ(asset->Volume(), 1);
}

TEST_F(MusicTest, FadeTimeZeroEndsEachPhaseInTheFrameItIsFirstStepped) {
  std::vector<std::string> calls;
  AudioPlayManager::OnMusicPreStopCallBack.Add(
      [&](std::string name, int channel, std::string flag) { calls.push_back("pre " + name + " " + std::to_string(channel) + " " + flag); });
  AudioPlayManager::OnMusicStopCallBack.Add(
      [&](std::string name, int channel, std::string flag) { calls.push_back("stop " + name + " " + std::to_string(channel) + " " + flag); });
  auto asset = AudioPlayManager::PlayMusic2D("Laser", 3, 1, true, 0, 0, "tag");
  // Clip start, delay state and full volume take one frame each, even without any fade.
  EXPECT_THAT(VolumesOver(asset, 3), VolumesNear(std::vector<float>{0, 0, 1}));
  AudioPlayManager::StopMusic2D(3, 0);
  // The call only marks the channel as stopping; the callbacks and the real stop come with the
  // next step.
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Stoping);
  Step();
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Stop);
  EXPECT_FALSE(asset->IsPlay());
  // Both callbacks come in one frame, pre-stop first, and carry the flag given to PlayMusic2D.
  EXPECT_EQ(calls, (std::vector<std::string>{"pre Laser 3 tag", "stop Laser 3 tag"}));
  Step(3);
  EXPECT_EQ(calls.size(), 2u);  // a stopped channel raises nothing more
}

TEST_F(MusicTest, ChannelsNeverUsedIgnorePauseAndStop) {
  const auto sources = SourcesOnFacade();
  AudioPlayManager::StopMusic2D(7, 0.5f);
  AudioPlayManager::PauseMusic2D(7, true, 0.5f);
  AudioPlayManager::StopMusicAll2D();
  Step();
  // A stop or pause must not create the channel it names.
  EXPECT_TRUE(Player2D().bgMusicDic.empty());
  EXPECT_EQ(SourcesOnFacade(), sources);
}

TEST_F(MusicTest, PauseFadesOutThenPausesAndResumeStartsOverWithAFadeIn) {
  auto asset = PlayingLaser();
  AudioPlayManager::PauseMusic2D(0, true, 0.5f);
  // The state changes at once, while the sound goes on until the fade-out ends 16 frames later.
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Pause);
  Step(15);
  EXPECT_TRUE(asset->IsPlay());
  // 15 of 16 frames are done, which leaves 1/16 = 0.0625.
  EXPECT_NEAR(asset->Volume(), 0.0625f, 1e-5);
  Step();
  EXPECT_FALSE(asset->IsPlay());
  EXPECT_TRUE(asset->audioSource->IsPaused());
  Step(10);
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Pause);  // paused music is not taken for ended
  AudioPlayManager::PauseMusic2D(0, false, 0.5f);
  EXPECT_TRUE(asset->IsPlay());
  EXPECT_EQ(asset->audioSource->Time(), 0);
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Playing);
  // A resume fades in over half the given time: 0.25 s is 8 frames of 0.125, so four reach 0.5.
  auto in = VolumesOver(asset, 4);
  EXPECT_THAT(in, VolumesNear(std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f}));
}

TEST_F(MusicTest, ResumingWhileThePauseIsStillFadingKeepsTheMusicPlaying) {
  auto asset = PlayingLaser();
  AudioPlayManager::PauseMusicAll2D(true, 0.5f);
  Step(2);
  AudioPlayManager::PauseMusicAll2D(false, 0.5f);
  // More than the 8 frames of the resume fade-in. Full volume shows that it replaced the pause
  // fade, which would otherwise have gone on lowering the volume.
  Step(10);
  EXPECT_TRUE(asset->IsPlay());
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Playing);
  EXPECT_EQ(asset->Volume(), 1);
}

TEST_F(MusicTest, AOneShotChannelStopsByItselfAndRaisesItsCallbacksOnce) {
  int stopsSeen = 0, preStops = 0;
  AudioPlayManager::OnMusicStopCallBack.Add([&](std::string, int, std::string) { ++stopsSeen; });
  AudioPlayManager::OnMusicPreStopCallBack.Add([&](std::string, int, std::string) { ++preStops; });
  auto asset = AudioPlayManager::PlayMusic2D("gold", 0, 1, false, 0);
  // Brings the channel past the clip start and the delay state, so that the 32 frames below count
  // from the start of playback.
  Step(2);
  Step(32);  // 1 s of clip: the pre-stop point of a 2 s clip
  EXPECT_EQ(preStops, 1);
  EXPECT_EQ(stopsSeen, 0);
  // Runs 8 frames beyond the remaining second, so a callback raised twice would be counted.
  Step(40);
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Stop);
  EXPECT_EQ(preStops, 1);
  EXPECT_EQ(stopsSeen, 1);
  // Playing the ended clip again on its channel starts it over.
  AudioPlayManager::PlayMusic2D("gold", 0, 1, false, 0);
  // No step is needed here, unlike on a fresh channel: the clip is still on the asset and starts
  // at once.
  EXPECT_TRUE(asset->IsPlay());
}

TEST_F(MusicTest, StopAllFadesEveryChannelOutOverHalfASecond) {
  auto a = AudioPlayManager::PlayMusic2D("Laser", 0, 1, true, 0);
  auto b = AudioPlayManager::PlayMusic2D("gold", 1, 1, true, 0);
  Step(3);
  AudioPlayManager::StopMusicAll2D();
  // One frame short of the half second, so both channels must still be sounding; the next step
  // ends both.
  Step(15);
  EXPECT_TRUE(a->IsPlay());
  EXPECT_TRUE(b->IsPlay());
  Step();
  EXPECT_EQ(a->PlayState(), AudioPlayState::Stop);
  EXPECT_EQ(b->PlayState(), AudioPlayState::Stop);
}

}  // namespace

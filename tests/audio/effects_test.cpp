// 2D effects: end and pre-stop callbacks, the pool, and what unknown names do.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio_fixture.h"

namespace {

using audio::AudioPlayManager;

// Plays one-shot effects through the static AudioPlayManager and steps frames of 1/32 s until they
// end. PlaySFX2D puts an asset in the 2D player's sfxList; a step past the clip's end raises the
// stop callback and moves the asset to audioAssetsPool, where a later play finds it and its source
// again. The tests read these two lists and the clip's reference count directly, so frame counts
// and the order of plays and steps matter.
class EffectsTest : public testing_support::AudioFixture {};

TEST_F(EffectsTest, PreStopFiresOneSecondBeforeTheEndOfClipsLongerThanOneSecond) {
  struct Case {
    const char* clip;
    int preStopFrame;  // 0: none
    int stopFrame;
  };
  // "button" is over at frame 16 (0.5 s). "long" ends at frame 96 (3 s), so its pre-stop comes 32
  // frames earlier, at 64.
  for (const Case& c : {Case{"button", 0, 16}, Case{"long", 64, 96}}) {
    // The callback lists are static: left uncleared, the first case's lambdas would run in the
    // second with references to locals that are gone.
    AudioPlayManager::OnMusicPreStopCallBack.Clear();
    AudioPlayManager::OnSFXStopCallBack.Clear();
    int frame = 0, preStopAt = 0, stopAt = 0;
    std::string stopped;
    AudioPlayManager::OnMusicPreStopCallBack.Add([&](std::string name, int channel, std::string flag) {
      preStopAt = frame;
      EXPECT_EQ(name, c.clip);
      EXPECT_EQ(channel, 0);
      EXPECT_EQ(flag, "hit");
    });
    AudioPlayManager::OnSFXStopCallBack.Add([&](std::string name, std::string flag) {
      stopAt = frame;
      stopped = name + "/" + flag;
    });
    AudioPlayManager::PlaySFX2D(c.clip, 1, 0, 1, "hit");
    for (frame = 1; frame <= 100; ++frame) Step();
    EXPECT_EQ(preStopAt, c.preStopFrame) << c.clip;
    EXPECT_EQ(stopAt, c.stopFrame) << c.clip;
    EXPECT_EQ(stopped, std::string(c.clip) + "/hit");
  }
}

TEST_F(EffectsTest, StoppedEffectsGoBackToThePoolAndTheirSourcesAreReused) {
  const int refsBefore = ClipRefs("button");
  AudioPlayManager::PlaySFX2D("button");
  AudioPlayManager::PlaySFX2D("button", 0.5f, 0, 2);
  const auto sources = SourcesOnFacade();
  ASSERT_EQ(Player2D().sfxList.size(), 2u);
  EXPECT_EQ(Player2D().sfxList[1]->audioSource->Pitch(), 2);
  EXPECT_EQ(Player2D().sfxList[1]->Volume(), 0.5f);
  EXPECT_EQ(ClipRefs("button"), refsBefore + 2);
  // One frame past the 16 that "button" lasts at pitch 1; the effect at pitch 2 ends sooner.
  Step(17);
  EXPECT_TRUE(Player2D().sfxList.empty());
  EXPECT_EQ(Player2D().audioAssetsPool.size(), 2u);
  EXPECT_EQ(ClipRefs("button"), refsBefore);  // references given back with the assets
  AudioPlayManager::PlaySFX2D("button");
  EXPECT_EQ(SourcesOnFacade(), sources);
  EXPECT_EQ(Player2D().sfxList.front()->audioSource->Pitch(), 1);  // a recycled asset starts fresh
  EXPECT_TRUE(Player2D().sfxList.front()->IsPlay());
}

TEST_F(EffectsTest, UnknownAndNonSoundNamesAreLoggedAndPlayNothing) {
  AudioPlayManager::PlaySFX2D("nope");
  EXPECT_TRUE(log.Contains("不存在音频：nope"));
  AudioPlayManager::PlaySFX2D("notsound");
  EXPECT_TRUE(log.Contains("Can not find AudioClip:notsound"));
  for (const auto& asset : Player2D().sfxList) EXPECT_FALSE(asset->IsPlay());
  Step();
  EXPECT_TRUE(Player2D().sfxList.empty());
  EXPECT_EQ(AudioPlayManager::PlayMusic2D("nope", 0, 1, true, 0)->PlayState(), audio::AudioPlayState::Stop);
  Step(3);
  EXPECT_FALSE(Player2D().bgMusicDic.at(0)->IsPlay());
}

TEST_F(EffectsTest, PauseAllPausesEffectsAndResumeReplaysThemFromTheStart) {
  AudioPlayManager::PlaySFX2D("long");
  Step(10);
  auto asset = Player2D().sfxList.front();
  AudioPlayManager::PauseSFXAll2D(true);
  EXPECT_FALSE(asset->IsPlay());
  // A paused source does not count as playing either, so the player has to tell a pause from an
  // end or it would recycle the effect here.
  Step(5);
  EXPECT_EQ(Player2D().sfxList.size(), 1u);  // a paused effect is kept
  AudioPlayManager::PauseSFXAll2D(false);
  EXPECT_TRUE(asset->IsPlay());
  EXPECT_EQ(asset->audioSource->Time(), 0);
}

TEST_F(EffectsTest, AnEndCallbackThatPlaysAnotherEffectIsSafe) {
  int played = 0;
  AudioPlayManager::OnSFXStopCallBack.Add([&](std::string, std::string) {
    // Ends 1 and 2 each start another effect from inside the callback and end 3 does not: three
    // runs of 16 frames, 48 in all, fit in the 60 stepped.
    if (++played < 3) AudioPlayManager::PlaySFX2D("button");
  });
  AudioPlayManager::PlaySFX2D("button");
  Step(60);
  EXPECT_EQ(played, 3);
  EXPECT_TRUE(Player2D().sfxList.empty());
}

}  // namespace

// The facade: start-up, volume levels, the sound switch, the slots, click sounds, 3D sound and the older
// manager.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "audio/audio_button_click.h"
#include "audio/register_types.h"
#include "audio_fixture.h"
#include "core/app/application_manager.h"
#include "core/app/audio_slots.h"
#include "core/data/record_manager.h"
#include "engine/ui/ui_controls.h"

namespace {

using audio::AudioManager;
using audio::AudioPlayManager;
using audio::AudioPlayState;

// Drives the public entry points of the sound code and checks what reaches the scene: facade
// objects, audio sources, volumes and log lines. The fixture has already run Init, so a test that
// needs other start-up settings must reset the manager and remove its object first. Calls go
// through AudioPlayManager to a 2D player, whose sources sit on the facade object, or a 3D player,
// whose sources sit on each owner. Most results show only after Step, because fades, delays and
// clean-up advance per frame.
class FacadeTest : public testing_support::AudioFixture {
 protected:
  // The slots outlive a test, so what RegisterAudioTypes puts in them would still be there for the
  // next one.
  ~FacadeTest() override { core::AudioSlots::Slots() = core::AudioSlots{}; }
};

TEST_F(FacadeTest, InitMakesOneFacadeObjectKeptAcrossScenes) {
  auto* object = world->Find("[AudioManager]");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->SurvivesSceneLoads());
  // A second Init must find the existing object and add no other.
  AudioPlayManager::Init();
  int facades = 0;
  for (auto* root : world->RootObjects()) facades += root->Name() == "[AudioManager]";
  EXPECT_EQ(facades, 1);
}

TEST_F(FacadeTest, LevelsComeFromTheSettingsRecordAndReachBothPlayers) {
  // Init reads the levels, so the records have to be saved before it runs again. SFXVolume is left
  // out on purpose to show its default of 1.
  core::RecordManager::SaveRecord("GameSettingData", "TotleVolume", 0.5f);
  core::RecordManager::SaveRecord("GameSettingData", "MusicVolume", 0.8f);
  AudioPlayManager::ResetForTests();
  world->DestroyImmediate(*world->Find("[AudioManager]"));
  AudioPlayManager::Init();
  EXPECT_EQ(AudioPlayManager::TotleVolume(), 0.5f);
  EXPECT_EQ(AudioPlayManager::MusicVolume(), 0.8f);
  EXPECT_EQ(AudioPlayManager::SFXVolume(), 1.0f);
  // Each player holds the product of total and own level: 0.5 * 0.8 = 0.4 for music, 0.5 * 1 = 0.5
  // for effects.
  EXPECT_FLOAT_EQ(AudioPlayManager::a2DPlayer->musicVolume, 0.4f);
  EXPECT_FLOAT_EQ(AudioPlayManager::a3DPlayer->sfxVolume, 0.5f);

  auto music = AudioPlayManager::PlayMusic2D("Laser", 0, 0.5f, true, 0);
  Step(3);
  // The asset's own volume multiplies the player's level: 0.5 * 0.4 = 0.2.
  EXPECT_FLOAT_EQ(music->Volume(), 0.2f);
  struct Case {
    void (*set)(float);
    float value, total, musicLevel, sfxLevel;
  };
  // The rows build on each other, so their order matters. Levels are clamped to 0..1: 2 becomes 1
  // and -1 becomes 0. In the last row the total of 0.5 scales the effect level set one row before,
  // 0.5 * 0.25 = 0.125, while music stays at 0.
  for (const Case& c : {Case{AudioPlayManager::SetTotleVolume, 2, 1, 0.8f, 1},
                        Case{AudioPlayManager::SetMusicVolume, -1, 1, 0, 1},
                        Case{AudioPlayManager::SetSFXVolume, 0.25f, 1, 0, 0.25f},
                        Case{AudioPlayManager::SetTotleVolume, 0.5f, 0.5f, 0, 0.125f}}) {
    c.set(c.value);
    EXPECT_EQ(AudioPlayManager::TotleVolume(), c.total);
    EXPECT_FLOAT_EQ(AudioPlayManager::a2DPlayer->musicVolume, c.musicLevel);
    EXPECT_FLOAT_EQ(AudioPlayManager::a2DPlayer->sfxVolume, c.sfxLevel);
    // Music that is already playing follows a level change without being played again.
    EXPECT_FLOAT_EQ(music->TotleVolume(), c.musicLevel);
  }
  AudioPlayManager::SaveVolume();
  // The record holds the level as set, 0.25, not the 0.125 it makes with the total; otherwise the
  // total would be applied twice after the next load.
  EXPECT_FLOAT_EQ(core::RecordManager::GetFloatRecord("GameSettingData", "SFXVolume", 1), 0.25f);
}

TEST_F(FacadeTest, SoundSwitchOffSilencesNew2DSoundButNotWhatPlaysOr3D) {
  bool open = true;
  // The switch is a function asked at play time, so changing the captured variable is enough to
  // turn sound off later.
  audio::SoundSwitch::Slots().isSoundOpen = [&] { return open; };
  auto music = AudioPlayManager::PlayMusic2D("Laser", 0, 1, true, 0);
  Step(3);
  open = false;
  const auto sources = SourcesOnFacade();
  AudioPlayManager::PlaySFX2D("button");
  EXPECT_TRUE(Player2D().sfxList.empty());
  // The effect is refused before a source is added for it.
  EXPECT_EQ(SourcesOnFacade(), sources);
  EXPECT_EQ(AudioPlayManager::PlayMusic2D("gold", 1, 1, true, 0), nullptr);
  EXPECT_TRUE(music->IsPlay());  // music already playing goes on
  auto& owner = engine::SceneObject::Create("rock");
  EXPECT_NE(AudioPlayManager::PlayMusic3D(&owner, "Laser", 0), nullptr);
  // Stopping still works with the switch off; a fade time of 0 lets one step finish it.
  AudioPlayManager::StopMusic2D(0, 0);
  Step();
  EXPECT_EQ(music->PlayState(), AudioPlayState::Stop);
}

TEST_F(FacadeTest, RegistrationFillsTheLaunchAndSoundSlots) {
  audio::RegisterAudioTypes();
  ASSERT_TRUE(core::ApplicationManager::Slots().audio_init);
  ASSERT_TRUE(core::AudioSlots::Slots().play_sfx);
  core::AudioSlots::Slots().play_sfx("button");
  // The slot leads to the 2D player, so the effect shows up in its list.
  ASSERT_EQ(Player2D().sfxList.size(), 1u);
  EXPECT_EQ(Player2D().sfxList[0]->AssetName(), "button");
  EXPECT_TRUE(Player2D().sfxList[0]->IsPlay());
}

TEST_F(FacadeTest, ClickComponentPlaysItsSoundOrLogsAMissingName) {
  auto& object = engine::SceneObject::Create("ok");
  auto& button = object.AddComponent<engine::Button>();
  auto& click = object.AddComponent<audio::AudioButtonClickComponent>();
  // The fields are set after the component was added and changed again between presses, so they
  // must be read on each press.
  click.audioName = "button";
  click.volume = 0.5f;
  button.Press();
  ASSERT_EQ(Player2D().sfxList.size(), 1u);
  EXPECT_EQ(Player2D().sfxList[0]->Volume(), 0.5f);
  click.audioName = "nope";
  button.Press();
  EXPECT_TRUE(log.Contains("不存在音频文件：nope"));
  // Still the first press's effect: no frame has been stepped, and the missing name added none.
  EXPECT_EQ(Player2D().sfxList.size(), 1u);
}

TEST_F(FacadeTest, ThreeDMusicNeedsAnOwnerAndLeavesWithIt) {
  EXPECT_EQ(AudioPlayManager::PlayMusic3D(nullptr, "Laser", 0), nullptr);
  EXPECT_TRUE(log.Contains("can not play 3d player, owner is null"));
  AudioPlayManager::PauseMusic3D(nullptr, 0, true);
  EXPECT_TRUE(log.Contains("can not Pause , owner is null"));

  auto& owner = engine::SceneObject::Create("rock");
  auto asset = AudioPlayManager::PlayMusic3D(&owner, "Laser", 2, 1, true, 0);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(&asset->audioSource->Owner(), &owner);
  EXPECT_EQ(asset->audioSource->SpatialBlend(), 1);
  Step(3);
  EXPECT_TRUE(asset->IsPlay());
  AudioPlayManager::StopMusicOneAll3D(&owner);
  // The call takes no fade time; 16 frames, 0.5 s, are enough for its fade-out to end.
  Step(16);
  EXPECT_EQ(asset->PlayState(), AudioPlayState::Stop);
  AudioPlayManager::PlayMusic3D(&owner, "Laser", 2, 1, true, 0);
  // The owner goes while its music is still starting. The player has to drop both the channel and
  // its running fade, or the next update would work on a source that no longer exists.
  world->Destroy(owner);
  Step(2);
  EXPECT_TRUE(AudioPlayManager::a3DPlayer->bgMusicDic.empty());
  EXPECT_TRUE(AudioPlayManager::a3DPlayer->fadeData.empty());
}

TEST_F(FacadeTest, ThreeDEffectsPlayOnTheirOwnOwnersSources) {
  auto& a = engine::SceneObject::Create("a");
  auto& b = engine::SceneObject::Create("b");
  AudioPlayManager::PlaySFX3D(&a, "button");
  // Longer than the 16 frames of "button", so a's first effect is over before the next play.
  Step(20);
  AudioPlayManager::PlaySFX3D(&a, "button");  // recycles a's finished effect into the pool
  ASSERT_EQ(AudioPlayManager::a3DPlayer->audioAssetsPool.size(), 1u);
  // An audio source belongs to one scene object. Taking the pooled asset here would make b's sound
  // come from a, so b must get a source of its own.
  AudioPlayManager::PlaySFX3D(&b, "button");
  auto& effects = AudioPlayManager::a3DPlayer->sfxDic.at(b.InstanceId()).effects;
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(&effects[0]->audioSource->Owner(), &b);
  EXPECT_TRUE(effects[0]->IsPlay());
  // Releases the effects still held for a and b, but not the pooled asset. Of a's two sources one
  // therefore stays, and b keeps none.
  AudioPlayManager::ReleaseSFXAll3D();
  Step();
  EXPECT_EQ(a.GetComponents<engine::AudioSource>().size(), 1u);  // the pooled one
  EXPECT_TRUE(AudioPlayManager::a3DPlayer->sfxDic.empty());
  EXPECT_TRUE(b.GetComponents<engine::AudioSource>().empty());
}

TEST_F(FacadeTest, EffectAtAPointWaitsPlaysOnceAndGivesItsClipBack) {
  const int refs = ClipRefs("button");
  AudioPlayManager::SetSFXVolume(0.5f);
  // The delay comes before the volume here: 0.25 s is a wait of 8 frames, and 0.5 is the volume,
  // which the effect level of 0.5 turns into 0.25.
  AudioPlayManager::PlaySFX3D(engine::Vector3{1, 0, 0}, "button", 0.25f, 0.5f);
  EXPECT_EQ(world->Find("One shot audio"), nullptr);
  // Eight frames of delay and one more for the sound object to appear.
  Step(9);
  auto* shot = world->Find("One shot audio");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetComponent<engine::AudioSource>()->Volume(), 0.25f);
  // Outlasts the clip's 16 frames, after which the temporary object is gone and its clip reference
  // is back.
  Step(20);
  EXPECT_EQ(world->Find("One shot audio"), nullptr);
  EXPECT_EQ(ClipRefs("button"), refs);
  AudioPlayManager::PlaySFX3D(engine::Vector3{}, "nope");
  EXPECT_TRUE(log.Contains("Can not find AudioClip:nope"));
}

TEST_F(FacadeTest, OlderManagerPlaysMusicAndReportsItsEnd) {
  AudioManager::Init();
  auto* object = world->Find("AudioManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->GetComponents<engine::AudioSource>().size(), 10u);
  std::vector<audio::SoundType> completes, changes;
  AudioManager::s_OnMusicComplete.Add([&](audio::SoundType t) { completes.push_back(t); });
  // The listener throws on purpose: the volume change must still complete, with the exception
  // ending up in the log.
  AudioManager::s_OnSoundVolumeChange.Add([&](audio::SoundType t) {
    changes.push_back(t);
    throw std::runtime_error("listener failed");
  });
  AudioManager::PlayMusic2D("Laser", false);
  // After 10 frames the music is still running; 30 more take it past its end, which must be
  // reported exactly once.
  Step(10);
  EXPECT_TRUE(completes.empty());
  Step(30);
  EXPECT_EQ(completes, std::vector<audio::SoundType>{audio::SoundType::Music});
  AudioManager::SetGlobalVolume(0.5f);
  EXPECT_EQ(AudioManager::MusicVolume(), 0.5f);
  EXPECT_EQ(AudioManager::s_2Dmusic->Volume(), 0.5f);
  // One call raises a single change, of type Sound, although the music's volume moves as well.
  EXPECT_EQ(changes, std::vector<audio::SoundType>{audio::SoundType::Sound});
  EXPECT_TRUE(log.Contains("listener failed"));  // logged, not thrown
  AudioManager::PlaySound2D("button", 0.1f);
  Step(4);
  int playing = 0;
  for (auto* s : object->GetComponents<engine::AudioSource>()) playing += s->IsPlaying();
  // The music has ended by now, so the one playing source is the sound just started.
  EXPECT_EQ(playing, 1);
  AudioManager::PlaySound2D("nope");
  EXPECT_TRUE(log.Contains("AudioManager GetAudioClip error: nopeis not AudioClip ! "));
}

}  // namespace

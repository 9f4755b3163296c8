/*
 * Turns class-wide calls into calls on two players, one for 2D and one for 3D sound, which Init
 * makes and the component then steps from OnFrame. Every play, pause, stop and release call checks
 * Ready first, so before Init it does nothing and a music call returns null. The three levels are
 * kept here unmultiplied, and PushLevels hands the players the products. Fades move only through
 * OnFrame, so a pause or stop asked for here takes effect over later frames.
 */
#include "audio/audio_play_manager.h"

#include <algorithm>

#include "audio/sound_switch.h"
#include "core/data/record_manager.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"

namespace audio {
namespace {

// A settings record that does not read leaves the level at full volume rather than failing the launch.
float StoredLevel(const char* key) {
  try {
    return core::RecordManager::GetFloatRecord(AudioPlayManager::kSettingRecord, key, 1);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string("GameSettingData unreadable: ") + engine::ExceptionText(e));
    return 1;
  }
}

}  // namespace

void AudioPlayManager::Init() {
  // One facade per process: a second Init while it lives would leave two objects stepping two sets of players.
  if (s_instance) return;
  auto& object = engine::SceneObject::Create(kObjectName);
  auto& manager = object.AddComponent<AudioPlayManager>();
  object.MarkSurviveSceneLoads();
  s_instance = &manager;
  a2DPlayer = std::make_unique<Audio2DPlayer>(manager);
  a3DPlayer = std::make_unique<Audio3DPlayer>(manager);
  // The players must exist by now, since PushLevels skips a null one and the stored levels would
  // not reach it. The setters clamp what the record holds: a stored 1.7 becomes 1. The first call
  // pushes products made with the old music and effect levels, which the next two calls replace.
  SetTotleVolume(StoredLevel("TotleVolume"));
  SetMusicVolume(StoredLevel("MusicVolume"));
  SetSFXVolume(StoredLevel("SFXVolume"));
}

AudioPlayManager* AudioPlayManager::Instance() { return s_instance.Get(); }

// The players are static and can outlive the component, so all three are checked; s_instance tests
// false once the component is gone.
bool AudioPlayManager::Ready() { return s_instance && a2DPlayer && a3DPlayer; }

// Each player gets the total level already multiplied in: total 0.5 and music 0.8 give it 0.4.
// Before Init there is no player, and a setter then only changes the stored field.
void AudioPlayManager::PushLevels(bool music, bool sfx) {
  // The casts give both pointers one type, which the braced list needs.
  for (AudioPlayerBase* player : {static_cast<AudioPlayerBase*>(a2DPlayer.get()),
                                  static_cast<AudioPlayerBase*>(a3DPlayer.get())}) {
    if (!player) continue;
    if (music) player->SetMusicVolume(s_totleVolume * s_musicVolume);
    if (sfx) player->SetSFXVolume(s_totleVolume * s_sfxVolume);
  }
}

// The total is a factor in both products, so both are pushed; the other two setters push only
// their own.
void AudioPlayManager::SetTotleVolume(float value) {
  s_totleVolume = std::clamp(value, 0.0f, 1.0f);
  PushLevels(true, true);
}
void AudioPlayManager::SetMusicVolume(float value) {
  s_musicVolume = std::clamp(value, 0.0f, 1.0f);
  PushLevels(true, false);
}
void AudioPlayManager::SetSFXVolume(float value) {
  s_sfxVolume = std::clamp(value, 0.0f, 1.0f);
  PushLevels(false, true);
}

// Saves the separate levels, not the products, or the total would be multiplied in again after the
// next load. The setters do not save, so a change lasts beyond this run only if this is called.
void AudioPlayManager::SaveVolume() {
  core::RecordManager::SaveRecord(kSettingRecord, "TotleVolume", s_totleVolume);
  core::RecordManager::SaveRecord(kSettingRecord, "MusicVolume", s_musicVolume);
  core::RecordManager::SaveRecord(kSettingRecord, "SFXVolume", s_sfxVolume);
}

// The clean-up calls come before the fades, so what a fade's callback stops or releases is met by
// them on the next frame at the earliest.
void AudioPlayManager::OnFrame() {
  if (!a2DPlayer || !a3DPlayer) return;
  a3DPlayer->ClearDestroyObjectData();
  a2DPlayer->ClearMoreAudioAsset();
  a2DPlayer->UpdateFade();
  a3DPlayer->UpdateFade();
}

// The switch is read at the start only: music already playing can still be paused or stopped while
// it is off. The player takes delay before fadeTime, the reverse of this signature, and both are
// floats, so a swap would still compile.
AudioAssetPtr AudioPlayManager::PlayMusic2D(const std::string& name, int channel, float volumeScale, bool isLoop,
                                            float fadeTime, float delay, const std::string& flag, float pitch) {
  if (!SoundSwitch::IsSoundOpen() || !Ready()) return nullptr;
  return a2DPlayer->PlayMusic(channel, name, isLoop, volumeScale, delay, fadeTime, flag, pitch);
}
void AudioPlayManager::PauseMusic2D(int channel, bool isPause, float fadeTime) {
  if (Ready()) a2DPlayer->PauseMusic(channel, isPause, fadeTime);
}
void AudioPlayManager::PauseMusicAll2D(bool isPause, float fadeTime) {
  if (Ready()) a2DPlayer->PauseMusicAll(isPause, fadeTime);
}
void AudioPlayManager::StopMusic2D(int channel, float fadeTime) {
  if (Ready()) a2DPlayer->StopMusic(channel, fadeTime);
}
void AudioPlayManager::StopMusicAll2D() {
  if (Ready()) a2DPlayer->StopMusicAll();
}
void AudioPlayManager::PlaySFX2D(const std::string& name, float volumeScale, float delay, float pitch,
                                 const std::string& flag) {
  if (!SoundSwitch::IsSoundOpen() || !Ready()) return;
  a2DPlayer->PlaySFX(name, volumeScale, delay, pitch, flag);
}
void AudioPlayManager::PauseSFXAll2D(bool isPause) {
  if (Ready()) a2DPlayer->PauseSFXAll(isPause);
}

// Here fadeTime and delay keep the same order in the player's call, unlike in PlayMusic2D.
AudioAssetPtr AudioPlayManager::PlayMusic3D(engine::SceneObject* owner, const std::string& audioName, int channel,
                                            float volumeScale, bool isLoop, float fadeTime, float delay,
                                            const std::string& flag) {
  if (!Ready()) return nullptr;
  return a3DPlayer->PlayMusic(owner, audioName, channel, volumeScale, isLoop, fadeTime, delay, flag);
}
void AudioPlayManager::PauseMusic3D(engine::SceneObject* owner, int channel, bool isPause, float fadeTime) {
  if (Ready()) a3DPlayer->PauseMusic(owner, channel, isPause, fadeTime);
}
void AudioPlayManager::PauseMusicAll3D(bool isPause, float fadeTime) {
  if (Ready()) a3DPlayer->PauseMusicAll(isPause, fadeTime);
}
void AudioPlayManager::StopMusic3D(engine::SceneObject* owner, int channel, float fadeTime) {
  if (Ready()) a3DPlayer->StopMusic(owner, channel, fadeTime);
}
void AudioPlayManager::StopMusicOneAll3D(engine::SceneObject* owner) {
  if (Ready()) a3DPlayer->StopMusicOneAll(owner);
}
void AudioPlayManager::StopMusicAll3D() {
  if (Ready()) a3DPlayer->StopMusicAll();
}
void AudioPlayManager::ReleaseMusic3D(engine::SceneObject* owner) {
  if (Ready()) a3DPlayer->ReleaseMusic(owner);
}
void AudioPlayManager::ReleaseMusicAll3D() {
  if (Ready()) a3DPlayer->ReleaseMusicAll();
}
void AudioPlayManager::PlaySFX3D(engine::SceneObject* owner, const std::string& name, float delay, float volumeScale) {
  if (Ready()) a3DPlayer->PlaySFX(owner, name, delay, volumeScale);
}
void AudioPlayManager::PlaySFX3D(engine::Vector3 position, const std::string& name, float delay, float volumeScale) {
  if (Ready()) a3DPlayer->PlaySFX(position, name, delay, volumeScale);
}
void AudioPlayManager::PauseSFXAll3D(bool isPause) {
  if (Ready()) a3DPlayer->PauseSFXAll(isPause);
}
void AudioPlayManager::ReleaseSFX3D(engine::SceneObject* owner) {
  if (Ready()) a3DPlayer->ReleaseSFX(owner);
}
void AudioPlayManager::ReleaseSFXAll3D() {
  if (Ready()) a3DPlayer->ReleaseSFXAll();
}

// Dropping the players also idles a component still in the scene, because OnFrame returns while
// either is null. Clearing s_instance lets the next Init build a new facade.
void AudioPlayManager::ResetForTests() {
  a2DPlayer.reset();
  a3DPlayer.reset();
  s_instance.Reset();
  OnMusicStopCallBack.Clear();
  OnMusicPreStopCallBack.Clear();
  OnSFXStopCallBack.Clear();
  s_totleVolume = s_musicVolume = s_sfxVolume = 1;
  SoundSwitch::Slots() = SoundSwitch{};
}

}  // namespace audio

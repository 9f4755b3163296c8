/*
 * Keeps the latest clip per track and a history of requests, and draws track 0 as a strip of
 * frames on the object's raw image. SetAnimation restarts the clock and shows frame 0, OnFrame
 * advances the clock, and both go through Show, which picks the texture part and sets
 * shown_frame_. A shown_frame_ of -1 means stopped, and OnFrame then does nothing until track 0 is
 * set again.
 */
#include "game/marionette_view.h"

#include <cmath>

#include "engine/base/time.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_graphic.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"

namespace game {

void MarionetteView::SetAnimation(int track, const std::string& clip, bool loop) {
  Play play{track, clip, loop};
  // Copied here and moved on the next line; the order must stay, or the track would store an
  // emptied clip name.
  tracks_[track] = play;
  history_.push_back(std::move(play));
  if (track == 0) {
    // Shown from its first frame at once, so a cut-in is on screen in the frame of the click.
    clip_time_ = 0;
    Show(0);
  }
}

std::string MarionetteView::Current(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? std::string() : it->second.clip;
}

const MarionetteClip* MarionetteView::ClipNamed(const std::string& name) const {
  // With duplicate names the first in authored order wins.
  for (const auto& c : clips)
    if (c.name == name) return &c;
  return nullptr;
}

std::shared_ptr<engine::Texture2D> MarionetteView::Sheet(const MarionetteClip& clip) {
  if (clip.sheet.empty()) return nullptr;
  auto it = sheets_.find(clip.sheet);
  if (it == sheets_.end()) {
    // One counted load per sheet for the view's life; a sheet the manifest lacks is logged there and not
    // looked for again.
    std::shared_ptr<engine::Texture2D> sheet;
    if (res::ResourcesConfigManager::GetIsExitRes(clip.sheet))
      sheet = res::ResourceManager::Load<engine::Texture2D>(clip.sheet);
    it = sheets_.emplace(clip.sheet, std::move(sheet)).first;
  }
  return it->second;
}

void MarionetteView::Show(int frame) {
  auto* image = Owner().GetComponent<engine::RawImage>();
  auto it = tracks_.find(0);
  const MarionetteClip* clip = it == tracks_.end() ? nullptr : ClipNamed(it->second.clip);
  std::shared_ptr<engine::Texture2D> sheet = clip ? Sheet(*clip) : nullptr;
  // A frame count of zero also ends here, before the division below.
  if (!image || !clip || !sheet || frame < 0 || frame >= clip->frames) {
    shown_frame_ = -1;
    if (image) image->SetEnabled(false);
    return;
  }
  shown_frame_ = frame;
  // With 4 frames, frame 2 gives a width of 0.25 and starts at 0.5 across the sheet.
  const float w = 1.0f / static_cast<float>(clip->frames);
  image->textureAsset = sheet;
  image->texture = sheet->Name();
  image->uvRect = {w * static_cast<float>(frame), 0, w, 1};
  image->SetEnabled(true);
}

void MarionetteView::OnFrame() {
  auto it = tracks_.find(0);
  if (it == tracks_.end() || shown_frame_ < 0) return;
  const MarionetteClip* clip = ClipNamed(it->second.clip);
  if (!clip || clip->frames <= 0 || frameRate <= 0) return;
  clip_time_ += engine::Time::DeltaTime();
  // At 12 frames a second, 0.5 s gives frame 6. In a clip of 4 frames a loop wraps that to 2;
  // without a loop Show gets 6 and hides the image.
  int frame = static_cast<int>(std::floor(clip_time_ * frameRate));
  if (it->second.loop) frame %= clip->frames;
  if (frame != shown_frame_) Show(frame);  // past the last frame: switched off
}

void MarionetteView::OnDestroyed() {
  // Gives back the one counted load made in Sheet; null entries hold no texture and are passed
  // over.
  for (const auto& [name, sheet] : sheets_)
    if (sheet) res::ResourceManager::DestoryAssetsCounter(name, 1);
  sheets_.clear();
}

}  // namespace game

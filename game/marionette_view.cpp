#include "game/marionette_view.h"

namespace game {

void MarionetteView::SetAnimation(int track, const std::string& clip, bool loop) {
  Play play{track, clip, loop};
  tracks_[track] = play;
  history_.push_back(std::move(play));
}

std::string MarionetteView::Current(int track) const {
  auto it = tracks_.find(track);
  return it == tracks_.end() ? std::string() : it->second.clip;
}

}  // namespace game

#pragma once
// MarionetteView: the stand-in for a skeletal-animation view in the UI. It plays one named clip per track
// and records what it was asked to play, so that a test can check the play window's weapon cut-ins.
// A new clip on a track replaces the one playing there.
//
// A clip is drawn as a short image animation: its frames side by side in one sheet (a texture resource),
// shown one after the other at `frameRate` on the raw image of the same object, which is switched off again
// when a clip that does not loop has shown its last frame. A clip without a sheet is only recorded.

#include <boost/describe/class.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class Texture2D;
class RawImage;
}  // namespace engine

namespace game {

// One clip's picture: `frames` frames of equal width across the texture resource `sheet`.
struct MarionetteClip {
  std::string name;
  std::string sheet;
  int frames = 1;
};
BOOST_DESCRIBE_STRUCT(MarionetteClip, (), (name, sheet, frames))

class MarionetteView : public engine::Component {
 public:
  struct Play {
    int track = 0;
    std::string clip;
    bool loop = false;
  };

  float frameRate = 12;                // frames a second
  std::vector<MarionetteClip> clips;   // authored on the view's object

  void SetAnimation(int track, const std::string& clip, bool loop);
  // The clip on the track, empty when none was set.
  std::string Current(int track = 0) const;
  const std::vector<Play>& History() const { return history_; }
  // The frame of track 0 now shown, or -1 when nothing is shown.
  int ShownFrame() const { return shown_frame_; }

  BOOST_DESCRIBE_CLASS(MarionetteView, (engine::Component), (frameRate, clips), (), ())

 protected:
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  const MarionetteClip* ClipNamed(const std::string& name) const;
  std::shared_ptr<engine::Texture2D> Sheet(const MarionetteClip& clip);
  void Show(int frame);

  std::map<int, Play> tracks_;
  std::vector<Play> history_;
  std::map<std::string, std::shared_ptr<engine::Texture2D>> sheets_;  // loaded once each, by sheet name
  float clip_time_ = 0;      // seconds into track 0's clip
  int shown_frame_ = -1;
};

}  // namespace game

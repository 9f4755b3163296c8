#pragma once
// MarionetteView: the stand-in for a skeletal-animation view in the UI. It plays one named clip per track
// and records what it was asked to play, so that a test (or the desktop front end) can show or check the
// play window's weapon cut-ins. A new clip on a track replaces the one playing there.

#include <boost/describe/class.hpp>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace game {

class MarionetteView : public engine::Component {
 public:
  struct Play {
    int track = 0;
    std::string clip;
    bool loop = false;
  };

  void SetAnimation(int track, const std::string& clip, bool loop);
  // The clip on the track, empty when none was set.
  std::string Current(int track = 0) const;
  const std::vector<Play>& History() const { return history_; }

  BOOST_DESCRIBE_CLASS(MarionetteView, (engine::Component), (), (), ())

 private:
  std::map<int, Play> tracks_;
  std::vector<Play> history_;
};

}  // namespace game

#pragma once
// AudioButtonClickComponent: gives the UI button on its object a click sound.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/scene/component.h"

namespace audio {

class AudioButtonClickComponent : public engine::Component {
 public:
  std::string audioName;
  float volume = 1;

  void OnClick();

  BOOST_DESCRIBE_CLASS(AudioButtonClickComponent, (engine::Component), (audioName, volume), (), ())

 protected:
  void OnCreated() override;
};

}  // namespace audio

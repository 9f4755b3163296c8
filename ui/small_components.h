#pragma once
// Two self-contained components that object templates carry.
//
// AutoRotate spins its object about a fixed axis (in the parent's space) at a constant rate while enabled, on
// scaled time: each frame the local rotation is set to the angle turned since the last enable, so enabling
// again starts from the identity.
//
// ImageLoadComponent fills the UI image of its object with a sprite loaded by name, on creation and again on
// enable while the image shows none. Every load that took a reference is given back when the object is
// destroyed, so the sprite's count ends where it began. Main thread only.

#include <boost/describe/class.hpp>
#include <string>

#include "engine/math/math.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_graphic.h"

namespace ui {

class AutoRotate : public engine::Component {
 public:
  float mRotateSpd = 40;  // degrees per second
  engine::Vector3 mRotateAxis{0, 1, 0};
  bool isStartRotate = false;
  float time = 0;  // seconds since the last enable

  BOOST_DESCRIBE_CLASS(AutoRotate, (engine::Component), (mRotateSpd, mRotateAxis), (), ())

 protected:
  void OnEnabled() override;
  void OnDisabled() override { isStartRotate = false; }
  void OnFrame() override;
};

class ImageLoadComponent : public engine::Component {
 public:
  std::string iconName;  // the sprite's resource name
  engine::Ref<engine::Image> loadImage;

  // Takes the object's image and shows the sprite on it; null (logged) when the object has no image.
  engine::Image* LoadImage();
  int LoadedReferences() const { return loads_; }

  BOOST_DESCRIBE_CLASS(ImageLoadComponent, (engine::Component), (iconName), (), ())

 protected:
  void OnCreated() override { loadImage = LoadImage(); }
  void OnEnabled() override;
  void OnDestroyed() override;

 private:
  int loads_ = 0;  // references this component took, given back on destroy
};

}  // namespace ui

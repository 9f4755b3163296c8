#pragma once
// AspectRatioFitterHelper: on creation gives the aspect-ratio fitter on its object the shape of the sprite
// its image shows (width over height), so an image a designer dropped in keeps its picture's proportions.
//
// The image's sprite is read as a packaged path first (what templates hold), else as a resource name of the
// resource facade (what GuiTool::SetImageSprite stores); a facade load gives its reference back at once.
// A missing fitter, image or sprite is a designer's error: creation fails with an exception naming the object.

#include <boost/describe/class.hpp>
#include <optional>
#include <string>

#include "engine/assets/assets.h"
#include "engine/scene/component.h"

namespace ui {

class AspectRatioFitterHelper : public engine::Component {
 public:
  // The pixel size of the sprite an image names; empty when it names none that loads.
  static std::optional<engine::ImageInfo> SpriteSize(const std::string& sprite);

  BOOST_DESCRIBE_CLASS(AspectRatioFitterHelper, (engine::Component), (), (), ())

 protected:
  void OnCreated() override;
};

}  // namespace ui

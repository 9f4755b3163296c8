#pragma once
// The visible UI elements: image, raw image, text, and the mask that clips its children. Headless they are
// state; a graphic with `raycastTarget` set is what the event system's hit test finds.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Font;
class RenderTexture;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  BOOST_DESCRIBE_CLASS(Graphic, (Component), (color, raycastTarget), (), ())
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
BOOST_DESCRIBE_ENUM(ImageType, Simple, Sliced, Tiled, Filled)

class Image : public Graphic {
 public:
  std::string sprite;  // the packaged sprite's path, empty for none
  ImageType type = ImageType::Simple;
  float fillAmount = 1;
  bool preserveAspect = false;

  BOOST_DESCRIBE_CLASS(Image, (Graphic), (sprite, type, fillAmount, preserveAspect), (), ())
};

class RawImage : public Graphic {
 public:
  std::string texture;  // the packaged texture's path, empty for none
  Rect uvRect{0, 0, 1, 1};
  // A texture already loaded (by the resource facade, from the package or a bundle): shown in place of
  // `texture` while set. Held, so it lives as long as the image shows it.
  std::shared_ptr<Asset> textureAsset;
  // A camera's render target shown in place of both while it lives (a 3D view inside the UI). Not held: the
  // view that made it decides when it goes.
  std::weak_ptr<RenderTexture> renderTexture;

  BOOST_DESCRIBE_CLASS(RawImage, (Graphic), (texture, uvRect), (), ())
};

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
BOOST_DESCRIBE_ENUM(FontStyle, Normal, Bold, Italic, BoldAndItalic)
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
BOOST_DESCRIBE_ENUM(HorizontalWrapMode, Wrap, Overflow)
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };
BOOST_DESCRIBE_ENUM(VerticalWrapMode, Truncate, Overflow)

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }  // labels do not catch the pointer unless asked to
  std::string text;
  std::string font;  // a packaged font asset's path ("Font/FontNormal"), for templates; empty: none
  std::shared_ptr<const Font> fontAsset;  // a loaded font (set by code); before `font`; neither: the default face
  int fontSize = 14;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  // Layout state kept for the styles that set it (headless it is state only).
  FontStyle fontStyle = FontStyle::Normal;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;

  BOOST_DESCRIBE_CLASS(Text, (Graphic),
                       (text, font, fontSize, alignment, richText, fontStyle, resizeTextForBestFit,
                        resizeTextMinSize, resizeTextMaxSize, horizontalOverflow, verticalOverflow, lineSpacing),
                       (), ())
};

// Clips the children of its object to its rectangle: they are neither drawn nor hit outside it.
class Mask : public Component {
 public:
  bool showMaskGraphic = true;

  BOOST_DESCRIBE_CLASS(Mask, (Component), (showMaskGraphic), (), ())
};

}  // namespace engine

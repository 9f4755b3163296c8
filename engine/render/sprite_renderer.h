#pragma once
// The 2D parts of a scene that are not UI: a sprite drawn on a quad in the world, and text drawn in the world.
// Both are renderers (sorting layer and order) with a tint colour; headless they are state. The desktop draws a
// sprite in its object's plane and a text facing the screen where the main camera sees its object.
//
// SpriteRenderer shows a packaged sprite by path (`sprite`, for templates) or a loaded one (`spriteAsset`,
// set by code, shown in place of the path while set), one world unit per `pixelsPerUnit` pixels.
// TextMesh lays its text out about the object's position by `anchor`; a line is
// `characterSize` * `fontSize` / 10 world units high.

#include <boost/describe/class.hpp>
#include <memory>
#include <string>

#include "engine/assets/assets.h"
#include "engine/math/math.h"
#include "engine/render/renderer.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class SpriteRenderer : public Renderer {
 public:
  std::string sprite;  // a packaged sprite's path; empty for none
  Color color{1, 1, 1, 1};
  bool flipX = false;
  bool flipY = false;
  float pixelsPerUnit = 100;
  std::shared_ptr<Sprite> spriteAsset;  // a loaded sprite, before `sprite`

  BOOST_DESCRIBE_CLASS(SpriteRenderer, (Renderer), (sprite, color, flipX, flipY, pixelsPerUnit), (), ())
};

class TextMesh : public Renderer {
 public:
  std::string text;
  Color color{1, 1, 1, 1};
  int fontSize = 10;
  float characterSize = 1;
  TextAnchor anchor = TextAnchor::MiddleCenter;

  BOOST_DESCRIBE_CLASS(TextMesh, (Renderer), (text, color, fontSize, characterSize, anchor), (), ())
};

}  // namespace engine

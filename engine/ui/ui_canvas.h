#pragma once
// Canvas: the root of a tree of UI elements, drawn (and hit-tested) as one layer. Canvases stack by sorting
// layer, then by sorting order, higher in front; equal canvases stack in hierarchy order, later in front.
// A canvas nested in another belongs to the outer one's layer unless it overrides the sorting.
//
// Headless the canvas only keeps state; its screen is `screenSize` pixels with the origin bottom-left, or the
// engine's screen (Screen::Width x Screen::Height) while `screenSize` is left at zero. Headless runs and the
// desktop window thus lay the UI out on one screen, the one the cameras and the pointer use.

#include <boost/describe/class.hpp>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class SceneObject;

class Canvas : public Component {
 public:
  int sortingLayer = 0;
  int sortingOrder = 0;
  bool overrideSorting = false;  // a nested canvas with its own place in the stack
  Vector2 screenSize{0, 0};  // zero: the engine's screen

  Rect ScreenRect() const;
  // True when no canvas encloses this one, or this one takes its own place in the stack.
  bool IsRootCanvas() const;
  bool SortsOnItsOwn() const { return overrideSorting || IsRootCanvas(); }
  // The sorting layer by name (see SortingLayer); an unknown name is the default layer.
  std::string SortingLayerName() const;
  void SetSortingLayerName(std::string_view name);

  // The nearest canvas on `object` or above it; null outside every canvas.
  static const Canvas* Of(const SceneObject& object);
  // The screen an element outside every canvas lays out against.
  static Rect DefaultScreenRect();

  BOOST_DESCRIBE_CLASS(Canvas, (Component), (sortingLayer, sortingOrder, overrideSorting, screenSize), (), ())
};

// The project's sorting layers, back to front: a layer's value is its place in this list. "Guide" holds what
// a tutorial raises above its darkening mask.
struct SortingLayer {
  static constexpr std::string_view kNames[] = {"Default", "Guide"};
  static int NameToValue(std::string_view name);  // 0 (Default) for an unknown name
  static std::string_view ValueToName(int value);  // "Default" for a value out of range
};

// Marks a canvas whose graphics take pointer hits. The event system tests every canvas; this is state for
// the code that adds and removes it with a canvas of its own.
class GraphicRaycaster : public Component {
 public:
  BOOST_DESCRIBE_CLASS(GraphicRaycaster, (Component), (), (), ())
};

}  // namespace engine

#pragma once
// A headless screen of 1000 x 500 pixels with one canvas and an event system, and helpers that build
// elements by their screen rectangle.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/rect_transform.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_graphic.h"
#include "engine/scene/world.h"

namespace ui_test {

class UiFixture : public ::testing::Test {
 protected:
  engine::World world;
  engine::SceneObject& canvas_object = world.CreateObject("Canvas");
  engine::Canvas& canvas = MakeCanvas(canvas_object, 0);
  engine::SceneObject& events_object = world.CreateObject("EventSystem");
  engine::EventSystem& events = events_object.AddComponent<engine::EventSystem>();

  static engine::Canvas& MakeCanvas(engine::SceneObject& o, int order) {
    auto& c = o.AddComponent<engine::Canvas>();
    c.screenSize = {1000, 500};
    c.sortingOrder = order;
    o.AddComponent<engine::RectTransform>();
    return c;
  }

  // An element whose bottom-left corner is at (x, y) of its parent, with the given size.
  engine::SceneObject& Element(engine::SceneObject& parent, std::string name, float x, float y, float w, float h,
                               bool graphic = true) {
    engine::SceneObject& o = world.CreateObject(std::move(name));
    o.GetPlacement().SetParent(&parent);
    auto& rt = o.AddComponent<engine::RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.sizeDelta = {w, h};
    rt.SetAnchoredPosition({x, y});
    if (graphic) o.AddComponent<engine::Image>();
    return o;
  }

  void Press(engine::Vector2 p, int id = 0) { events.Process({id, p, true, {}}); }
  void Release(engine::Vector2 p, int id = 0) { events.Process({id, p, false, {}}); }
  void Tap(engine::Vector2 p) {
    Press(p);
    Release(p);
  }
};

}  // namespace ui_test

/*
 * Checks the arithmetic that turns anchors, pivot, size delta and anchored position into a
 * rectangle, at three levels. The parameterised cases call RectIn with a parent rectangle given by
 * hand, so they need no canvas. The next test reads WorldRect through a canvas, a panel and a
 * nested element. The last one instantiates a whole window from JSON and checks that fields reach
 * the components they name, including one resulting rectangle.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/reflect/register_types.h"
#include "engine/scene/scene_file.h"
#include "tests/engine/ui_fixture.h"

namespace ui_test {
namespace {

using engine::Rect;
using engine::RectTransform;

// Size is the parent's size times (anchor_max - anchor_min), plus size_delta. The pivot point sits
// at `anchored` from the anchor point, and the rect extends around it according to `pivot`.
struct LayoutCase {
  const char* what;
  engine::Vector2 anchor_min, anchor_max, pivot, size_delta, anchored;
  Rect expected;  // inside a parent of (100, 50, 400, 200)
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// The object has no parent; RectIn works from the rectangle passed in, so each case depends only
// on its own values.
TEST_P(LayoutTest, RectInParent) {
  const LayoutCase& c = GetParam();
  engine::World world;
  auto& rt = world.CreateObject("e").AddComponent<RectTransform>();
  rt.anchorMin = c.anchor_min;
  rt.anchorMax = c.anchor_max;
  rt.pivot = c.pivot;
  rt.sizeDelta = c.size_delta;
  rt.SetAnchoredPosition(c.anchored);
  EXPECT_EQ(rt.RectIn({100, 50, 400, 200}), c.expected) << c.what;
}

// For the offset case the anchor point is (300, 150), the pivot lands on (310, 145), and taking
// off half the size, (50, 20), gives (260, 125). In the inset case the size is 400 - 20 by 200 -
// 20, centred on the parent.
INSTANTIATE_TEST_SUITE_P(
    Anchors, LayoutTest,
    ::testing::Values(
        LayoutCase{"centred point anchor", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 40}, {0, 0}, {250, 130, 100, 40}},
        LayoutCase{"offset from the centre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 40}, {10, -5}, {260, 125, 100, 40}},
        LayoutCase{"bottom-left pivot", {0, 0}, {0, 0}, {0, 0}, {20, 30}, {5, 6}, {105, 56, 20, 30}},
        LayoutCase{"top-right pivot", {1, 1}, {1, 1}, {1, 1}, {20, 30}, {0, 0}, {480, 220, 20, 30}},
        LayoutCase{"stretched, inset by 10", {0, 0}, {1, 1}, {.5f, .5f}, {-20, -20}, {0, 0}, {110, 60, 380, 180}},
        LayoutCase{"stretched across the width only", {0, .5f}, {1, .5f}, {.5f, .5f}, {0, 50}, {0, 0}, {100, 125, 400, 50}}));

// Offsets add up along the chain: 100 + 10 and 100 + 20 give (110, 120). After the panel moves,
// the inner rect is right at once, with no world.Step in between, so a cached rect must not go
// stale here.
TEST_F(UiFixture, WorldRectFollowsTheParentChainFromTheCanvasScreen) {
  auto& panel = Element(canvas_object, "panel", 100, 100, 400, 200);
  auto& inner = Element(panel, "inner", 10, 20, 30, 40);
  EXPECT_EQ(canvas_object.GetComponent<RectTransform>()->WorldRect(), (Rect{0, 0, 1000, 500}));
  EXPECT_EQ(inner.GetComponent<RectTransform>()->WorldRect(), (Rect{110, 120, 30, 40}));
  panel.GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
  EXPECT_EQ(inner.GetComponent<RectTransform>()->WorldRect(), (Rect{10, 20, 30, 40}));
}

TEST(UiTemplateTest, WindowTemplatesNameTheToolkitComponents) {
  engine::World world;
  engine::RegisterEngineTypes();
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(R"({"name": "Win", "components": [
      {"type": "Canvas", "fields": {"sortingOrder": 3, "screenSize": [800, 600]}},
      {"type": "RectTransform"}],
    "children": [
      {"name": "BtnStart", "components": [
         {"type": "RectTransform", "fields": {"sizeDelta": [200, 80]}},
         {"type": "Image", "fields": {"sprite": "UI/btn", "type": "Sliced"}},
         {"type": "Button", "fields": {"interactable": false}}]},
      {"name": "Title", "components": [{"type": "Text", "fields": {"text": "开始", "fontSize": 30}}]},
      {"name": "Volume", "components": [{"type": "Slider", "fields": {"maxValue": 10, "wholeNumbers": true}}]},
      {"name": "Sound", "components": [{"type": "Toggle", "fields": {"isOn": false}}]},
      {"name": "Name", "components": [{"type": "InputField", "fields": {"characterLimit": 8}}]},
      {"name": "List", "components": [{"type": "ScrollRect", "fields": {"vertical": false}}, {"type": "Mask"},
                                      {"type": "RawImage", "fields": {"texture": "T/bg"}}]}]})",
                                           &error);
  ASSERT_TRUE(tpl) << error;
  // Instantiated without a parent: the window brings its own canvas, with a screen of 800 x 600
  // instead of the fixture's.
  engine::SceneObject& win = tpl->Instantiate();
  EXPECT_EQ(win.GetComponent<engine::Canvas>()->sortingOrder, 3);
  auto* btn = win.GetPlacement().Find("BtnStart");
  // Stops the test here if the child is missing, because the lines below dereference `btn`.
  ASSERT_NE(btn, nullptr);
  EXPECT_FALSE(btn->GetComponent<engine::Button>()->interactable);
  EXPECT_EQ(btn->GetComponent<engine::Image>()->type, engine::ImageType::Sliced);
  // Centred by default anchors: 400 - 200 / 2 = 300 and 300 - 80 / 2 = 260.
  EXPECT_EQ(btn->GetComponent<RectTransform>()->WorldRect(), (Rect{300, 260, 200, 80}));
  EXPECT_EQ(win.GetPlacement().Find("Title")->GetComponent<engine::Text>()->text, "开始");
  EXPECT_EQ(win.GetPlacement().Find("Volume")->GetComponent<engine::Slider>()->maxValue, 10);
  // A new Toggle starts on, so false can only have come from the JSON; the same goes for the
  // button's `interactable`.
  EXPECT_FALSE(win.GetPlacement().Find("Sound")->GetComponent<engine::Toggle>()->isOn);
  EXPECT_EQ(win.GetPlacement().Find("Name")->GetComponent<engine::InputField>()->characterLimit, 8);
  EXPECT_FALSE(win.GetPlacement().Find("List")->GetComponent<engine::ScrollRect>()->vertical);
  EXPECT_NE(win.GetPlacement().Find("List")->GetComponent<engine::Mask>(), nullptr);
}

}  // namespace
}  // namespace ui_test

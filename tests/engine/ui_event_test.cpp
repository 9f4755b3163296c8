#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/ui_fixture.h"

namespace ui_test {
namespace {

using engine::PointerEventData;
using engine::SceneObject;
using engine::Vector2;

// Writes every pointer event it takes into a shared trace.
class Recorder : public engine::Component, public engine::PointerHandler {
 public:
  std::vector<std::string>* trace = nullptr;
  std::uint8_t events = 0xFF;
  std::uint8_t HandledPointerEvents() const override { return events; }
  void OnPointerDown(PointerEventData&) override { Note("down"); }
  void OnPointerUp(PointerEventData&) override { Note("up"); }
  void OnPointerClick(PointerEventData&) override { Note("click"); }
  void OnBeginDrag(PointerEventData& e) override { Note("begin@" + Num(e.position.x)); }
  void OnDrag(PointerEventData& e) override { Note("drag+" + Num(e.delta.x)); }
  void OnEndDrag(PointerEventData&) override { Note("end"); }
  void OnScroll(PointerEventData& e) override { Note("scroll" + Num(e.scrollDelta.y)); }

 private:
  static std::string Num(float v) { return std::to_string(static_cast<int>(v)); }
  void Note(const std::string& what) { trace->push_back(Owner().Name() + ":" + what); }
};

class UiEventTest : public UiFixture {
 protected:
  std::vector<std::string> trace;
  Recorder& Record(SceneObject& o, std::uint8_t events = 0xFF) {
    auto& r = o.AddComponent<Recorder>();
    r.trace = &trace;
    r.events = events;
    return r;
  }
};

TEST_F(UiEventTest, HitTestTakesLaterSiblingsCanvasOrderAndMasksIntoAccount) {
  auto& back = Element(canvas_object, "back", 0, 0, 500, 500);
  Element(canvas_object, "front", 100, 100, 100, 100);
  Element(back, "backChild", 150, 150, 10, 10);  // drawn before `front`, so behind it
  EXPECT_EQ(events.Raycast({150, 150})->Name(), "front");
  EXPECT_EQ(events.Raycast({50, 50})->Name(), "back");
  EXPECT_EQ(events.Raycast({600, 50}), nullptr);
  const auto& all = events.RaycastAll({155, 155});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->Name(), "front");
  EXPECT_EQ(all[1]->Name(), "backChild");
  EXPECT_EQ(all[2]->Name(), "back");

  // Moving `back` last puts it and its child in front.
  back.GetPlacement().SetAsLastSibling();
  EXPECT_EQ(events.Raycast({155, 155})->Name(), "backChild");

  // A second canvas with a higher sorting order lies in front of the whole first one, whatever the order of
  // creation; one with a higher sorting layer in front of that.
  auto& popup_object = world.CreateObject("Popup");
  MakeCanvas(popup_object, 5);
  Element(popup_object, "dialog", 140, 140, 40, 40);
  auto& top_object = world.CreateObject("Top");
  MakeCanvas(top_object, -10).sortingLayer = 1;
  Element(top_object, "toast", 170, 170, 5, 5);
  EXPECT_EQ(events.Raycast({155, 155})->Name(), "dialog");
  EXPECT_EQ(events.Raycast({172, 172})->Name(), "toast");
  canvas.sortingOrder = 6;
  EXPECT_EQ(events.Raycast({155, 155})->Name(), "backChild");

  // Inactive objects, graphics that do not catch the pointer, and children outside a mask are not hit.
  popup_object.SetActive(false);
  top_object.SetActive(false);
  auto& view = Element(canvas_object, "view", 600, 0, 100, 100);
  view.AddComponent<engine::Mask>();
  Element(view, "inside", 50, 50, 100, 100);  // reaches to (750, 150), beyond the mask
  EXPECT_EQ(events.Raycast({620, 20})->Name(), "view");
  EXPECT_EQ(events.Raycast({680, 80})->Name(), "inside");
  EXPECT_EQ(events.Raycast({720, 120}), nullptr);
  view.GetComponent<engine::Mask>()->SetEnabled(false);
  EXPECT_EQ(events.Raycast({720, 120})->Name(), "inside");
  back.GetComponent<engine::Image>()->raycastTarget = false;
  EXPECT_EQ(events.Raycast({50, 50}), nullptr);
}

TEST_F(UiEventTest, PressReleaseAndClickGoToTheNearestHandlerAtOrAboveTheHit) {
  auto& panel = Element(canvas_object, "panel", 0, 0, 400, 400);
  auto& icon = Element(panel, "icon", 10, 10, 50, 50);
  Record(panel);
  Tap({20, 20});  // the icon has no handler: its parent takes the events
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:down", "panel:up", "panel:click"}));

  trace.clear();
  Record(icon, engine::kPointerClick);
  Tap({20, 20});  // the click goes to the icon, press and release still to the panel
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:down", "panel:up", "icon:click"}));

  // Released elsewhere: no click.
  trace.clear();
  Press({20, 20});
  Release({300, 300});
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:down", "panel:up"}));
}

TEST_F(UiEventTest, DragBeginsPastTheThresholdAndSuppressesTheClick) {
  auto& panel = Element(canvas_object, "panel", 0, 0, 400, 400);
  Record(panel);
  Press({100, 100});
  events.Process({0, {105, 100}, true, {}});  // 5 px: below the threshold of 10
  events.Process({0, {112, 100}, true, {}});
  events.Process({0, {112, 100}, true, {}});  // no movement: no drag event
  events.Process({0, {130, 100}, true, {}});
  Release({130, 100});
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:down", "panel:begin@112", "panel:drag+7", "panel:drag+18",
                                              "panel:up", "panel:end"}));
}

TEST_F(UiEventTest, ScrollAndTheOffSwitch) {
  auto& panel = Element(canvas_object, "panel", 0, 0, 400, 400);
  Record(panel);
  events.Process({0, {10, 10}, false, {0, 3}});
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:scroll3"}));

  trace.clear();
  events.SetEnabled(false);
  Tap({10, 10});
  EXPECT_TRUE(trace.empty());
  events.SetEnabled(true);
  Tap({10, 10});
  EXPECT_EQ(trace.size(), 3u);
}

TEST_F(UiEventTest, ATargetDestroyedMidPressGetsNothingMore) {
  auto& panel = Element(canvas_object, "panel", 0, 0, 400, 400);
  Record(panel);
  Press({10, 10});
  world.Destroy(panel);
  world.Step(0.01f);
  Release({10, 10});
  EXPECT_EQ(trace, (std::vector<std::string>{"panel:down"}));
}

TEST_F(UiFixture, AClickThatTurnsTheEventSystemOffEndsThatPointersEvents) {
  // A button that starts a faded status switch turns UI input off from inside its click: the pointers are
  // forgotten, and the release being processed must not read the state it had.
  auto& b = Element(canvas_object, "btn", 0, 0, 100, 100);
  auto& button = b.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.Add([&] {
    ++clicks;
    events.SetEnabled(false);
  });
  Tap({50, 50});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(events.IsEnabled());
  events.SetEnabled(true);
  Release({50, 50});  // forgotten: a release without a press does nothing
  EXPECT_EQ(clicks, 1);
  Tap({50, 50});
  EXPECT_EQ(clicks, 2);
}

TEST_F(UiFixture, ControlsReactToThePointer) {
  auto& b = Element(canvas_object, "btn", 0, 0, 100, 100);
  auto& button = b.AddComponent<engine::Button>();
  int clicks = 0;
  button.onClick.Add([&] { ++clicks; });
  Tap({50, 50});
  button.interactable = false;
  Tap({50, 50});  // blocks the pointer, does nothing
  EXPECT_EQ(clicks, 1);

  auto& t = Element(canvas_object, "toggle", 200, 0, 100, 100);
  auto& toggle = t.AddComponent<engine::Toggle>();
  std::vector<bool> seen;
  toggle.onValueChanged.Add([&](bool on) { seen.push_back(on); });
  Tap({250, 50});
  Tap({250, 50});
  toggle.SetIsOn(true);  // no change: no report
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));

  auto& s = Element(canvas_object, "slider", 400, 0, 200, 20);
  auto& slider = s.AddComponent<engine::Slider>();
  slider.maxValue = 10;
  slider.wholeNumbers = true;
  Press({450, 10});
  EXPECT_FLOAT_EQ(slider.value, 3);  // 2.5 rounded to even
  events.Process({0, {700, 10}, true, {}});
  EXPECT_FLOAT_EQ(slider.value, 10);  // past the end: clamped
  Release({700, 10});
  slider.SetValue(-4);
  EXPECT_FLOAT_EQ(slider.value, 0);
}

TEST(UiInputFieldTest, TypingRespectsFocusAndTheCharacterLimit) {
  engine::World world;
  auto& field = world.CreateObject("name").AddComponent<engine::InputField>();
  field.characterLimit = 4;
  std::vector<std::string> ends;
  field.onEndEdit.Add([&](const std::string& s) { ends.push_back(s); });
  field.Type("ab");
  EXPECT_EQ(field.text, "");  // not focused
  field.Focus();
  field.Type("ab");
  field.Type("中文字");  // two of the three characters fit; none is split
  EXPECT_EQ(field.text, "ab中文");
  field.Type("x");
  EXPECT_EQ(field.text, "ab中文");
  field.Unfocus();
  field.Unfocus();
  EXPECT_EQ(ends, (std::vector<std::string>{"ab中文"}));
  field.SetText("abcdef");
  EXPECT_EQ(field.text, "abcd");
}

TEST_F(UiFixture, ScrollViewMovesItsContentWithinRange) {
  auto& view = Element(canvas_object, "view", 0, 0, 100, 100);
  auto& scroll = view.AddComponent<engine::ScrollRect>();
  view.AddComponent<engine::Mask>();
  auto& content = Element(view, "content", 0, -300, 100, 400);  // top edge at the view's top
  scroll.contentPath = "content";
  scroll.horizontal = false;
  std::vector<float> ys;
  scroll.onValueChanged.Add([&](engine::Vector2 p) { ys.push_back(p.y); });
  EXPECT_FLOAT_EQ(scroll.NormalizedPosition().y, 1);
  Press({50, 50});
  events.Process({0, {50, 80}, true, {}});   // begins the drag
  events.Process({0, {80, 230}, true, {}});  // up by 150: content moves up, x is locked
  Release({80, 230});
  auto* rt = content.GetComponent<engine::RectTransform>();
  EXPECT_FLOAT_EQ(rt->AnchoredPosition().x, 0);
  EXPECT_FLOAT_EQ(rt->AnchoredPosition().y, -120);
  scroll.MoveContent({0, 1000});  // past the bottom of the content: stops at its end
  EXPECT_FLOAT_EQ(rt->AnchoredPosition().y, 0);
  EXPECT_FLOAT_EQ(ys.back(), 0);
  events.Process({0, {50, 50}, false, {0, 40}});  // the wheel turned up shows what lies above
  EXPECT_FLOAT_EQ(rt->AnchoredPosition().y, -40);
}

// What a tutorial relies on: a child given its own canvas on the "Guide" sorting layer lies in front of a
// full-screen cover on the default layer, whatever the cover's order; sorting layers go by name both ways.
TEST_F(UiEventTest, AChildOnTheGuideLayerLiesInFrontOfACoverOnTheDefaultLayer) {
  auto& button = Element(canvas_object, "button", 100, 100, 100, 100);
  auto& cover_object = world.CreateObject("Cover");
  MakeCanvas(cover_object, 1000);
  Element(cover_object, "mask", 0, 0, 1080, 1920);
  EXPECT_EQ(events.Raycast({150, 150})->Name(), "mask");
  auto& raised = button.AddComponent<engine::Canvas>();
  raised.overrideSorting = true;
  raised.SetSortingLayerName("Guide");
  EXPECT_EQ(raised.sortingLayer, 1);
  EXPECT_EQ(raised.SortingLayerName(), "Guide");
  EXPECT_EQ(events.Raycast({150, 150})->Name(), "button");
  EXPECT_EQ(events.Raycast({500, 500})->Name(), "mask");
  raised.SetSortingLayerName("NoSuchLayer");
  EXPECT_EQ(raised.SortingLayerName(), "Default");
  EXPECT_EQ(events.Raycast({150, 150})->Name(), "mask");
  EXPECT_EQ(engine::SortingLayer::ValueToName(-3), "Default");
}

}  // namespace
}  // namespace ui_test

// The joysticks in a window: the radius, the clamped knob and its reported direction, what each variant does
// at release, the turning arrow, the rocker shown under the finger, the base that follows the finger, a knob
// without travel, and the whole road from pointer samples through the event system.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "engine/base/application.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_event_system.h"
#include "ui/gui_joystick.h"
#include "ui_fixture.h"

namespace {

using engine::Vector3;

// A joystick object of `type` 200 wide with a knob of `knob` width below it (and the extra parts some need).
std::string Stick(const std::string& name, const std::string& type, int knob = 80) {
  const std::string k = std::to_string(knob);
  if (type == "GuiJoyStick_hide")
    return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [1080, 1920]}},
      {"type": "Image"}, {"type": "GuiJoyStick_hide", "fields": {"contentPath": "Rocker/Ring/Knob", "bgPath": "Rocker/Ring",
      "rockerPath": "Rocker"}}], "children": [{"name": "Rocker", "components": [{"type": "RectTransform"}], "children": [
      {"name": "Ring", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}}], "children": [
      {"name": "Knob", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [)" + k + ", " + k + "]}}]}]}]}]}";
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 200]}},
    {"type": "Image"}, {"type": ")" + type + R"(", "fields": {"contentPath": "Knob", "rotatePath": "Arrow",
    "centerPath": "Center"}}], "children": [
    {"name": "Knob", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [)" + k + ", " + k + R"(]}}]},
    {"name": "Arrow", "components": [{"type": "RectTransform"}]},
    {"name": "Center", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";
  // (the non-rotating variants ignore the arrow and centre paths)
}

std::string StickWindow() {
  return R"({"name": "StickWindow", "components": [{"type": "RectTransform"},
    {"type": "UIWindowBase", "fields": {"m_objectPaths": ["Base", "Stick", "Ro", "Hide", "Wide"]}}], "children": [)" +
         Stick("Base", "GuiJoyStickBase") + "," + Stick("Stick", "GuiJoyStick") + "," + Stick("Ro", "GuiJoyStick_Ro") +
         "," + Stick("Hide", "GuiJoyStick_hide") + "," + Stick("Wide", "GuiJoyStickBase", 200) + "]}";
}

class JoyStickTest : public testing_support::UiFixture {
 protected:
  JoyStickTest() {
    Templates({{"StickWindow", StickWindow()}});
    window = &ui::UIManager::OpenUIWindow("StickWindow");
    Frames(1);  // the joysticks start
  }
  template <class T>
  T& Get(const std::string& name) {
    return *window->GetSceneObject(name).GetComponent<T>();
  }
  // Subscribes a recorder of the reports to the joystick.
  template <class T>
  std::vector<Vector3>& Listen(T& stick) {
    auto& got = reports.emplace_back();
    stick.onJoyStick.Add([&got](Vector3 dir) { got.push_back(dir); });
    return got;
  }
  static void Drag(engine::PointerHandler& stick, float dx, float dy) {
    engine::PointerEventData e;
    stick.OnBeginDrag(e);
    e.delta = {dx, dy};
    stick.OnDrag(e);
  }
  static void Release(engine::PointerHandler& stick) {
    engine::PointerEventData e;
    stick.OnEndDrag(e);
  }
  static Vector3 Knob(const ui::JoyStickKnob& stick) { return stick.content->anchoredPosition3D; }

  ui::UIWindowBase* window = nullptr;
  std::deque<std::vector<Vector3>> reports;
};

// What a release does, per variant: whether it reports zero once, and whether a later knob offset is reported.
struct ReleaseCase {
  const char* name;
  bool zeroAtRelease;
  bool reportsAfterRelease;
};

TEST_F(JoyStickTest, TheKnobIsHeldInsideItsRadiusAndReportsItsDirectionEveryFrame) {
  const ReleaseCase cases[] = {{"Base", true, true}, {"Stick", false, false}, {"Hide", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    engine::SceneObject& object = window->GetSceneObject(c.name);
    auto* handler = dynamic_cast<engine::PointerHandler*>(object.GetComponent<ui::UIBase>());
    auto* knob = dynamic_cast<ui::JoyStickKnob*>(object.GetComponent<ui::UIBase>());
    ASSERT_TRUE(handler && knob);
    EXPECT_FLOAT_EQ(knob->mRadius, 60);
    auto& got = reports.emplace_back();
    knob->onJoyStick.Add([&got](Vector3 dir) { got.push_back(dir); });

    Drag(*handler, 100, 0);
    EXPECT_EQ(Knob(*knob), (Vector3{60, 0, 0}));
    Frames(2);
    EXPECT_EQ(got, (std::vector<Vector3>{{1, 0, 0}, {1, 0, 0}}));

    got.clear();
    Release(*handler);
    EXPECT_EQ(Knob(*knob), (Vector3{}));
    EXPECT_EQ(got, c.zeroAtRelease ? std::vector<Vector3>(1) : std::vector<Vector3>());
    Frames(1);
    EXPECT_EQ(got.size(), c.zeroAtRelease ? 1u : 0u);  // a knob at rest reports nothing

    // Put back by code after the release: only the variants that keep their switch on report it.
    got.clear();
    knob->content->anchoredPosition3D = {0, 30, 0};
    Frames(1);
    const std::vector<Vector3> half_up{{0, 0, 0.5f}};
    EXPECT_EQ(got, c.reportsAfterRelease ? half_up : std::vector<Vector3>());
    knob->content->anchoredPosition3D = {};
  }
}

TEST_F(JoyStickTest, TheWindowFindsItsJoysticksByName) {
  EXPECT_EQ(&window->GetJoyStick("Stick"), &Get<ui::GuiJoyStick>("Stick"));
  EXPECT_EQ(&window->GetJoyStick("Stick"), &window->GetJoyStick("Stick"));
  // The turning joystick is a joystick base; the independent one is not.
  EXPECT_EQ(&window->GetJoyStick_ro("Ro"), &Get<ui::GuiJoyStick_Ro>("Ro"));
  EXPECT_THROW(window->GetJoyStick_ro("Stick"), engine::Exception);
  EXPECT_THROW(window->GetJoyStick("Base"), engine::Exception);
}

TEST_F(JoyStickTest, ReHomingStopsTheReports) {
  auto& stick = Get<ui::GuiJoyStickBase>("Base");
  auto& got = Listen(stick);
  Drag(stick, 0, 30);
  Frames(1);
  EXPECT_EQ(got, (std::vector<Vector3>{{0, 0, 0.5f}}));
  stick.ReHomePos();
  EXPECT_FALSE(stick.canMove);
  EXPECT_EQ(got.back(), (Vector3{}));
  stick.content->anchoredPosition3D = {30, 0, 0};
  Frames(1);
  EXPECT_EQ(got.size(), 2u);
}

TEST_F(JoyStickTest, AKnobAsWideAsItsBaseHasNoTravelAndNoDirection) {
  auto& stick = Get<ui::GuiJoyStickBase>("Wide");
  auto& got = Listen(stick);
  EXPECT_EQ(stick.mRadius, 0);
  Drag(stick, 50, 50);
  const Vector3 dir = stick.GetDir();
  EXPECT_EQ(dir, (Vector3{}));
  EXPECT_FALSE(std::isnan(Knob(stick).x));
  Frames(2);
  EXPECT_TRUE(got.empty());
}

TEST_F(JoyStickTest, TheArrowTurnsTowardsTheKnobAndTheCentreShowsWhileDragging) {
  auto& stick = Get<ui::GuiJoyStick_Ro>("Ro");
  EXPECT_FLOAT_EQ(stick.screenScale, 1920.0f / 1080);
  auto angle = [&] {
    const float z = stick.rotate->GetPlacement().LocalEulerAngles().z;
    return z > 180 ? z - 360 : z;
  };
  Drag(stick, 10, 0);
  EXPECT_NEAR(angle(), -40, 1e-3);
  EXPECT_NEAR(Knob(stick).x, 10 * 1920.0f / 1080, 1e-3);
  EXPECT_TRUE(stick.center->IsEnabled());
  auto& got = Listen(stick);
  Release(stick);
  EXPECT_TRUE(got.empty()) << "the turning joystick reports nothing at release";
  EXPECT_FALSE(stick.center->IsEnabled());
  Drag(stick, 0, 10);
  EXPECT_NEAR(angle(), 50, 1e-3);
}

TEST_F(JoyStickTest, TheHiddenJoystickShowsItsRockerUnderTheFinger) {
  auto& stick = Get<ui::GuiJoyStick_hide>("Hide");
  EXPECT_EQ(stick.referenceResolution, (engine::Vector2{1080, 1920}));  // the window manager's canvas scaler
  EXPECT_FALSE(stick.rocker->ActiveSelf());
  engine::PointerEventData e;
  e.position = {540, 960};
  stick.OnPointerDown(e);
  EXPECT_TRUE(stick.rocker->ActiveSelf());
  EXPECT_EQ(stick.rockerRectTran->anchoredPosition3D, (Vector3{0, 0, 0}));
  e.position = {1080, 1920};
  stick.OnPointerDown(e);
  EXPECT_EQ(stick.rockerRectTran->anchoredPosition3D, (Vector3{540, 960, 0}));
  Release(stick);
  EXPECT_FALSE(stick.rocker->ActiveSelf());
}

TEST_F(JoyStickTest, TheMovingBaseScalesStepsAndFollowsTheFingerPastTheRim) {
  engine::Screen::SetSize(960, 1920);
  engine::SceneObject& object = engine::SceneObject::Create("Move");
  object.AddComponent<engine::RectTransform>().sizeDelta = {200, 200};
  engine::SceneObject& knobObject = engine::SceneObject::Create("Knob");
  knobObject.GetPlacement().SetParent(&object, false);
  knobObject.AddComponent<engine::RectTransform>().sizeDelta = {80, 80};
  auto& stick = object.AddComponent<ui::GuiJoyStick_BgMove>();
  stick.contentPath = "Knob";
  auto& got = Listen(stick);
  Frames(1);
  EXPECT_EQ(stick.screenSize, (engine::Vector2{960, 1920}));
  EXPECT_FLOAT_EQ(stick.screenScale, 2);

  engine::PointerEventData e;
  e.delta = {10, 0};
  stick.OnDrag(e);
  EXPECT_EQ(Knob(stick), (Vector3{20, 0, 0}));
  // Past the rim: the knob stays on it and the base moves so that the knob is under the finger.
  e.delta = {50, 0};
  e.position = {800, 960};
  stick.OnDrag(e);
  EXPECT_EQ(Knob(stick), (Vector3{60, 0, 0}));
  auto* rect = object.GetComponent<engine::RectTransform>();
  EXPECT_EQ(rect->anchoredPosition3D, (Vector3{(800 - 480) * 2 - 60, 0, 0}));
  Frames(1);
  EXPECT_EQ(got, (std::vector<Vector3>{{1, 0, 0}}));
  Release(stick);
  EXPECT_EQ(rect->anchoredPosition3D, stick.originalPos);
  EXPECT_EQ(got.back(), (Vector3{}));
}

TEST_F(JoyStickTest, PointerSamplesDriveTheKnobThroughTheEventSystem) {
  auto& stick = Get<ui::GuiJoyStick>("Stick");
  auto& got = Listen(stick);
  engine::EventSystem* events = ui::UIManager::GetEventSystem();
  ASSERT_NE(events, nullptr);
  // The window's other joysticks lie over this one: bring it to the front.
  stick.GetPlacement().SetAsLastSibling();
  const engine::Vector2 at = stick.RectTransform().WorldRect().Center();
  events->Process({0, at, true});
  events->Process({0, {at.x + 100, at.y}, true});
  EXPECT_EQ(Knob(stick), (Vector3{60, 0, 0}));
  Frames(1);
  EXPECT_EQ(got, (std::vector<Vector3>{{1, 0, 0}}));
  events->Process({0, {at.x + 100, at.y}, false});
  EXPECT_EQ(Knob(stick), (Vector3{}));
  EXPECT_FALSE(stick.canMove);
}

}  // namespace

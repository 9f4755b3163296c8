// The screen and camera helpers: the render level, the shake, the safe-area inset, sprites on images and the
// pointer hit test.

#include <gtest/gtest.h>

#include "core/events/global_event.h"
#include "core/events/timer.h"
#include "engine/base/application.h"
#include "engine/input/input.h"
#include "engine/ui/ui_graphic.h"
#include "resources/render_level.h"
#include "ui/camera_tool.h"
#include "ui/fringe_fade.h"
#include "ui/gui_tool.h"
#include "ui/register_types.h"
#include "ui/render_manager.h"
#include "ui_fixture.h"

namespace {

using ui::RenderManager;

// The render level, the shake, the safe area and the pointer source are statics that outlive a
// single test. Both ends of the fixture reset them, so a test neither inherits what an earlier one
// set nor hands its own values on.
class ScreenToolsTest : public testing_support::UiFixture {
 protected:
  ScreenToolsTest() {
    RenderManager::ResetForTests();
    ui::CameraTool::ResetForTests();
    ui::FringeFade::SafeArea.reset();
    ui::GuiTool::PointerPosition = nullptr;
  }
  ~ScreenToolsTest() override {
    RenderManager::ResetForTests();
    ui::CameraTool::ResetForTests();
    ui::FringeFade::SafeArea.reset();
    ui::GuiTool::PointerPosition = nullptr;
    // Emptied on the way out only; the next fixture in the process must not find a slot filled
    // during this test.
    res::RenderLevel::slot = nullptr;
  }
};

// The level is held to 0..3: 7 is stored as 3, -1 as 0, and 2 stays as it is. The shader limit is
// the stored level times 100, and the pool's view through RenderLevel has to agree with the
// manager's.
TEST_F(ScreenToolsTest, TheRenderLevelIsClampedAnnouncedAndReadByThePool) {
  int announced = 0;
  core::GlobalEvent::AddEvent(res::RenderEventEnum::UpdateLOD,
                              core::EventHandle([&](core::EventArgs) { ++announced; }));
  struct Case {
    int set, stored, shader;
  };
  for (const Case c : {Case{7, 3, 300}, Case{-1, 0, 0}, Case{2, 2, 200}}) {
    RenderManager::SetLOD(c.set);
    EXPECT_EQ(RenderManager::LOD(), c.stored) << c.set;
    EXPECT_EQ(RenderManager::GlobalMaximumShaderLOD(), c.shader) << c.set;
    EXPECT_EQ(res::RenderLevel::Current(), c.stored) << c.set;
  }
  // One announcement for each of the three SetLOD calls, whether the value was clamped or not.
  EXPECT_EQ(announced, 3);
}

TEST_F(ScreenToolsTest, AShakeStepsItsTimeAwayAndLeavesTheObjectAtRest) {
  auto& cam = engine::SceneObject::Create("Cam");
  cam.GetPlacement().SetPosition({1, 2, 3});
  ui::CameraTool::shake(cam, 0.5f, 1.0f);
  int steps = 0;
  float furthest = 0;
  // The cap of 200 turns a shake that never ends into a wrong step count instead of a hang.
  while (ui::CameraTool::IsShaking() && steps < 200) {
    world->Step(1.0f / 30);
    core::Timer::Update();
    const auto p = cam.GetPlacement().Position();
    // Measured from the rest position (1, 2, 3), so furthest ends as the greatest distance seen on
    // any frame.
    const float dx = p.x - 1, dy = p.y - 2, dz = p.z - 3;
    furthest = std::max(furthest, std::sqrt(dx * dx + dy * dy + dz * dz));
    ++steps;
  }
  // 0.5 s of timer time in 0.01 s steps, one a frame, and the step that puts it back.
  EXPECT_NEAR(steps, 52, 2);
  EXPECT_LE(furthest, 0.5f);
  // The intensity is still about 0.3 when the shake ends, so the object does not settle by fading
  // out. The last step has to put it back, which is why the position below can be compared
  // exactly.
  EXPECT_NEAR(ui::CameraTool::Intensity(), 0.3f, 0.01f);
  EXPECT_EQ(cam.GetPlacement().Position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(core::Timer::Count(), 0u);
}

// A zero first argument starts nothing. The second real shake begins three frames into the first
// and must share its timer. The object still has to come to rest at the origin, so the rest
// position may not be taken from wherever the first shake had pushed it.
TEST_F(ScreenToolsTest, ASecondShakeTakesOverWithoutASecondTimerAndAnEmptyShakeDoesNothing) {
  auto& cam = engine::SceneObject::Create("Cam");
  ui::CameraTool::shake(cam, 0.0f, 1.0f);
  EXPECT_FALSE(ui::CameraTool::IsShaking());
  ui::CameraTool::shake(cam, 0.2f, 0.5f);
  for (int i = 0; i < 3; ++i) core::Timer::Update(), world->Step(1.0f / 30);
  ui::CameraTool::shake(cam, 0.2f, 0.5f);
  EXPECT_EQ(core::Timer::Count(), 1u);
  // At 0.01 s a frame, 0.2 s takes about 20 frames, so 40 leaves ample room to finish.
  for (int i = 0; i < 40 && ui::CameraTool::IsShaking(); ++i) core::Timer::Update(), world->Step(1.0f / 30);
  EXPECT_EQ(cam.GetPlacement().Position(), (engine::Vector3{0, 0, 0}));
}

TEST_F(ScreenToolsTest, TheSafeAreaInsetsAFullScreenRectangleEvenlyOnItsNarrowSide) {
  struct Case {
    int width, height;
    engine::Rect safe;
    engine::Vector2 min, max;
  };
  // Each end moves in by half the size difference: (2436 - 2348) / 2 = 44. The portrait safe area
  // starts at y 34, yet both ends move by (2436 - 2334) / 2 = 51, so its size counts and its
  // position does not.
  const Case cases[] = {
      {2436, 1125, {44, 0, 2348, 1125}, {44, 0}, {-44, 0}},  // landscape, 88 pixels narrower
      {1125, 2436, {0, 34, 1125, 2334}, {0, 51}, {0, -51}},  // portrait, 102 pixels shorter
      {1920, 1080, {0, 0, 1920, 1080}, {0, 0}, {0, 0}},      // no notch
  };
  for (const auto& c : cases) {
    engine::Screen::SetSize(c.width, c.height);
    ui::FringeFade::SafeArea = c.safe;
    auto& o = engine::SceneObject::Create("Safe");
    auto& rect = o.AddComponent<engine::RectTransform>();
    // Stretched anchors with a zero sizeDelta give zero offsets, so what is read back below is the
    // inset alone.
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    // No frame runs before the offsets are read: the inset is applied as the component is added.
    // The screen size, safe area and anchors must therefore be set first.
    o.AddComponent<ui::FringeFade>();
    EXPECT_EQ(ui::FringeFade::OffsetMin(rect), c.min) << c.width;
    EXPECT_EQ(ui::FringeFade::OffsetMax(rect), c.max) << c.width;
  }
  // Outside the iPhone and the Developing mode nothing moves.
  engine::Screen::SetSize(2436, 1125);
  ui::FringeFade::SafeArea = engine::Rect{44, 0, 2348, 1125};
  engine::PlayerPrefs::SetString("AppMode", "Release");
  auto& o = engine::SceneObject::Create("Safe");
  auto& rect = o.AddComponent<engine::RectTransform>();
  rect.sizeDelta = {0, 0};
  o.AddComponent<ui::FringeFade>();
  EXPECT_EQ(ui::FringeFade::OffsetMin(rect), (engine::Vector2{0, 0}));
}

TEST_F(ScreenToolsTest, ASpriteThatDoesNotLoadIsLoggedAndKeepsTheOldOne) {
  Put("Icons/Star.sprite", testing_support::PngHeader(8, 8));
  // Both names are listed but only the star has a file, so "broken" fails at the load and not for
  // want of an entry.
  Templates({}, {{"star", "Icons/Star.sprite"}, {"broken", "Icons/Broken.sprite"}});
  auto& o = engine::SceneObject::Create("Icon");
  auto& image = o.AddComponent<engine::Image>();
  EXPECT_TRUE(ui::GuiTool::SetImageSprite(&image, "star"));
  EXPECT_FALSE(ui::GuiTool::SetImageSprite(&image, "broken"));
  EXPECT_EQ(image.sprite, "star");
  EXPECT_TRUE(log.Contains("SetImageSprite 加载失败，查看资源是否存在，图片格式是否正确:broken"));
  // A null image and an empty name are refused with a false result and a message of their own;
  // neither throws.
  EXPECT_FALSE(ui::GuiTool::SetImageSprite(nullptr, "star"));
  EXPECT_TRUE(log.Contains("set_icon Image 不能为 null !"));
  EXPECT_FALSE(ui::GuiTool::SetImageSprite(&image, ""));
  EXPECT_TRUE(log.Contains("set_icon Image name 不能为 null !"));
}

TEST_F(ScreenToolsTest, TheHitTestAsksTheEventSystemAtThePointer) {
  Templates({});
  ui::UIManager::Init();
  auto& button = engine::SceneObject::Create("Hit");
  button.GetPlacement().SetParent(ui::UIManager::GetUILayerManager()->GetUICameraDataByKey("").LayerParent(ui::UIType::Normal));
  auto& rect = button.AddComponent<engine::RectTransform>();
  // Centred in the layer, the rectangle covers x 490..590 and y 910..1010, so (540, 960) hits it
  // and (10, 10) is well outside.
  rect.sizeDelta = {100, 100};
  button.AddComponent<engine::Image>();
  ui::GuiTool::PointerPosition = [] { return engine::Vector2{540, 960}; };  // the middle of the 1080 x 1920 screen
  EXPECT_TRUE(ui::GuiTool::IsHitUI());
  EXPECT_TRUE(ui::GuiTool::IsClickSceneObject(&button));
  ui::GuiTool::PointerPosition = [] { return engine::Vector2{10, 10}; };
  EXPECT_FALSE(ui::GuiTool::IsHitUI());
}

TEST_F(ScreenToolsTest, TheRegisteredHitTestReadsTheEnginesMouseOrFirstTouch) {
  Templates({});
  ui::UIManager::Init();
  auto& button = engine::SceneObject::Create("Hit");
  button.GetPlacement().SetParent(ui::UIManager::GetUILayerManager()->GetUICameraDataByKey("").LayerParent(ui::UIType::Normal));
  auto& rect = button.AddComponent<engine::RectTransform>();
  rect.sizeDelta = {100, 100};
  button.AddComponent<engine::Image>();
  // The fixture left PointerPosition empty. This call connects it to the engine's input, so the
  // checks below follow the real mouse and touch.
  ui::RegisterUITypes();
  engine::Input::Reset();
  engine::Input::SetTouchMouseEmulation(false);  // keep the mouse apart from the finger

  engine::Input::MoveMouse({540, 960});
  world->Step(1.0f / 30);
  EXPECT_TRUE(ui::GuiTool::IsHitUI());
  EXPECT_TRUE(ui::GuiTool::IsClickSceneObject(&button));

  // A finger down elsewhere: the first touch is the pointer.
  engine::Input::TouchDown(3, {10, 10});
  // The mouse still rests on the button, so a miss here shows that the touch takes precedence over
  // it.
  world->Step(1.0f / 30);
  EXPECT_FALSE(ui::GuiTool::IsHitUI());
  engine::Input::TouchUp(3, {10, 10});
  // Two frames let the lifted finger drop out of the touches before the mouse is expected to count
  // again.
  world->Step(1.0f / 30);
  world->Step(1.0f / 30);
  EXPECT_TRUE(ui::GuiTool::IsHitUI());  // the finger gone, the mouse again
  engine::Input::Reset();
}

}  // namespace

// The shipped window templates laid out on the game's one screen (the engine's, 1080 x 1920 portrait, headless
// as in the window): what a player sees does not overlap where it must not, slid-out banners are off the screen,
// and the diagnostics' FPS figure covers no control.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "diagnostics/fps_counter.h"
#include "engine/base/application.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_controls.h"
#include "play_fixture.h"
#include "ui/ui_manager.h"

namespace {

using engine::Rect;

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

std::string Text(const Rect& r) {
  return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + " x " +
         std::to_string(r.height) + ")";
}

class LayoutTest : public testing_support::PlayFixture {
 protected:
  LayoutTest() : PlayFixture(false) {}
  static Rect Screen() {
    return {0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
  }
  static Rect RectOf(const std::string& path) {
    engine::SceneObject* o = Shown(path);
    auto* r = o ? o->GetComponent<engine::RectTransform>() : nullptr;
    EXPECT_NE(r, nullptr) << path << " is not shown";
    return r ? r->WorldRect() : Rect{};
  }
  static bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
  }
  // Every shown button below the window manager's object, with its name.
  static void CollectButtons(engine::SceneObject& at, std::vector<std::pair<std::string, Rect>>& out) {
    if (!at.ActiveInHierarchy()) return;
    if (at.GetComponent<engine::Button>())
      if (auto* r = at.GetComponent<engine::RectTransform>()) out.emplace_back(at.Name(), r->WorldRect());
    for (engine::SceneObject* child : at.GetPlacement().Children()) CollectButtons(*child, out);
  }
  static std::vector<std::pair<std::string, Rect>> Buttons() {
    std::vector<std::pair<std::string, Rect>> out;
    if (engine::SceneObject* root = ui::UIManager::UIManagerGo()) CollectButtons(*root, out);
    return out;
  }
  // A status reached at launch, its window's entry animation over.
  void Enter(const std::string& status) {
    StartGame(core::AppMode::Developing, status);
    Frames(40);
    ASSERT_EQ(Status(), status);
  }
};

TEST_F(LayoutTest, TheScreenIsPortraitAsTheWindowsAreLaidOutFor) {
  EXPECT_EQ(engine::Screen::Width(), 1080);
  EXPECT_EQ(engine::Screen::Height(), 1920);
  Enter("HomeStatus");
  // The window's root fills the engine's screen.
  const Rect root = RectOf("HomeWindow");
  EXPECT_FLOAT_EQ(root.width, 1080);
  EXPECT_FLOAT_EQ(root.height, 1920);
}

TEST_F(LayoutTest, HomeTitleAndStartButtonAreApartAndOnTheScreen) {
  Enter("HomeStatus");
  const Rect title = RectOf("HomeWindow/Title"), start = RectOf("HomeWindow/BtnStart");
  EXPECT_FALSE(Overlap(title, start)) << Text(title) << " " << Text(start);
  EXPECT_TRUE(Inside(title, Screen())) << Text(title);
  EXPECT_TRUE(Inside(start, Screen())) << Text(start);
}

TEST_F(LayoutTest, TheSelectionBarsLeaveThePlanetAndItsNameClear) {
  Enter("SelectPlanetStatus");
  const Rect down = RectOf("SelectPlanetWindow/Down"), up = RectOf("SelectPlanetWindow/Up");
  for (const char* path : {"SelectPlanetWindow/TextPlanetName", "SelectPlanetWindow/RawImagePlanet",
                           "SelectPlanetWindow/BtnLeft", "SelectPlanetWindow/BtnRight"}) {
    const Rect r = RectOf(path);
    EXPECT_FALSE(Overlap(r, down)) << path << " " << Text(r) << " under the lower bar " << Text(down);
    EXPECT_FALSE(Overlap(r, up)) << path << " " << Text(r) << " under the upper bar " << Text(up);
    EXPECT_TRUE(Inside(r, Screen())) << path << " " << Text(r);
  }
  EXPECT_FALSE(Overlap(RectOf("SelectPlanetWindow/TextPlanetName"), RectOf("SelectPlanetWindow/RawImagePlanet")));
}

TEST_F(LayoutTest, TheJumpBannerComesFromBeyondTheRightEdgeAndLeavesBeyondTheLeft) {
  StartGame(core::AppMode::Developing, "JumpStatus");
  Frames(1);
  EXPECT_FALSE(Overlap(RectOf("JumpWindow/Middle"), Screen())) << Text(RectOf("JumpWindow/Middle"));
  Frames(40);  // resting in the middle
  EXPECT_TRUE(Inside(RectOf("JumpWindow/Middle"), Screen())) << Text(RectOf("JumpWindow/Middle"));
  Frames(60);  // slid out: nothing of it is left at the left edge
  EXPECT_FALSE(Overlap(RectOf("JumpWindow/Middle"), Screen())) << Text(RectOf("JumpWindow/Middle"));
}

class FpsPlacementTest : public LayoutTest, public testing::WithParamInterface<const char*> {};

TEST_P(FpsPlacementTest, TheFpsFigureCoversNoControlOfTheWindow) {
  // The box in GUI space (y down) as a screen rectangle (y up).
  const Rect gui = diag::FPSCounter::BoxRect();
  const Rect box{gui.x, static_cast<float>(engine::Screen::Height()) - gui.y - gui.height, gui.width, gui.height};
  EXPECT_TRUE(Inside(box, Screen())) << Text(box);
  Enter(GetParam());
  const auto buttons = Buttons();
  EXPECT_FALSE(buttons.empty());
  for (const auto& [name, rect] : buttons)
    EXPECT_FALSE(Overlap(rect, box)) << name << " " << Text(rect) << " under " << Text(box);
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, FpsPlacementTest,
                         testing::Values("UserAgreementStatus", "HomeStatus", "PlayStatus", "MenuStatus",
                                         "SelectPlanetStatus"));

}  // namespace

// Planet selection through its window, played from the shipped templates: paging, choosing the planet in play,
// and the whole jump to another planet until play comes back.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/events/event_keys.h"
#include "engine/ui/ui_graphic.h"
#include "game/app_config_manager.h"
#include "game/select_planet_window.h"
#include "play_fixture.h"

namespace {

using game::AppConfigManager;
using game::PlanetType;

class SelectPlanetTest : public testing_support::PlayFixture {
 protected:
  SelectPlanetTest() : PlayFixture(false) {
    ResetPlay();
    StartGame(core::AppMode::Developing, "SelectPlanetStatus");
    BuildRig("");
    core::GlobalEvent::AddEvent(core::EnumLogicMsg::StartJump, core::EventHandle([this](core::EventArgs) { ++jumps; }));
  }
  static std::string PlanetName() {
    auto* o = Shown("SelectPlanetWindow/TextPlanetName");
    return o ? o->GetComponent<engine::Text>()->text : "<not shown>";
  }
  static std::string Picture() {
    auto* o = Shown("SelectPlanetWindow/RawImagePlanet");
    return o ? o->GetComponent<engine::RawImage>()->texture : "<not shown>";
  }
  int jumps = 0;
};

TEST_F(SelectPlanetTest, PagingWrapsAndShowsNameAndPicture) {
  ASSERT_EQ(Status(), "SelectPlanetStatus");
  Frames(10);
  EXPECT_EQ(PlanetName(), "地球");
  const std::string earth = Picture();
  EXPECT_NE(earth, "");
  ASSERT_TRUE(Press("BtnLeft"));
  EXPECT_EQ(PlanetName(), "海王星");
  EXPECT_NE(Picture(), earth);
  ASSERT_TRUE(Press("BtnRight"));
  EXPECT_EQ(PlanetName(), "地球");
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(Press("BtnRight"));
  EXPECT_EQ(PlanetName(), "地球");
  EXPECT_EQ(Picture(), earth);
  EXPECT_EQ(AppConfigManager::CurSelectPlanetType, PlanetType::Earth);  // paging alone changes nothing
}

// The picture is handed to the image as the loaded texture, which the renderer draws as it is: each page shows
// its own planet's picture, whatever the resource's path or bundle.
TEST_F(SelectPlanetTest, EachPageShowsItsPlanetsLoadedPicture) {
  Frames(10);
  std::set<std::string> pictures;
  for (int page = 0; page < 8; ++page) {
    auto* o = Shown("SelectPlanetWindow/RawImagePlanet");
    ASSERT_NE(o, nullptr);
    const auto& picture = *o->GetComponent<engine::RawImage>();
    const auto shown = std::dynamic_pointer_cast<engine::Texture2D>(picture.textureAsset);
    ASSERT_NE(shown, nullptr) << PlanetName();
    EXPECT_EQ(shown->Name(), picture.texture);
    EXPECT_GT(shown->Width(), 0);
    EXPECT_FALSE(shown->EncodedBytes().empty());
    pictures.insert(shown->Name());
    ASSERT_TRUE(Press("BtnRight"));
  }
  EXPECT_EQ(pictures.size(), 8u);
}

TEST_F(SelectPlanetTest, ChoosingThePlanetInPlayGoesBackWithoutAJump) {
  Frames(10);
  ASSERT_TRUE(Press("BtnSelect"));
  Frames(1);
  EXPECT_EQ(Status(), "PlayStatus");
  EXPECT_EQ(jumps, 0);
}

TEST_F(SelectPlanetTest, AJumpCarriesTheGameToTheChosenPlanetAndBackIntoPlay) {
  Frames(10);
  engine::SceneObject* earth = Planet();
  ASSERT_TRUE(Press("BtnRight"));
  ASSERT_TRUE(Press("BtnSelect"));
  EXPECT_EQ(AppConfigManager::CurSelectPlanetType, PlanetType::JinXing);
  Frames(1);
  EXPECT_EQ(Status(), "JumpStatus");
  EXPECT_EQ(jumps, 1);
  EXPECT_FALSE(earth->ActiveSelf());

  // The banner's window counts as open only once its slide-out has ended, about three seconds in.
  Frames(75);
  auto* banner = ui::UIManager::GetUI<game::JumpWindow>();
  ASSERT_NE(banner, nullptr);
  EXPECT_NE(banner->windowStatus, core::WindowStatus::Open);
  Frames(25);
  EXPECT_EQ(banner->windowStatus, core::WindowStatus::Open);

  // At the top of the swirl the new planet stands at the origin; the swirl then falls and play follows.
  ASSERT_NE(Planet(), earth);
  EXPECT_EQ(Planet()->Name().rfind("PlanetJinXing", 0), 0u);
  EXPECT_TRUE(FramesUntilStatus("PlayStatus", 110));
  EXPECT_EQ(jumps, 1);
}

}  // namespace

// The helper that gives an aspect-ratio fitter the shape of its image's sprite.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ui_aspect_ratio_fitter.h"
#include "engine/ui/ui_graphic.h"
#include "resources/resource_manager.h"
#include "ui/aspect_ratio_fitter_helper.h"
#include "ui/gui_tool.h"
#include "ui_fixture.h"

namespace {

using engine::AspectMode;
using engine::AspectRatioFitter;

// Provides two sprites of known shape and a picture to show them in. The helper does its work as
// it is added, so a test sets up the image and fitter first and can check the result without
// stepping a frame.
class AspectFitterHelperTest : public testing_support::UiFixture {
 protected:
  AspectFitterHelperTest() {
    // The headers give the sizes the ratios come from: 300 / 100 = 3 and 50 / 100 = 0.5.
    Put("Icons/Wide.sprite", testing_support::PngHeader(300, 100));
    Put("Icons/Tall.sprite", testing_support::PngHeader(50, 100));
    // Makes the second sprite reachable by the name "tall" as well as by its path.
    Templates({}, {{"tall", "Icons/Tall.sprite"}});
  }

  // An image of 120 x 120 at the screen's centre with a fitter whose width sets the height.
  engine::SceneObject& Picture(const std::string& sprite, bool with_fitter = true) {
    auto& o = engine::SceneObject::Create("Picture");
    o.AddComponent<engine::RectTransform>().sizeDelta = {120, 120};
    o.AddComponent<engine::Image>().sprite = sprite;
    if (with_fitter) o.AddComponent<AspectRatioFitter>().aspectMode = AspectMode::WidthControlsHeight;
    return o;
  }
  // A path absent from the cache counts as 0, so an asset that was never loaded and one already
  // dropped look the same.
  int RefCount(const std::string& path) {
    const auto& cache = res::ResourceManager::GetLoadAssetsController()->GetLoadAssets();
    auto it = cache.find(path);
    return it == cache.end() ? 0 : it->second->refCount;
  }
};

TEST_F(AspectFitterHelperTest, ThePackagedSpriteOfATemplateSetsTheRatio) {
  auto& o = Picture("Icons/Wide");
  o.AddComponent<ui::AspectRatioFitterHelper>();
  EXPECT_FLOAT_EQ(o.GetComponent<AspectRatioFitter>()->aspectRatio, 3.0f);
  // The width of 120 is kept and the height follows: 120 / 3 = 40.
  EXPECT_EQ(o.GetComponent<engine::RectTransform>()->Size(), (engine::Vector2{120, 40}));
}

TEST_F(AspectFitterHelperTest, ASpriteShownThroughTheFacadeIsReadWithoutKeepingAReference) {
  auto& o = Picture("");
  ASSERT_TRUE(ui::GuiTool::SetImageSprite(o.GetComponent<engine::Image>(), "tall"));
  // Taken after the image has its sprite, so it includes the reference held for showing it. The
  // helper may load the sprite to read its size but must leave this count as it was.
  const int held = RefCount("Icons/Tall.sprite");
  o.AddComponent<ui::AspectRatioFitterHelper>();
  EXPECT_FLOAT_EQ(o.GetComponent<AspectRatioFitter>()->aspectRatio, 0.5f);
  EXPECT_EQ(RefCount("Icons/Tall.sprite"), held);
}

// Creation failures are looked for in the log, as AddComponent is called without expecting an
// exception.
TEST_F(AspectFitterHelperTest, AMissingFitterImageOrSpriteFailsCreationWithTheObjectNamed) {
  struct Case {
    const char* what;
    bool fitter, image;
    const char* sprite;
    const char* error;
  };
  // The messages put the sprite name between arrows, which keeps an empty name visible. In the "no
  // image" row the sprite text is unused.
  const Case cases[] = {
      {"no fitter", false, true, "Icons/Wide", "AspectRatioFitterHelper needs an AspectRatioFitter on Picture"},
      {"no image", true, false, "", "AspectRatioFitterHelper needs an Image on Picture"},
      {"no sprite", true, true, "Icons/Nothing", "AspectRatioFitterHelper: no sprite ->Icons/Nothing<- on Picture"},
      {"empty sprite", true, true, "", "AspectRatioFitterHelper: no sprite -><- on Picture"},
  };
  for (const Case& c : cases) {
    // Drops the lines of the previous case, so a match can come from this one alone.
    log.Clear();
    auto& o = engine::SceneObject::Create("Picture");
    o.AddComponent<engine::RectTransform>().sizeDelta = {120, 120};
    if (c.image) o.AddComponent<engine::Image>().sprite = c.sprite;
    if (c.fitter) o.AddComponent<AspectRatioFitter>().aspectMode = AspectMode::WidthControlsHeight;
    o.AddComponent<ui::AspectRatioFitterHelper>();
    EXPECT_TRUE(log.Contains(c.error)) << c.what;
    // A failed helper must not reshape the picture: the height stays at 120.
    EXPECT_EQ(o.GetComponent<engine::RectTransform>()->Size(), (engine::Vector2{120, 120})) << c.what;
  }
}

}  // namespace

/*
 * Checks the size and place an AspectRatioFitter gives its element, read back as a WorldRect on
 * the fixture's 1000 x 500 screen. The parameterised cases configure the fitter before adding it
 * and read the result without running a frame. The second test changes a live fitter through its
 * setters, then changes the parent and the raw fields, which are checked after a world.Step. The
 * last one builds the fitter from a JSON template.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/reflect/register_types.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/ui_aspect_ratio_fitter.h"
#include "tests/engine/ui_fixture.h"

namespace ui_test {
namespace {

using engine::AspectMode;
using engine::AspectRatioFitter;
using engine::Rect;
using engine::RectTransform;

// The ratio is width divided by height; the expected rect is in screen coordinates with y upwards,
// as (left, bottom, width, height).
struct FitCase {
  const char* what;
  AspectMode mode;
  float ratio;
  Rect expected;  // on the 1000 x 500 screen, inside a parent at (100, 50) of 400 x 200
};

// A parent panel of 400 x 200 and, inside it, a centred element of 100 x 40.
class AspectFitterTest : public UiFixture, public ::testing::WithParamInterface<FitCase> {
 protected:
  // Declared before `element`, whose initialiser passes it to Centred: members are built in
  // declaration order, after the fixture's world and canvas.
  engine::SceneObject& panel = Element(canvas_object, "Panel", 100, 50, 400, 200, false);
  engine::SceneObject& element = Centred(panel);

  // Leaves anchors and pivot at their defaults, which centre the element: x = 100 + (400 - 100) /
  // 2 = 250, y = 50 + (200 - 40) / 2 = 130.
  engine::SceneObject& Centred(engine::SceneObject& parent) {
    engine::SceneObject& o = world.CreateObject("Element");
    o.GetPlacement().SetParent(&parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.sizeDelta = {100, 40};
    return o;
  }
  RectTransform& Rt() { return *element.GetComponent<RectTransform>(); }
};

TEST_P(AspectFitterTest, LaysTheElementOutOnEnable) {
  const FitCase& c = GetParam();
  auto fitter = std::make_unique<AspectRatioFitter>();
  // Mode and ratio are set while the fitter has no owner, so they are already in place when
  // AddComponent attaches it.
  fitter->aspectMode = c.mode;
  fitter->aspectRatio = c.ratio;
  element.AddComponent(std::move(fitter));
  EXPECT_EQ(Rt().WorldRect(), c.expected) << c.what;
}

// The element's centre stays at (300, 150). Envelope at ratio 1 needs 400 x 400 to cover the
// parent, so y = 150 - 200 = -50; at ratio 4 it needs 800 x 200, so x = 300 - 400 = -100. Tests
// are named by index because gtest names cannot hold the spaces and commas of `what`.
INSTANTIATE_TEST_SUITE_P(
    Modes, AspectFitterTest,
    ::testing::Values(
        FitCase{"none leaves it", AspectMode::None, 2, {250, 130, 100, 40}},
        FitCase{"width controls height, wide", AspectMode::WidthControlsHeight, 2, {250, 125, 100, 50}},
        FitCase{"width controls height, tall", AspectMode::WidthControlsHeight, 0.5f, {250, 50, 100, 200}},
        FitCase{"height controls width", AspectMode::HeightControlsWidth, 4, {220, 130, 160, 40}},
        FitCase{"fit, the height limits", AspectMode::FitInParent, 1, {200, 50, 200, 200}},
        FitCase{"fit, the width limits", AspectMode::FitInParent, 4, {100, 100, 400, 100}},
        FitCase{"envelope, the width covers", AspectMode::EnvelopeParent, 1, {100, -50, 400, 400}},
        FitCase{"envelope, the height covers", AspectMode::EnvelopeParent, 4, {-100, 50, 800, 200}},
        FitCase{"a zero ratio leaves it", AspectMode::FitInParent, 0, {250, 130, 100, 40}},
        FitCase{"a NaN ratio leaves it", AspectMode::WidthControlsHeight, std::numeric_limits<float>::quiet_NaN(),
                {250, 130, 100, 40}},
        FitCase{"an infinite ratio leaves it", AspectMode::HeightControlsWidth,
                std::numeric_limits<float>::infinity(), {250, 130, 100, 40}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(UiFixture, AspectFitterFollowsStretchedAnchorsTheParentAndItsOwnSetters) {
  engine::SceneObject& panel = Element(canvas_object, "Panel", 0, 0, 400, 200, false);
  engine::SceneObject& o = world.CreateObject("Strip");
  o.GetPlacement().SetParent(&panel);
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = {0, 0.5f};
  rt.anchorMax = {1, 0.5f};
  rt.sizeDelta = {-100, 10};  // 300 wide: 50 in from each side
  auto& fitter = o.AddComponent<AspectRatioFitter>();
  fitter.SetAspectMode(AspectMode::WidthControlsHeight);
  // Takes effect without a frame: 300 / 3 = 100 high, centred on y = 100, so the bottom is at 50.
  fitter.SetAspectRatio(3);
  EXPECT_EQ(rt.WorldRect(), (Rect{50, 50, 300, 100}));
  EXPECT_EQ(rt.anchorMin, (engine::Vector2{0, 0.5f}));  // anchors kept

  // The parent grows: the next frame's layout follows.
  panel.GetComponent<RectTransform>()->sizeDelta = {700, 200};
  // The width becomes 700 - 100 = 600, and the height follows as 600 / 3 = 200.
  world.Step(1.0f / 30);
  EXPECT_EQ(rt.WorldRect(), (Rect{50, 0, 600, 200}));

  // Fields written directly show after the frame too.
  fitter.aspectMode = AspectMode::FitInParent;
  // The largest square in 700 x 200 is 200 x 200, at x = 350 - 100 = 250.
  fitter.aspectRatio = 1;
  world.Step(1.0f / 30);
  EXPECT_EQ(rt.WorldRect(), (Rect{250, 0, 200, 200}));
}

TEST_F(UiFixture, AspectFitterFromATemplateNamesItsModeByName) {
  // Comes before the template is used, since the JSON gives component types and the mode only by
  // name.
  engine::RegisterEngineTypes();
  auto t = engine::ObjectTemplate::Parse(R"({"name": "Fitted", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [100, 100]}},
      {"type": "AspectRatioFitter", "fields": {"aspectMode": "HeightControlsWidth", "aspectRatio": 0.5}}]})", nullptr);
  ASSERT_TRUE(t);
  // The height of 100 gives a width of 100 * 0.5 = 50, centred on the canvas at (500, 250).
  engine::SceneObject& o = t->Instantiate(&canvas_object);
  EXPECT_EQ(o.GetComponent<RectTransform>()->WorldRect(), (Rect{475, 200, 50, 100}));
}

}  // namespace
}  // namespace ui_test

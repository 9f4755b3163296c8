// The model views: the rig and its defaults, the row of rigs closing up, a perspective view, a changed model,
// turning by drag (each drag from where it began), and the texture let go with the view, also through a window.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/layers.h"
#include "engine/ui/event_trigger.h"
#include "ui/ui_model_show_tool.h"
#include "ui_fixture.h"

namespace {

using engine::Vector3;
using ui::UIModelShowTool;

// The crate has a child, Lid, so that a test can see whether the layer reaches the model's
// children.
constexpr const char* kModel = R"({"name": "Crate", "components": [
  {"type": "MeshFilter", "fields": {"builtinMesh": "Cube"}}, {"type": "MeshRenderer"}],
  "children": [{"name": "Lid", "components": [{"type": "MeshFilter", "fields": {"builtinMesh": "Quad"}}]}]})";
constexpr const char* kBall = R"({"name": "Ball", "components": [{"type": "MeshFilter", "fields": {"builtinMesh": "Sphere"}}]})";
// The window lists View in m_objectPaths and gives it a RawImage, which the window test asks for
// by that name.
constexpr const char* kViewWindow = R"({"name": "ViewWindow", "components": [{"type": "RectTransform"},
  {"type": "UIWindowBase", "fields": {"m_objectPaths": ["View"]}}],
  "children": [{"name": "View", "components": [{"type": "RectTransform"}, {"type": "RawImage"}]}]})";

// Fixture with two models and a window template as resources. The tool keeps its rigs in a static
// list, so it is reset before and after each test; a leftover rig would shift the positions of the
// next ones.
class ModelShowTest : public testing_support::UiFixture {
 protected:
  ModelShowTest() {
    UIModelShowTool::ResetForTests();
    UIModelShowTool::RegisterSlot();
    Put("Models/Crate.prefab", kModel);
    Put("Models/Ball.prefab", kBall);
    Templates({{"ViewWindow", kViewWindow}}, {{"crate", "Models/Crate.prefab"}, {"ball", "Models/Ball.prefab"}});
  }
  ~ModelShowTest() override { UIModelShowTool::ResetForTests(); }
  static Vector3 TopAt(const ui::UIModelShowData& d) { return d.top->GetPlacement().Position(); }
  // Maps an angle from 0 to 360 onto -180 to 180, so a turn to the left reads as negative: 350
  // becomes -10, while 90 stays 90.
  static float Yaw(const engine::SceneObject& o) {
    const float y = o.GetPlacement().LocalEulerAngles().y;
    return y > 180 ? y - 360 : y;
  }
};

// With no options given, the rig is orthographic and draws into its own 512 by 512 texture. Field
// of view keeps its default of 60, as the size counts only for the orthographic view here.
TEST_F(ModelShowTest, ARigWithOnlyANameTakesTheDefaults) {
  auto data = UIModelShowTool::CreateModelData("Crate");
  ASSERT_TRUE(data);
  const engine::Camera& camera = *data->camera;
  EXPECT_TRUE(camera.orthographic);
  EXPECT_FLOAT_EQ(camera.orthographicSize, 0.72f);
  EXPECT_FLOAT_EQ(camera.fieldOfView, 60);
  EXPECT_EQ(camera.depth, 100);
  EXPECT_FLOAT_EQ(camera.nearClipPlane, 0.2f);
  EXPECT_FLOAT_EQ(camera.farClipPlane, 20);
  EXPECT_EQ(camera.cullingMask, engine::Layers::MaskOf("UI"));
  EXPECT_EQ(camera.backgroundColor, (engine::Color{0, 0, 0, 0}));
  ASSERT_TRUE(data->renderTexture);
  EXPECT_EQ(data->renderTexture->Width(), 512);
  EXPECT_EQ(data->renderTexture->Height(), 512);
  EXPECT_EQ(camera.TargetTexture(), data->renderTexture);
  // The rig's shape, the root in front of the camera facing it, the model (and its children) on the layer.
  EXPECT_EQ(data->top->Name(), "UIShowModelCamera");
  EXPECT_EQ(camera.Owner().Name(), "Camera");
  EXPECT_EQ(data->root->Name(), "Root");
  // The root's distance of 10 lies between the near plane at 0.2 and the far plane at 20, so the
  // model is not clipped away.
  EXPECT_EQ(data->root->GetPlacement().LocalPosition(), (Vector3{0, 0, 10}));
  EXPECT_EQ(data->model->GetPlacement().Parent(), data->root.Get());
  EXPECT_EQ(data->model->Layer(), 5);
  // The child is checked too, because a camera draws only objects whose layer is in its culling
  // mask; setting the model's top object alone would lose the lid.
  EXPECT_EQ(data->model->GetPlacement().Child(0)->Layer(), 5);
  EXPECT_EQ(TopAt(*data), (Vector3{5000, 5000, 5000}));
}

// A rig's height follows from its place in the list, 5000 plus 20 for each rig before it. The
// second stands at 5020 and drops to 5000 when the first is disposed.
TEST_F(ModelShowTest, RigsStandInARowThatClosesUpWhenOneGoes) {
  auto first = UIModelShowTool::CreateModelData("Crate");
  auto second = UIModelShowTool::CreateModelData("Ball");
  EXPECT_EQ(TopAt(*first), (Vector3{5000, 5000, 5000}));
  EXPECT_EQ(TopAt(*second), (Vector3{5000, 5020, 5000}));
  // A weak pointer lets the test watch the texture go without keeping it alive itself.
  std::weak_ptr<engine::RenderTexture> texture = first->renderTexture;
  engine::Ref<engine::SceneObject> model = first->model;
  UIModelShowTool::DisposeModelShow(first);
  EXPECT_EQ(TopAt(*second), (Vector3{5000, 5000, 5000}));
  EXPECT_EQ(UIModelShowTool::ModelShowList().size(), 1u);
  // The rig, the model and the texture go with it.
  EXPECT_TRUE(texture.expired());
  Frames(1);
  // The texture is gone at once, but the model's reference turns empty only after a frame has
  // carried out the destruction.
  EXPECT_FALSE(model);
}

TEST_F(ModelShowTest, APerspectiveViewTakesItsSizeAsTheFieldOfView) {
  ui::ModelShowOptions options;
  options.orthographic = false;
  // In a perspective view this one option is used as the field of view, so 40 replaces the default
  // of 60. The texture's width and height come from x and y of `texSize`.
  options.orthographicSize = 40;
  options.texSize = Vector3{256, 128, 16};
  auto data = UIModelShowTool::CreateModelData("Crate", "UI", options);
  EXPECT_FALSE(data->camera->orthographic);
  EXPECT_FLOAT_EQ(data->camera->fieldOfView, 40);
  EXPECT_EQ(data->renderTexture->Width(), 256);
  EXPECT_EQ(data->renderTexture->Height(), 128);
}

TEST_F(ModelShowTest, AModelThatIsNoResourceMakesNoRig) {
  // A failed model gives a null pointer, and no half-built rig is left in the list to take up a
  // place in the row.
  EXPECT_EQ(UIModelShowTool::CreateModelData("Nothing"), nullptr);
  EXPECT_TRUE(UIModelShowTool::ModelShowList().empty());
  EXPECT_GE(log.CountStartingWith("UIModelShowTool: the model ->Nothing<- cannot be shown"), 1u);
}

TEST_F(ModelShowTest, AChangedModelKeepsTheLayerAndThePlace) {
  auto data = UIModelShowTool::CreateModelData("Crate");
  // The old model is remembered first, since ChangeModel puts the new one into `data->model`. The
  // old object is gone after the next frame.
  engine::Ref<engine::SceneObject> old = data->model;
  data->ChangeModel("Ball");
  EXPECT_EQ(data->model->Name(), "Ball");
  EXPECT_EQ(data->model->GetPlacement().Parent(), data->root.Get());
  EXPECT_EQ(data->model->Layer(), 5);
  Frames(1);
  EXPECT_FALSE(old);
}

TEST_F(ModelShowTest, EachDragTurnsTheModelFromWhereItBegan) {
  auto data = UIModelShowTool::CreateModelData("Crate");
  engine::SceneObject& pad = engine::SceneObject::Create("Pad");
  UIModelShowTool::AddDrag(pad, *data->model);
  // The pad was created without an EventTrigger, so finding one shows that AddDrag adds it.
  auto* trigger = pad.GetComponent<engine::EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  // Plays one drag: the begin event marks the starting point and the drag event then moves the
  // pointer. The begin has to come first, as the turn is measured from there.
  auto drag = [&](engine::Vector2 from, engine::Vector2 to) {
    engine::PointerEventData e;
    e.pressPosition = from;
    e.position = from;
    trigger->OnBeginDrag(e);
    e.position = to;
    trigger->OnDrag(e);
  };
  // Ten pixels to the right turn the model by -10 degrees about its own y axis.
  drag({100, 100}, {110, 100});
  EXPECT_NEAR(Yaw(*data->model), -10, 1e-3);
  // A second drag far away turns by its own movement only.
  drag({600, 900}, {605, 900});
  // Five pixels add -5 to the -10 already there. Measured from the first drag's start at 100, the
  // movement would be 505 pixels and the model would jump.
  EXPECT_NEAR(Yaw(*data->model), -15, 1e-3);
  // A second AddDrag on the same object replaces the entries rather than doubling them.
  UIModelShowTool::AddDrag(pad, *data->model);
  // One entry for the begin and one for the drag; doubled entries would make four.
  EXPECT_EQ(trigger->triggers.size(), 2u);
}

TEST_F(ModelShowTest, AWindowShowsTheViewInARawImageAndItsDisposeLetsTheTextureGo) {
  auto& window = ui::UIManager::OpenUIWindow("ViewWindow");
  auto view = window.SetRawImageByModelShowCamera("View", "Crate");
  ASSERT_TRUE(view);
  auto& image = window.GetRawImage("View");
  // The image's own pointer to the texture is weak as well, so showing a view does not keep its
  // texture alive. The rig owns it.
  std::weak_ptr<engine::RenderTexture> texture = image.renderTexture;
  ASSERT_FALSE(texture.expired());
  EXPECT_EQ(texture.lock(), UIModelShowTool::ModelShowList().at(0)->renderTexture);
  // The view's camera renders every frame.
  Frames(2);
  EXPECT_GE(UIModelShowTool::ModelShowList().at(0)->camera->Frame().DrawCount(), 2u);
  // Disposing the window also disposes the rig made through it, with no separate DisposeModelShow
  // call by the test.
  window.Dispose();
  EXPECT_TRUE(UIModelShowTool::ModelShowList().empty());
  EXPECT_TRUE(texture.expired());
  EXPECT_TRUE(image.renderTexture.expired());
}

}  // namespace

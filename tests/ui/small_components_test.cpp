// The small scene components (spinning, image loading), the colour tweens over sprites and 3D texts, sprite
// renderers filled by name, and the UI element's 3D-text and sprite getters and its tidy-up of the list.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/time.h"
#include "engine/render/sprite_renderer.h"
#include "ui/anim_system.h"
#include "ui/gui_tool.h"
#include "ui/small_components.h"
#include "ui/ui_window_base.h"
#include "ui_fixture.h"

namespace {

// Two image files are listed by name for the tests to load: the 8 x 8 star as a sprite and the 16
// x 4 wood as a plain texture. The uneven size of the wood lets a test recognise it by its width.
class SmallComponentsTest : public testing_support::UiFixture {
 protected:
  SmallComponentsTest() {
    Put("Icons/Star.sprite", testing_support::PngHeader(8, 8));
    Put("Textures/Wood.png", testing_support::PngHeader(16, 4));
    Templates({}, {{"star", "Icons/Star.sprite"}, {"wood", "Textures/Wood.png"}});
  }
  static engine::SceneObject& Child(const char* name, engine::SceneObject& parent) {
    auto& o = engine::SceneObject::Create(name);
    o.GetPlacement().SetParent(&parent, false);
    return o;
  }
  // Degrees between the object's local rotation and the identity.
  static float TurnedDegrees(const engine::SceneObject& o) {
    const engine::Quaternion q = o.GetPlacement().LocalRotation();
    // For a unit quaternion w is the cosine of half the angle: w = 0.7071 gives 2 * 45 = 90
    // degrees. The absolute value is needed because q and -q are the same turn, and the min
    // because a w rounded just above 1 would make acos return NaN.
    return 2 * std::acos(std::min(1.0f, std::abs(q.w))) * 180 / 3.14159265f;
  }
};

TEST_F(SmallComponentsTest, AutoRotateTurnsFromTheIdentityAtItsRateOnScaledTime) {
  auto& o = engine::SceneObject::Create("Spinner");
  // A tilted start, so that the reset on enabling has something to undo.
  o.GetPlacement().SetRotation(engine::Quaternion::Euler(10, 20, 30));
  auto& spin = o.AddComponent<ui::AutoRotate>();
  EXPECT_NEAR(TurnedDegrees(o), 0, 1e-3);  // enabling resets the rotation
  for (int i = 0; i < 45; ++i) world->Step(0.05f);  // 2.25 s at 40 degrees a second
  EXPECT_NEAR(TurnedDegrees(o), 90, 0.1);
  // A turn about the vertical axis keeps the forward vector level; a turn about another axis would
  // show up in its y.
  const engine::Vector3 forward = o.GetPlacement().LocalRotation() * engine::Vector3{0, 0, 1};
  EXPECT_NEAR(forward.y, 0, 1e-4);  // about the vertical axis

  spin.SetEnabled(false);
  EXPECT_FALSE(spin.isStartRotate);
  spin.SetEnabled(true);
  EXPECT_NEAR(TurnedDegrees(o), 0, 1e-3);  // snaps back first
  // Stopped after the component is enabled again, so the ten frames below would turn the object if
  // it ran on unscaled time.
  engine::Time::SetTimeScale(0);
  Frames(10);
  EXPECT_NEAR(TurnedDegrees(o), 0, 1e-3);
}

TEST_F(SmallComponentsTest, AnImageLoadGivesBackEveryReferenceItTook) {
  auto& o = engine::SceneObject::Create("Icon");
  auto& image = o.AddComponent<engine::Image>();
  auto component = std::make_unique<ui::ImageLoadComponent>();
  // The name is set before the component joins the object because adding it loads at once, as the
  // check below shows without a frame in between.
  component->iconName = "star";
  auto& loader = static_cast<ui::ImageLoadComponent&>(o.AddComponent(std::move(component)));
  EXPECT_EQ(image.sprite, "star");
  EXPECT_EQ(RefCount("Icons/Star.sprite"), 1);
  // The sprite is dropped meanwhile: enabling again loads it again, a second reference.
  image.sprite.clear();
  // Enabling finds the image without a sprite and loads again. The loader must count both
  // references, since releasing only one at the end would keep the sprite loaded.
  loader.SetEnabled(false);
  loader.SetEnabled(true);
  EXPECT_EQ(image.sprite, "star");
  EXPECT_EQ(loader.LoadedReferences(), 2);
  EXPECT_EQ(RefCount("Icons/Star.sprite"), 2);
  world->Destroy(o);
  Frames(1);
  // At most zero rather than exactly zero: the count can read below zero for an asset that is not
  // loaded, as the -100 in the next test shows.
  EXPECT_LE(RefCount("Icons/Star.sprite"), 0);
}

TEST_F(SmallComponentsTest, AnImageLoadWithoutAnImageOrANameChangesAndReleasesNothing) {
  auto& bare = engine::SceneObject::Create("Bare");
  auto c = std::make_unique<ui::ImageLoadComponent>();
  c->iconName = "star";
  auto& loader = static_cast<ui::ImageLoadComponent&>(bare.AddComponent(std::move(c)));
  // On creation, and again on the first enable that follows it.
  EXPECT_EQ(log.Errors(), (std::vector<std::string>{" Dont have Image!!!", " Dont have Image!!!"}));
  // Disabling logs nothing, so the two errors from creation and the one from enabling again make
  // three.
  loader.SetEnabled(false);
  loader.SetEnabled(true);
  EXPECT_EQ(log.Errors().size(), 3u);  // again on each enable
  EXPECT_EQ(RefCount("Icons/Star.sprite"), -100);  // never loaded

  auto& o = engine::SceneObject::Create("Empty");
  auto& image = o.AddComponent<engine::Image>();
  image.sprite = "kept";
  o.AddComponent<ui::ImageLoadComponent>();
  EXPECT_EQ(image.sprite, "kept");
  world->Destroy(o);
  Frames(1);
  // The loader without a name took no reference, so its destruction may not give one back; the
  // star still reads as never loaded.
  EXPECT_EQ(RefCount("Icons/Star.sprite"), -100);
}

TEST_F(SmallComponentsTest, ColourAndAlphaTweensChangeSpritesAndTextsOfTheTreeWhenAsked) {
  auto& root = engine::SceneObject::Create("Sign");
  auto& sprite = root.AddComponent<engine::SpriteRenderer>();
  auto& child = Child("Label", root);
  auto& text = child.AddComponent<engine::TextMesh>();
  text.color = {0.2f, 0.4f, 0.6f, 1};
  child.SetActive(false);  // inactive children count too

  // The final true takes in the children. The tween runs between the two given colours and not
  // from the text's own: halfway from white to blue, red is 0.5, while a start from the text's 0.2
  // would give 0.1.
  ui::AnimSystem::ColorTo(root, {1, 1, 1, 1}, {0, 0, 1, 1}, 1.0f, 0, ui::InterpType::Linear, true);
  for (int i = 0; i < 5; ++i) world->Step(0.1f);
  EXPECT_NEAR(sprite.color.r, 0.5f, 1e-4);
  EXPECT_NEAR(text.color.r, 0.5f, 1e-4);
  EXPECT_NEAR(text.color.b, 1.0f, 1e-4);
  // Six more steps reach 1.1 s, past the 1 s end, so rounding in the summed time cannot leave the
  // tween short of its last value.
  for (int i = 0; i < 6; ++i) world->Step(0.1f);
  EXPECT_NEAR(sprite.color.g, 0, 1e-4);

  // Alpha keeps each part's own colour; without isChild only the object's own parts change.
  sprite.color = {1, 0, 0, 1};
  text.color = {0.2f, 0.4f, 0.6f, 1};
  // With the flag left out the child is untouched: its text keeps alpha 1 while the root's sprite
  // is at 0.5.
  ui::AnimSystem::AlphaTo(root, 1, 0, 1.0f, 0, ui::InterpType::Linear);
  for (int i = 0; i < 5; ++i) world->Step(0.1f);
  EXPECT_NEAR(sprite.color.a, 0.5f, 1e-4);
  EXPECT_NEAR(sprite.color.r, 1, 1e-4);
  EXPECT_FLOAT_EQ(text.color.a, 1);
}

TEST_F(SmallComponentsTest, ASpriteRendererShowsATextureByNameOrKeepsItsSpriteWhenThatFails) {
  auto& o = engine::SceneObject::Create("Plank");
  auto& renderer = o.AddComponent<engine::SpriteRenderer>();
  EXPECT_TRUE(ui::GuiTool::SetSpriteRender(o, "wood"));
  ASSERT_NE(renderer.spriteAsset, nullptr);
  EXPECT_EQ(renderer.spriteAsset->Width(), 16);
  EXPECT_EQ(renderer.spriteAsset->Pivot().x, 0.5f);
  // Kept to show that a failed load leaves the very same asset in place, not an empty or equal
  // one.
  auto before = renderer.spriteAsset;
  EXPECT_FALSE(ui::GuiTool::SetSpriteRender(o, "missing"));
  EXPECT_EQ(renderer.spriteAsset, before);
  EXPECT_TRUE(log.Contains("加载图片失败：missing"));
  auto& bare = engine::SceneObject::Create("Bare");
  EXPECT_FALSE(ui::GuiTool::SetSpriteRender(bare, "wood"));
}

TEST_F(SmallComponentsTest, AnElementReachesTheTextsAndSpritesOfItsChildrenAndTidiesItsList) {
  auto& root = engine::SceneObject::Create("Board");
  auto& window = root.AddComponent<ui::UIWindowBase>();
  auto& score = Child("Score", root);
  auto& mesh = score.AddComponent<engine::TextMesh>();
  auto& badge = Child("Badge", root);
  auto& renderer = badge.AddComponent<engine::SpriteRenderer>();
  renderer.spriteAsset = ui::GuiTool::LoadSprite("wood");
  auto& plain = Child("Plain", root);
  // A null entry and a second Score are put in on purpose. Init and the getters have to cope with
  // both, and ClearObject has to remove them.
  window.m_objectList = {engine::Ref<engine::SceneObject>(&score), nullptr, &badge, &plain, &score};
  window.Init(std::nullopt, 0);

  window.SetMeshText("Score", "42");
  EXPECT_EQ(mesh.text, "42");
  EXPECT_EQ(&window.GetTextMesh("Score"), &mesh);
  // The child exists but has no such component; the getter throws and does not return an empty
  // result.
  EXPECT_THROW(window.GetTextMesh("Plain"), engine::Exception);
  EXPECT_EQ(window.GetSprite("Badge"), renderer.spriteAsset);
  try {
    window.GetSprite("Plain");
    ADD_FAILURE() << "a child without a sprite throws";
  } catch (const engine::Exception& e) {
    EXPECT_NE(std::string(e.what()).find(" GetSprite ->Plain<- is Null !"), std::string::npos) << e.what();
  }

  // Five entries become three. The null goes, and of the two Scores the later one stays, so the
  // order is Badge, Plain, Score and not Score, Badge, Plain.
  window.ClearObject();
  ASSERT_EQ(window.m_objectList.size(), 3u);
  EXPECT_EQ(window.m_objectList[0].Get(), &badge);
  EXPECT_EQ(window.m_objectList[1].Get(), &plain);
  EXPECT_EQ(window.m_objectList[2].Get(), &score);
}

}  // namespace

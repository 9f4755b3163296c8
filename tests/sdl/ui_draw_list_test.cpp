/*
 * Checks how a world's UI becomes a flat list of draw items, in the order they are to be painted.
 * Each test builds elements under canvases with the fixture's helpers, collects the list afresh
 * and compares names, kinds, rectangles, clips and scales. Since the list is a snapshot, a change
 * to the world shows only after collecting again. Rectangle intersection is tested by itself at
 * the end.
 */
#include "engine/sdl/ui_draw_list.h"

#include <gtest/gtest.h>

#include "tests/engine/ui_fixture.h"

namespace {

using engine::Rect;
using engine::sdl::CollectUiDrawList;
using engine::sdl::UiDrawItem;
using engine::sdl::UiItemKind;

class UiDrawListTest : public ui_test::UiFixture {
 protected:
  // The 1000 x 500 rectangle is the whole screen, and it is the clip of an item that no mask
  // encloses.
  std::vector<UiDrawItem> Collect() {
    std::vector<UiDrawItem> items;
    CollectUiDrawList(world, {0, 0, 1000, 500}, items);
    return items;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& item : Collect()) names.push_back(item.graphic->Owner().Name());
    return names;
  }
};

TEST_F(UiDrawListTest, CanvasesBackToFrontAndHierarchyOrderInside) {
  auto& a = Element(canvas_object, "a", 0, 0, 10, 10);
  Element(a, "a.child", 0, 0, 5, 5);
  Element(canvas_object, "b", 0, 0, 10, 10);
  auto& front = world.CreateObject("Front");
  MakeCanvas(front, 5);
  Element(front, "front", 0, 0, 10, 10);
  auto& back = world.CreateObject("Back");
  MakeCanvas(back, -1);
  Element(back, "back", 0, 0, 10, 10);
  // A nested canvas that sorts on its own is drawn on its own turn; one that does not, in its place.
  auto& nested = Element(canvas_object, "nested", 0, 0, 10, 10);
  // With its own sorting at order 10 it comes after Front at 5, although it sits between b and c
  // in the hierarchy.
  auto& nested_canvas = nested.AddComponent<engine::Canvas>();
  nested_canvas.overrideSorting = true;
  nested_canvas.sortingOrder = 10;
  Element(canvas_object, "c", 0, 0, 10, 10);

  EXPECT_EQ(Names(), (std::vector<std::string>{"back", "a", "a.child", "b", "c", "front", "nested"}));
}

TEST_F(UiDrawListTest, LeavesOutWhatIsOffAndLaysOutWhatIsOn) {
  auto& shown = Element(canvas_object, "shown", 10, 20, 30, 40);
  auto& hidden = Element(canvas_object, "hidden", 0, 0, 10, 10);
  // This child stays active itself and must vanish with its inactive parent. Disabling an Image,
  // as below, turns off just that component.
  Element(hidden, "under hidden", 0, 0, 10, 10);
  hidden.SetActive(false);
  Element(canvas_object, "disabled", 0, 0, 10, 10).GetComponent<engine::Image>()->SetEnabled(false);
  // The last argument leaves out the Image that Element otherwise adds, so the Text is the
  // element's single graphic.
  auto& label = Element(shown, "label", 5, 5, 10, 10, false);
  label.AddComponent<engine::Text>().text = "hi";
  auto& raw = Element(canvas_object, "raw", 0, 0, 10, 10, false);
  raw.AddComponent<engine::RawImage>();

  auto items = Collect();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, UiItemKind::Image);
  EXPECT_EQ(items[0].rect, (Rect{10, 20, 30, 40}));
  EXPECT_EQ(items[1].kind, UiItemKind::Text);
  EXPECT_EQ(items[1].rect, (Rect{15, 25, 10, 10}));
  EXPECT_EQ(items[2].kind, UiItemKind::RawImage);
  EXPECT_EQ(items[0].clip, (Rect{0, 0, 1000, 500}));
}

TEST_F(UiDrawListTest, MaskClipsChildrenAndScaleGrowsAboutThePivot) {
  auto& window = Element(canvas_object, "window", 100, 100, 200, 100);
  window.AddComponent<engine::Mask>();
  // It starts at 100 + 150 = 250 and runs to 450, past the window's right edge at 300. The item
  // keeps this full rectangle, and the cut is left to its clip.
  Element(window, "spill", 150, 0, 200, 50);
  // Scale 2 about the centre of a 100 x 100 box at (500, 200); the child scales with it.
  auto& big = Element(canvas_object, "big", 500, 200, 100, 100);
  // With the pivot at the centre, the position names the centre, so (550, 250) keeps the box at
  // (500, 200). Doubling about that point gives 550 - 100 = 450 and 250 - 100 = 150, with sides of
  // 200.
  big.GetComponent<engine::RectTransform>()->pivot = {0.5f, 0.5f};
  big.GetComponent<engine::RectTransform>()->SetAnchoredPosition({550, 250});
  Element(big, "inner", 0, 0, 10, 10);  // made first, so that it keeps its own scale of 1
  big.GetPlacement().SetLocalScale({2, 2, 1});

  auto items = Collect();
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].clip, (Rect{100, 100, 200, 100}));  // the mask's own graphic: clipped to itself
  EXPECT_EQ(items[1].rect, (Rect{250, 100, 200, 50}));
  EXPECT_EQ(items[1].clip, (Rect{100, 100, 200, 100}));
  EXPECT_EQ(items[2].rect, (Rect{450, 150, 200, 200}));
  EXPECT_EQ(items[3].rect, (Rect{450, 150, 20, 20}));
  EXPECT_EQ(items[3].scale, (engine::Vector2{2, 2}));

  // A mask that hides its own graphic still clips.
  window.GetComponent<engine::Mask>()->showMaskGraphic = false;
  // The hidden mask graphic yields no item, so spill moves up to first place.
  items = Collect();
  EXPECT_EQ(items[0].graphic->Owner().Name(), "spill");
}

TEST(RectIntersect, OverlapOrNothing) {
  EXPECT_EQ(engine::sdl::Intersect({0, 0, 10, 10}, {5, 5, 10, 10}), (Rect{5, 5, 5, 5}));
  EXPECT_EQ(engine::sdl::Intersect({0, 0, 10, 10}, {20, 0, 10, 10}).width, 0);
  EXPECT_EQ(engine::sdl::Intersect({0, 0, 10, 10}, {10, 0, 10, 10}).width, 0);  // touching edges share nothing
}

}  // namespace

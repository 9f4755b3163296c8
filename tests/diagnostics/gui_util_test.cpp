// The GUI helpers: skin scaling, the paged text area and the stacked tips.

#include <gtest/gtest.h>

#include <string>

#include "diag_fixture.h"

namespace {

using diag::GUIUtil;
using engine::GuiElementKind;
using engine::GuiLayout;

class GuiUtilTest : public testing_support::DiagFixture {
 protected:
  void Area(const std::string& text) {
    gui->Clear();
    GUIUtil::SafeTextArea(text);
  }
  void ClickArea(const char* button, const std::string& text) {
    gui->Click(button);
    Area(text);
    Area(text);
  }
  std::string Shown() { return gui->Texts(GuiElementKind::TextArea).at(0); }
  std::string Label() { return gui->Texts(GuiElementKind::Label).at(0); }
};

TEST_F(GuiUtilTest, SkinIsScaledToTheDensityOnce) {
  engine::Screen::SetDpi(320);
  GUIUtil::SetGUIStyle();
  auto& skin = engine::Gui::Skin();
  EXPECT_EQ(GUIUtil::FontSize(), 41);
  for (auto* style : {&skin.label, &skin.button, &skin.toggle, &skin.textField}) EXPECT_EQ(style->fontSize, 41);
  EXPECT_EQ(skin.verticalScrollbarThumb.fixedWidth, 41);
  EXPECT_EQ(skin.horizontalScrollbarLeftButton.fixedHeight, 41);
  EXPECT_TRUE(skin.textField.wordWrap);
  engine::Screen::SetDpi(100);
  GUIUtil::SetGUIStyle();
  EXPECT_EQ(skin.label.fontSize, 41);
}

TEST_F(GuiUtilTest, LongTextsArePagedByFifteenThousandCharacters) {
  const std::string text = std::string(15000, 'a') + std::string(15000, 'b');
  Area(text);
  EXPECT_EQ(Shown(), std::string(15000, 'a'));
  EXPECT_EQ(Label(), "第1页 共2页");
  ClickArea("末页", text);
  EXPECT_EQ(Shown(), std::string(15000, 'b'));
  EXPECT_EQ(Label(), "第2页 共2页");
  EXPECT_EQ(GUIUtil::page, 1);
  // A shorter text while the page lies beyond it shows its first page.
  Area("short");
  EXPECT_EQ(Shown(), "short");
  EXPECT_EQ(GUIUtil::page, 0);
  Area("");
  EXPECT_EQ(Label(), "第1页 共0页");
  ClickArea("末页", "");
  EXPECT_EQ(GUIUtil::page, 0);
}

TEST_F(GuiUtilTest, PagesNeverSplitACharacter) {
  std::string text;
  for (int i = 0; i < 15001; ++i) text += "页";
  Area(text);
  EXPECT_EQ(diag::CharacterCount(Shown()), 15000u);
  EXPECT_EQ(Shown().size(), 15000u * 3);
  ClickArea("下一页", text);
  EXPECT_EQ(Shown(), "页");
  ClickArea("上一页", text);
  EXPECT_EQ(GUIUtil::page, 0);
}

TEST_F(GuiUtilTest, TipsStackFiftyPixelsApartAndRenumberWhenOneCloses) {
  engine::Screen::SetSize(1000, 600);
  GUIUtil::ShowTips("one");
  GUIUtil::ShowTips("two");
  GUIUtil::ShowTips("three");
  Pass();
  auto windows = gui->Of(GuiElementKind::BeginWindow);
  ASSERT_EQ(windows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(windows[i].windowId, 1000 + i);
    EXPECT_EQ(windows[i].text, "TipsWindow");
    EXPECT_EQ(*windows[i].rect, (engine::Rect{250.0f + 50 * i, 150.0f + 50 * i, 500, 300}));
  }
  auto focus = gui->Of(GuiElementKind::FocusWindow);
  ASSERT_EQ(focus.size(), 1u);
  EXPECT_EQ(focus[0].windowId, 1002);
  // "OK" of the middle tip.
  gui->Clear();
  const auto labels = [&] { return gui->Texts(GuiElementKind::Label); };
  GUIUtil::TipsWindow(1001);
  EXPECT_EQ(labels(), std::vector<std::string>{"two"});
  gui->Click("OK");
  GUIUtil::TipsWindow(1001);
  EXPECT_EQ(GUIUtil::tiplist, (std::vector<std::string>{"one", "three"}));
  Pass();
  EXPECT_EQ(gui->Texts(GuiElementKind::Label), (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(gui->Of(GuiElementKind::BeginWindow).back().windowId, 1001);
  // Closing the rest takes the tips out of the GUI chain.
  gui->Click("OK");
  gui->Click("OK");
  Pass();  // one "OK" per pass: the second window moved up to the first's place
  Pass();
  EXPECT_TRUE(GUIUtil::tiplist.empty());
  Pass();
  EXPECT_TRUE(gui->All().empty());
}

TEST_F(GuiUtilTest, TipPositionsWrapBackByHalfAScreen) {
  engine::Screen::SetSize(1000, 600);
  EXPECT_EQ(GUIUtil::GetTipPos(0), (engine::Vector2{250, 150}));
  EXPECT_EQ(GUIUtil::GetTipPos(6), (engine::Vector2{50, 150}));   // both ends past the screen: back by half of it
  EXPECT_EQ(GUIUtil::GetTipPos(11), (engine::Vector2{300, 100})); // x: 800 + 500 > 1000; y twice
  engine::Screen::SetSize(1, 1);
  GUIUtil::ResetForTests();
  EXPECT_EQ(GUIUtil::GetTipPos(3), (engine::Vector2{150, 150}));  // no half screen to step back by
}

}  // namespace

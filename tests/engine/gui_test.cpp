/*
 * Exercises the immediate-mode GUI calls against a backend that records each element and plays
 * back injected input. Tests queue input on the recorder first, then make the GUI call that should
 * take it, and check the return value or the recorded elements. Backend, skin and colours are
 * static state of Gui, so the fixture resets them around each test.
 */
#include "engine/ui/gui.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/ui/gui_recorder.h"

namespace {

using namespace engine;

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Gui::ResetForTests();
    recorder = std::make_shared<RecordingGuiBackend>();
    Gui::SetBackend(recorder);
  }
  void TearDown() override { Gui::ResetForTests(); }
  std::shared_ptr<RecordingGuiBackend> recorder;
};

TEST_F(GuiTest, WithoutABackendCallsAnswerNothingHappened) {
  // With nothing to draw or answer, each call hands back the value it was given, and a button
  // counts as not pressed.
  Gui::SetBackend(nullptr);
  EXPECT_FALSE(GuiLayout::Button("OK"));
  EXPECT_TRUE(GuiLayout::Toggle(true, "on"));
  EXPECT_EQ(GuiLayout::TextField("abc"), "abc");
  EXPECT_EQ(Gui::Window(1, Rect{1, 2, 3, 4}, nullptr, "w"), (Rect{1, 2, 3, 4}));
}

TEST_F(GuiTest, RecordsElementsWithTheirWindowDepthColourAndStyle) {
  Gui::contentColor = Color{1, 0, 0, 1};
  GuiLayout::Window(7, Rect{0, 0, 100, 100}, [](int) {
    GuiLayout::BeginScrollView({});
    GuiLayout::Label("inside");
    GuiLayout::EndScrollView();
  }, "Title");
  Gui::contentColor = Color{1, 1, 1, 1};
  // A copy, because FindStyle points at the skin's own style and a change through it would reach
  // later boxes.
  GuiStyle big = *Gui::Skin().FindStyle("Box");
  big.fontSize = 100;
  GuiLayout::Box("outside", {}, &big);

  auto labels = recorder->Of(GuiElementKind::Label);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "inside");
  EXPECT_EQ(labels[0].windowId, 7);
  // The label sits inside the window and the scroll view, which makes two levels.
  EXPECT_EQ(labels[0].depth, 2);
  EXPECT_EQ(labels[0].contentColor, (Color{1, 0, 0, 1}));
  EXPECT_EQ(labels[0].style.name, "label");
  auto boxes = recorder->Of(GuiElementKind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].windowId, 0);
  EXPECT_EQ(boxes[0].depth, 0);
  EXPECT_EQ(boxes[0].style.fontSize, 100);
  EXPECT_EQ(recorder->Texts(GuiElementKind::BeginWindow), std::vector<std::string>{"Title"});
}

TEST_F(GuiTest, InjectedClicksAndTextAreUsedOnceByTheMatchingElement) {
  recorder->Click("Next");
  // A button with another label leaves the click waiting; the first "Next" takes it, so the second
  // gets none.
  EXPECT_FALSE(GuiLayout::Button("Back"));
  EXPECT_TRUE(GuiLayout::Button("Next"));
  EXPECT_FALSE(GuiLayout::Button("Next"));
  recorder->Click("sound");
  EXPECT_FALSE(GuiLayout::Toggle(true, "sound"));
  // The first argument is the text a field must currently show. The field holding "x" is passed
  // over, and the first empty one takes the entry.
  recorder->EnterText("", "127.0.0.1");
  EXPECT_EQ(GuiLayout::TextField("x"), "x");
  EXPECT_EQ(GuiLayout::TextField(""), "127.0.0.1");
  EXPECT_EQ(Gui::TextField(Rect{}, "", 3), "");
  recorder->EnterText("", "abcdef");
  // Entered text is cut to the field's maximum length, here 3 of 6 characters.
  EXPECT_EQ(Gui::TextField(Rect{}, "", 3), "abc");
  recorder->MoveWindow(5, Rect{9, 9, 9, 9});
  EXPECT_EQ(Gui::Window(5, Rect{}, nullptr, "w"), (Rect{9, 9, 9, 9}));
  recorder->Scroll({0, 40});
  EXPECT_EQ(GuiLayout::BeginScrollView({}), (Vector2{0, 40}));
  GuiLayout::EndScrollView();
  EXPECT_EQ(recorder->PendingClicks(), 0u);
}

TEST_F(GuiTest, SkinStylesAreFoundByNameInAnyCase) {
  EXPECT_EQ(Gui::Skin().FindStyle("Box"), &Gui::Skin().box);
  EXPECT_EQ(Gui::Skin().FindStyle("TEXTFIELD"), &Gui::Skin().textField);
  EXPECT_EQ(Gui::Skin().FindStyle("nothing"), nullptr);
}

}  // namespace

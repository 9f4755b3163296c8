// The on-screen console: paging, line colours, the six-finger toggle, Clear, the bound and Release.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

#include "core/app/app_mode.h"
#include "diag_fixture.h"
#include "engine/base/time.h"

namespace {

using diag::GUIConsole;
using engine::GuiElementKind;
using engine::LogType;

// Feeds lines to the console through HandleLog or the engine's log, draws a pass, and reads back
// the recorded elements by kind and window id. The console's state is static, so SetUp hooks it
// and shows it before each test, and the page reached by one click is where the next click starts.
// Toggles are tested through Update, which takes the number of fingers down for that frame, and
// drawing through Pass.
class ConsoleTest : public testing_support::DiagFixture {
 protected:
  void SetUp() override {
    GUIConsole::Init();
    GUIConsole::showGUI = true;
  }
  // Numbers start at 1, so with fifty lines to a page the page with index p begins at "line "
  // followed by 50 * p + 1.
  static void Lines(int n) {
    for (int i = 1; i <= n; ++i) GUIConsole::HandleLog("line " + std::to_string(i), "", LogType::Log);
  }
  std::vector<std::string> ConsoleLabels() { return gui->Texts(GuiElementKind::Label, GUIConsole::kWindowId); }
  std::vector<std::string> Buttons() { return gui->Texts(GuiElementKind::Button, GUIConsole::kWindowId); }
  bool HasButton(const std::string& text) {
    auto b = Buttons();
    return std::find(b.begin(), b.end(), text) != b.end();
  }
  // The shown log lines (the last label is the page label).
  std::vector<std::string> ShownLines() {
    // Needs a pass in which the window was drawn: without the page label there is nothing for
    // pop_back to remove.
    auto labels = ConsoleLabels();
    labels.pop_back();
    return labels;
  }
};

// The page count is the line count divided by fifty and rounded up: 50 gives 1, 51 gives 2, 101
// gives 3. An empty log has 0 pages but still stands on page 1, and the last-page button must not
// take it below that.
TEST_F(ConsoleTest, PagesOfFiftyWithTheirLabelAndButtons) {
  struct Case {
    int lines;
    std::string label;
    bool next;
    std::string lastPageLabel;
    std::size_t lastPageLines;
  };
  for (const Case& c : {Case{0, "第1页 共0页", false, "第1页 共0页", 0}, Case{50, "第1页 共1页", false, "第1页 共1页", 50},
                        Case{51, "第1页 共2页", true, "第2页 共2页", 1}, Case{100, "第1页 共2页", true, "第2页 共2页", 50},
                        Case{101, "第1页 共3页", true, "第3页 共3页", 1}}) {
    // The row before left its lines and its last page in the static state, so each row starts over
    // and repeats what SetUp did.
    GUIConsole::ResetForTests();
    GUIConsole::Init();
    GUIConsole::showGUI = true;
    Lines(c.lines);
    Pass();
    EXPECT_EQ(ConsoleLabels().back(), c.label) << c.lines;
    EXPECT_FALSE(HasButton("上一页")) << c.lines;
    EXPECT_EQ(HasButton("下一页"), c.next) << c.lines;
    EXPECT_TRUE(HasButton("首页") && HasButton("末页") && HasButton("Clear")) << c.lines;
    ClickAndShow("末页");
    EXPECT_EQ(ConsoleLabels().back(), c.lastPageLabel) << c.lines;
    EXPECT_EQ(ShownLines().size(), c.lastPageLines) << c.lines;
    if (c.lines == 100) {
      EXPECT_EQ(ShownLines().front(), "line 51");
    }
    if (c.lines == 101) {
      EXPECT_EQ(ShownLines().front(), "line 101");
    }
    EXPECT_FALSE(HasButton("下一页")) << c.lines;
    // After the jump to the end, the previous button is there exactly when more than one page
    // exists.
    EXPECT_EQ(HasButton("上一页"), c.lines > 50) << c.lines;
  }
}

// s_page counts from 0 and the label from 1, so s_page 2 reads as page 3. The 120 lines make three
// pages.
TEST_F(ConsoleTest, NextPreviousAndFirstMoveOnePageOrToTheStart) {
  Lines(120);
  ClickAndShow("下一页");
  EXPECT_EQ(GUIConsole::s_page, 1);
  EXPECT_EQ(ShownLines().front(), "line 51");
  ClickAndShow("下一页");
  EXPECT_EQ(ConsoleLabels().back(), "第3页 共3页");
  ClickAndShow("上一页");
  EXPECT_EQ(GUIConsole::s_page, 1);
  ClickAndShow("首页");
  EXPECT_EQ(GUIConsole::s_page, 0);
  EXPECT_EQ(ShownLines().front(), "line 1");
}

// Every line is logged with the same stack, but only the Exception line shows it, joined to the
// message by " || ". Assert shares white with Log.
TEST_F(ConsoleTest, EachKindHasItsColourAndExceptionsShowTheirStack) {
  struct Case {
    LogType type;
    std::string shown;
    engine::Color color;
  };
  const engine::Color red{1, 0, 0, 1}, white{1, 1, 1, 1}, yellow{1, 0.9215686f, 0.0156863f, 1};
  const Case cases[] = {{LogType::Error, "msg", red}, {LogType::Exception, "msg || at f()", red},
                        {LogType::Warning, "msg", yellow}, {LogType::Assert, "msg", white}, {LogType::Log, "msg", white}};
  for (const Case& c : cases) GUIConsole::HandleLog("msg", "at f()", c.type);
  Pass();
  auto labels = gui->Of(GuiElementKind::Label, GUIConsole::kWindowId);
  // One label more than the lines, for the page label. The check is an ASSERT because the loop
  // below indexes labels by the position in cases.
  ASSERT_EQ(labels.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(labels[i].text, cases[i].shown) << i;
    EXPECT_EQ(labels[i].contentColor, cases[i].color) << i;
  }
  EXPECT_EQ(labels.back().contentColor, white);  // the colour is set back after the lines
}

// On a 1000 by 600 screen the right four fifths begin at x 200 and are 800 wide. A margin of 3 on
// every side gives x 203, y 3, width 800 - 6 = 794 and height 600 - 6 = 594.
TEST_F(ConsoleTest, WindowCoversTheRightFourFifthsInsideTheMargin) {
  engine::Screen::SetSize(1000, 600);
  Pass();
  auto windows = gui->Of(GuiElementKind::BeginWindow);
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(windows.back().text, "Console");
  EXPECT_EQ(windows.back().windowId, 100);
  EXPECT_EQ(*windows.back().rect, (engine::Rect{203, 3, 794, 594}));
}

// Clear leaves the page index at 2, so the label reads page 3 of 0 and the previous button stays
// until the first-page button sets the index back to 0.
TEST_F(ConsoleTest, ClearEmptiesTheLogButKeepsThePage) {
  Lines(120);
  ClickAndShow("末页");
  ClickAndShow("Clear");
  EXPECT_EQ(GUIConsole::EntryCount(), 0u);
  EXPECT_EQ(ConsoleLabels().back(), "第3页 共0页");
  EXPECT_TRUE(HasButton("上一页"));
  ClickAndShow("首页");
  EXPECT_EQ(ConsoleLabels().back(), "第1页 共0页");
}

// Six or more fingers flip the console once, and it then stays latched until a frame with no
// finger. Going 7, 3, 6 does nothing because the count never reached 0. The 0 that follows frees
// the latch, so the next 6 hides the console.
TEST_F(ConsoleTest, SixFingersToggleOnceUntilEveryFingerHasLeft) {
  GUIConsole::showGUI = false;
  struct Step {
    int fingers;
    bool shown;
  };
  const Step steps[] = {{5, false}, {6, true}, {6, true}, {7, true}, {3, true}, {6, true},
                        {0, true},  {6, false}, {6, false}, {0, false}};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    Update(steps[i].fingers);
    EXPECT_EQ(GUIConsole::showGUI, steps[i].shown) << "step " << i;
  }
}

TEST_F(ConsoleTest, TheF1KeyTogglesItOnADesktop) {
  GUIConsole::showGUI = false;
  engine::Input::PressKey(engine::Key::F1);
  Update(0);
  EXPECT_TRUE(GUIConsole::showGUI);
  Update(0);  // held: no second toggle
  EXPECT_TRUE(GUIConsole::showGUI);
  engine::Input::ReleaseKey(engine::Key::F1);
  // The release gets a frame of its own, so that the next press counts as a new one.
  Update(0);
  engine::Input::PressKey(engine::Key::F1);
  Update(0);
  EXPECT_FALSE(GUIConsole::showGUI);
}

TEST_F(ConsoleTest, HooksRunByStateAndTheFpsBoxComesFirst) {
  int shown = 0, hidden = 0, updates = 0;
  GUIConsole::onGUICallback.Add([&] { ++shown; });
  GUIConsole::onGUICloseCallback.Add([&] { ++hidden; });
  GUIConsole::onUpdateCallback.Add([&] { ++updates; });
  Pass();
  GUIConsole::showGUI = false;
  Pass();
  // The earlier pass did draw a window, so a count of 0 also shows that the recorder holds the
  // latest pass only.
  EXPECT_EQ(gui->Of(GuiElementKind::BeginWindow).size(), 0u);
  auto boxes = gui->Of(GuiElementKind::Box);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "FPS：0");
  EXPECT_EQ(boxes[0].style.fontSize, 100);
  EXPECT_TRUE(boxes[0].style.richText);
  Update(0);
  // One pass was drawn shown and one hidden, and each ran its own hook. The update hook ran
  // although the console was hidden.
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
  EXPECT_EQ(updates, 1);
  GUIConsole::showGUI = true;
  Pass();
  EXPECT_EQ(gui->All().front().kind, GuiElementKind::Box);
}

TEST_F(ConsoleTest, KeepsTheMostRecentLinesUpToItsBoundFromAnyThread) {
  GUIConsole::SetMaxEntries(100);
  std::vector<std::jthread> writers;
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t] {
      for (int i = 0; i < 200; ++i) GUIConsole::HandleLog("t" + std::to_string(t), "", LogType::Log);
    });
  // Destroying the jthreads joins them, so the count is read after all 800 lines have been handed
  // in.
  writers.clear();
  EXPECT_EQ(GUIConsole::EntryCount(), 100u);
  // The log is full here, so the new line pushes out an old one and the count stays at 100.
  GUIConsole::HandleLog("newest", "", LogType::Log);
  ClickAndShow("末页");
  EXPECT_EQ(ShownLines().back(), "newest");
  EXPECT_EQ(GUIConsole::EntryCount(), 100u);
}

// SetUp has already called Init. Were the second call to hook the log again, the one warning would
// be stored twice.
TEST_F(ConsoleTest, CapturesEngineLogLinesOnceEvenAfterASecondInit) {
  GUIConsole::Init();
  engine::Debug::LogWarning("through the engine");
  EXPECT_EQ(GUIConsole::EntryCount(), 1u);
}

using DiagTest = testing_support::DiagFixture;

// Built on the plain fixture, because ConsoleTest would have called Init already. The init slot is
// filled, so the empty log comes from Release mode and not from a slot nobody set.
TEST_F(DiagTest, ReleaseLaunchDrawsNoFpsBoxAndCapturesNothing) {
  core::ApplicationManager::Slots().gui_console_init = [] { GUIConsole::Init(); };
  Launch("", core::AppMode::Release);
  engine::Debug::Log("a line");
  EXPECT_EQ(GUIConsole::EntryCount(), 0u);
  EXPECT_EQ(GUIConsole::fpsCounter, nullptr);
  Pass();
  EXPECT_TRUE(gui->All().empty());
  // The counter on its own stays unhooked in Release too.
  diag::FPSCounter counter;
  counter.Init();
  Pass();
  EXPECT_TRUE(gui->All().empty());
}

TEST_F(DiagTest, FpsIsMeasuredOverHalfSecondsOfUnscaledTime) {
  diag::FPSCounter counter;
  // With scaled time the 13 frames would add up to only 0.13 s and no value would be measured, so
  // the 25 below proves that the scale is ignored.
  engine::Time::SetTimeScale(0.25f);
  auto frame = [&](float dt) {
    world->Step(dt);
    counter.OnUpdate();
  };
  for (int i = 0; i < 12; ++i) frame(0.04f);
  EXPECT_EQ(counter.fps, 0);  // 0.48 s: not measured yet
  frame(0.04f);
  EXPECT_EQ(counter.fps, 25);  // 13 frames in 0.52 s
  EXPECT_EQ(counter.frameCount, 0);
  // A new measuring span has begun: the frame is counted, and the last value stays until half a
  // second has passed again.
  frame(0.1f);
  EXPECT_EQ(counter.fps, 25);
  EXPECT_EQ(counter.frameCount, 1);
  // The time scale is shared by the whole process and must not leak into later tests.
  engine::Time::SetTimeScale(1);
}

}  // namespace

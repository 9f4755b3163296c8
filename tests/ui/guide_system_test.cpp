// The guide system: steps from the table, the overlay's mask and tip, raised targets, progress in the record,
// the click filter, the start guards and the switch, the developer key, and the mended faults (whole-name
// matches, a stored step that is gone, a disposed system).

#include <gtest/gtest.h>

#include <map>

#include "core/app/application_manager.h"
#include "core/app/service_slots.h"
#include "core/data/data_manager.h"
#include "core/data/record_manager.h"
#include "engine/input/input.h"
#include "engine/ui/ui_canvas.h"
#include "resources/resource_text_source.h"
#include "ui/guide_demo.h"
#include "ui/guide_height_light.h"
#include "ui/guide_system.h"
#include "ui/guide_window_base.h"
#include "ui_fixture.h"

namespace {

using ui::GuideHeightLightComponent;
using ui::GuideSystemBase;
using ui::UIManager;

// A guide whose Init the test runs, and whose table the test may hand in directly.
class TestGuide : public GuideSystemBase {
 public:
  // Init is left to the caller because it already reads the saved record: after it, and before any
  // Start, CurrentGuideKey returns the stored step. The record and the table text must therefore
  // be in place first.
  void DoInit() { Init(); }
  void UseTable(std::shared_ptr<core::DataTable> table) { m_guideData = std::move(table); }
  // Counts OnCloseGuide calls, so a test can tell a guide that ended once from one that ended
  // twice.
  int ends = 0;
  void OnCloseGuide() override { ++ends; }
};

// One step: the cells that differ from the default row.
using Step = std::map<std::string, std::string>;

// kColumns, kTypes and kDefaults are parallel: entry i of each describes the same column, and all
// three hold 15 entries. GuideTable runs all of them by the size of this one, so a column added
// here without a type and a default would read past the end of the others.
const char* const kColumns[] = {"StartPoint", "EndPoint",        "ClosePoint",     "Premise",       "NextGuide",
                                "CallToNext", "ClickToNext",     "CustomEvent",    "ConditionToNextKey",
                                "GuideWindowName", "GuideObjectName", "GuideItemName", "TipContent",
                                "TipContentPos", "MaskAlpha"};
const char* const kTypes[] = {"Bool", "Bool", "Bool", "String", "String", "Bool", "Bool", "StringArray", "Bool",
                              "String", "StringArray", "StringArray", "String", "Vector3", "Float"};
// The text "null" stands for a cell without a value. MaskAlpha defaults to 0.6, so a step that
// says nothing about the mask asks for a visible one.
const char* const kDefaults[] = {"false", "false", "false", "null", "null", "false", "false", "null", "false",
                                 "null", "null", "null", "null", "0,0,0", "0.6"};

// Builds the tab-separated text of a table: a line of column names, a line of types, a line of
// defaults, then one line per step. The steps stay in the order given, which matters because a
// step without a NextGuide goes on to the row below it. With no steps only the three header lines
// remain.
std::string GuideTable(const std::vector<std::pair<std::string, Step>>& steps) {
  std::string text = "key", types = "type", defaults = "default";
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    // The tab goes in front of each cell, since the line already begins with its own first cell:
    // "key", "type", "default" or the step's name.
    text += std::string("\t") + kColumns[i];
    types += std::string("\t") + kTypes[i];
    defaults += std::string("\t") + kDefaults[i];
  }
  text += "\r\n" + types + "\r\n" + defaults + "\r\n";
  for (const auto& [key, cells] : steps) {
    text += key;
    for (std::size_t i = 0; i < std::size(kColumns); ++i) {
      // Looked up by column name, so a name in a Step that is not in kColumns is dropped without a
      // word. A cell the step leaves out gets its default written in full: {"s2", {}} becomes
      // "s2", three times "false", and so on to "0.6".
      auto it = cells.find(kColumns[i]);
      text += "\t" + (it == cells.end() ? std::string(kDefaults[i]) : it->second);
    }
    text += "\r\n";
  }
  return text;
}

// The data cache, the record cache, the service slots and the input state are shared by the whole
// process, so the fixture clears them on both sides of a test. Otherwise a saved step or a held
// key would leak into the next one.
class GuideTest : public testing_support::UiFixture {
 protected:
  GuideTest() {
    core::DataManager::CleanCache();
    core::RecordManager::CleanCache();
    core::ServiceSlots::Slots() = {};
    ui::RegisterGuideHighlightSlots();
    engine::Input::Reset();
    using testing_support::WindowTemplate;
    // The overlay is built from the shipped prefab and not from a test template, so the mask and
    // tip lookups are checked against the real layout.
    Put("UI/GuideWindow.prefab", testing_support::ShippedResource("UI/GuideWindow.prefab"));
    Templates({{"ShopWindow", WindowTemplate("ShopWindow", "GuideDemoWindow",
                                             R"("m_UIType": "Normal", "buttons": ["BtnStart", "Start", "BtnBuy"])",
                                             {{"BtnStart", R"(, {"type": "Image"}, {"type": "Button"})"},
                                              {"Start", R"(, {"type": "Image"}, {"type": "Button"})"},
                                              {"BtnBuy", R"(, {"type": "Image"}, {"type": "Button"})"}})},
               {"OtherWindow", WindowTemplate("OtherWindow", "GuideDemoWindow", R"("m_UIType": "Normal")", {})}},
              {{"guidewindow", "UI/GuideWindow.prefab"}, {"guidedata", "Data/GuideData.txt"},
               {"spark", "Effects/spark.prefab"}});
    Put("Effects/spark.prefab", R"({"name": "spark", "components": [{"type": "RectTransform"}]})");
    core::TextSource::Set(std::make_shared<res::ResourceTextSource>());  // tables through the facade
    UIManager::Init();
  }
  ~GuideTest() override {
    // The guide goes first, while the caches and slots it may use are still untouched. Left to
    // member destruction it would go only after this whole body had run.
    guide.reset();
    core::DataManager::CleanCache();
    core::RecordManager::CleanCache();
    // Some tests put lambdas here that hold references to their own locals. Those locals are gone
    // by now, so the slots are emptied before anything can call them.
    core::ServiceSlots::Slots() = {};
    engine::Input::Reset();
  }

  // Writes the table and makes a guide over it.
  TestGuide& Guide(const std::vector<std::pair<std::string, Step>>& steps) {
    // The text is stored before DoInit, so the guide is initialised over this table and not an
    // earlier one.
    Put("Data/GuideData.txt", GuideTable(steps));
    guide = std::make_unique<TestGuide>();
    guide->DoInit();
    return *guide;
  }
  // The cast is unchecked and holds because the ShopWindow template carries a GuideDemoWindow
  // component. Each call asks the manager to open the window, so tests keep the returned reference
  // instead of calling again.
  ui::GuideDemoWindow& Shop() { return static_cast<ui::GuideDemoWindow&>(UIManager::OpenUIWindow("ShopWindow")); }
  // Looks for the highlight component only. It is there as soon as an object is marked, while the
  // canvas that lifts the object follows on the next frame, so a true result does not mean the
  // object is already drawn on top.
  static bool Raised(ui::UIBase& window, const std::string& child) {
    return window.GetSceneObject(child).GetComponent<GuideHeightLightComponent>() != nullptr;
  }
  // Null when no overlay is open, and also when the window under that name is of another type.
  static ui::GuideWindowBase* Overlay() {
    return dynamic_cast<ui::GuideWindowBase*>(UIManager::GetUI(GuideSystemBase::c_guideWindowName));
  }
  // A key that was never saved reads the same as one saved as false.
  static bool Record(const std::string& key) {
    return core::RecordManager::GetBoolRecord(GuideSystemBase::c_guideRecordName, key, false);
  }
  static std::string CurrentRecord() {
    return core::RecordManager::GetStringRecord(GuideSystemBase::c_guideRecordName, "CurrentGuide", "<none>");
  }
  // A click as a bound button sends it, with the key given.
  static core::InputUIOnClickEvent Click(const std::string& key) {
    core::InputUIOnClickEvent e;
    e.SetEventKey(key);
    return e;
  }

  // Stays null in the tests that build their own subclass of TestGuide and hold it locally.
  std::unique_ptr<TestGuide> guide;
};

const Step kShopStart = {{"StartPoint", "true"}, {"ClickToNext", "true"}, {"GuideWindowName", "ShopWindow"},
                         {"GuideObjectName", "BtnStart"}, {"TipContent", "tap start"}};

// Each of the three steps is left in its own situation: s1 by a click on its target, s2 by Next
// with a row below it, s3 by Next with no row left. s3 is also an end point, so the run is saved
// on the way out under the start key s1.
TEST_F(GuideTest, StepsFollowTheTableOrderAndTheGuideEndsAfterTheLastRow) {
  ui::GuideDemoWindow& shop = Shop();
  auto& g = Guide({{"s1", kShopStart},
                   {"s2", {{"CallToNext", "true"}, {"GuideWindowName", "ShopWindow"}, {"GuideObjectName", "BtnBuy"}}},
                   {"s3", {{"CallToNext", "true"}, {"EndPoint", "true"}}}});
  g.Start("s1");
  ASSERT_TRUE(g.IsStart());
  ASSERT_NE(Overlay(), nullptr);
  EXPECT_TRUE(Raised(shop, "BtnStart"));
  EXPECT_EQ(Overlay()->TipText()->text, "tap start");
  EXPECT_TRUE(Overlay()->TipPanel()->Owner().ActiveSelf());

  // s1 allows ClickToNext and names ShopWindow and BtnStart, which is what this button's event key
  // carries, so the click filter lets the guide move on.
  shop.GetButton("BtnStart").Press();  // through the input bus, as the player's click
  EXPECT_EQ(g.CurrentGuideKey(), "s2");
  EXPECT_FALSE(Raised(shop, "BtnStart"));
  EXPECT_TRUE(Raised(shop, "BtnBuy"));
  EXPECT_FALSE(Overlay()->TipPanel()->Owner().ActiveSelf());  // no tip on this step

  g.Next();  // "NextGuide" null: the next row
  EXPECT_EQ(g.CurrentGuideKey(), "s3");
  g.Next();  // the last row: the guide ends, saving first
  EXPECT_FALSE(g.IsStart());
  EXPECT_EQ(g.ends, 1);
  EXPECT_EQ(g.CurrentGuideKey(), "s3");  // ending leaves the current step in place
  EXPECT_TRUE(Record("s1"));
  EXPECT_EQ(CurrentRecord(), "s3");
  // The overlay and the last highlight are checked only after a frame has passed, not straight
  // after the guide ends.
  Frames(1);
  EXPECT_EQ(Overlay(), nullptr);
  EXPECT_FALSE(Raised(shop, "BtnBuy"));
  // The listeners went with it: a click now moves nothing.
  shop.GetButton("BtnStart").Press();
  EXPECT_EQ(g.CurrentGuideKey(), "s3");
}

// Row c exists so that b is not the last row: the guide can then end only through ClosePoint and
// not because the table ran out. NextGuide points back to a, so ignoring ClosePoint would show as
// a guide still running.
TEST_F(GuideTest, AClosePointEndsTheGuideEvenWithANextStepAndAnEndPointSavesFirst) {
  auto& g = Guide({{"a", {{"StartPoint", "true"}, {"CallToNext", "true"}}},
                   {"b", {{"CallToNext", "true"}, {"EndPoint", "true"}, {"ClosePoint", "true"}, {"NextGuide", "a"}}},
                   {"c", {{"CallToNext", "true"}}}});
  g.Start("a");
  g.Next();
  EXPECT_EQ(g.CurrentGuideKey(), "b");
  g.Next();
  EXPECT_FALSE(g.IsStart());
  EXPECT_TRUE(Record("a"));
  EXPECT_EQ(CurrentRecord(), "b");
}

// The three calls to Next go from x to y, from y to z, and out of z. Entering y replaces x as the
// start key, so leaving the end point z marks y as done and leaves x unmarked.
TEST_F(GuideTest, AStartPointLeftInsideASectionBecomesTheStartTheEndPointSaves) {
  auto& again = Guide({{"x", {{"StartPoint", "true"}, {"CallToNext", "true"}}},
                       {"y", {{"StartPoint", "true"}, {"CallToNext", "true"}}},
                       {"z", {{"EndPoint", "true"}, {"CallToNext", "true"}}}});
  again.Start("x");
  again.Next();
  again.Next();
  again.Next();
  EXPECT_TRUE(Record("y"));
  EXPECT_FALSE(Record("x"));
  EXPECT_EQ(CurrentRecord(), "z");
}

TEST_F(GuideTest, ColumnsTheTableLeavesOutReadAsFalse) {
  // A table without the optional columns: no "ClosePoint", no "ConditionToNextKey".
  Put("Data/GuideData.txt",
      "key\tStartPoint\tEndPoint\tPremise\tNextGuide\tCallToNext\tClickToNext\tCustomEvent\tGuideWindowName\t"
      "GuideObjectName\tGuideItemName\tTipContent\tTipContentPos\tMaskAlpha\r\n"
      "type\tBool\tBool\tString\tString\tBool\tBool\tStringArray\tString\tStringArray\tStringArray\tString\tVector3\t"
      "Float\r\n"
      "one\ttrue\tfalse\tnull\tnull\ttrue\tfalse\tnull\tnull\tnull\tnull\tnull\t0,0,0\t0\r\n"
      "two\tfalse\tfalse\tnull\tnull\ttrue\tfalse\tnull\tnull\tnull\tnull\tnull\t0,0,0\t0\r\n");
  // Made by hand, because Guide() would overwrite the short table with one that has all the
  // columns.
  guide = std::make_unique<TestGuide>();
  guide->DoInit();
  guide->Start("one");
  core::ApplicationManager::s_OnApplicationUpdate.Raise();  // no condition column: stays
  EXPECT_EQ(guide->CurrentGuideKey(), "one");
  guide->Next();
  EXPECT_EQ(guide->CurrentGuideKey(), "two");  // no close column: goes on
}

// One row of the filter table: the step's window, object and item cells, the event key of a click,
// and whether that click should move the guide on.
struct FilterCase {
  const char* window;
  const char* objects;
  const char* items;
  const char* key;
  bool moves;
};

TEST_F(GuideTest, TheClickFilterMatchesWholeNamesOfTheEventKey) {
  const FilterCase cases[] = {
      {"ShopWindow", "BtnStart", "null", "ShopWindow@0.BtnStart..Click", true},
      {"ShopWindow", "Panel.BtnStart", "null", "ShopWindow@0_Panel@0.BtnStart..Click", true},  // after the last dot
      {"ShopWindow", "Start", "null", "ShopWindow@0.BtnStart..Click", false},  // a part of a name is no match
      {"ShopWindow", "Start", "null", "ShopWindow@0.Start..Click", true},
      {"Shop", "BtnStart", "null", "ShopWindow@0.BtnStart..Click", false},
      {"OtherWindow", "BtnStart", "null", "ShopWindow@0.BtnStart..Click", false},
      {"null", "BtnStart", "null", "ShopWindow@0.BtnStart..Click", true},
      {"ShopWindow", "BtnA|BtnStart", "null", "ShopWindow@0.BtnStart.p.Click", true},
      {"ShopWindow", "BtnStart", "List.Row[2]|Other[0]", "ShopWindow@0.BtnStart..Click", false},
      {"ShopWindow", "null", "List.Row[2]", "ShopWindow@0_Row@2.BtnBuy..Click", true},  // an item by its name
      {"ShopWindow", "null", "List.Row[-1].Icon", "ShopWindow@0_Row@2.Icon..Click", true},
      {"ShopWindow", "null", "List.Row[2]", "ShopWindow@0_Rows@2.BtnBuy..Click", false},
      {"ShopWindow", "null", "null", "ShopWindow@0.Anything..Click", true},
  };
  std::vector<std::pair<std::string, Step>> steps;
  // Each case becomes a table row of its own, named k0, k1 and so on, so the cells pass through
  // the real table parsing before the filter sees them.
  for (std::size_t i = 0; i < std::size(cases); ++i)
    steps.push_back({"k" + std::to_string(i),
                     {{"GuideWindowName", cases[i].window},
                      {"GuideObjectName", cases[i].objects},
                      {"GuideItemName", cases[i].items}}});
  auto& g = Guide(steps);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Makes the step current without Start, which would demand a start point. The filter is then
    // asked directly, with no window open.
    g.SetCurrent(&g.GetGuideDataByName("k" + std::to_string(i)));
    auto e = Click(cases[i].key);
    EXPECT_EQ(g.GuideClickFilter(e), cases[i].moves)
        << "window " << cases[i].window << ", objects " << cases[i].objects << ", items " << cases[i].items
        << ", key " << cases[i].key;
  }
}

// The same whole-name rule as in the filter table, but driven by real buttons: "Start" is
// contained in "BtnStart", so the first press must leave the guide at s1 and only the second may
// move it.
TEST_F(GuideTest, AClickOnANameThatOnlyContainsTheTargetDoesNotMoveOn) {
  ui::GuideDemoWindow& shop = Shop();
  auto& g = Guide({{"s1", {{"StartPoint", "true"}, {"ClickToNext", "true"}, {"GuideWindowName", "ShopWindow"},
                           {"GuideObjectName", "Start"}}},
                   {"s2", {}}});
  g.Start("s1");
  shop.GetButton("BtnStart").Press();
  EXPECT_EQ(g.CurrentGuideKey(), "s1");
  shop.GetButton("Start").Press();
  EXPECT_EQ(g.CurrentGuideKey(), "s2");
}

// The guide counts as started although its window is not open yet. IsOperationUI turns true only
// once the window named by the step appears; another window opening in between must not set it
// off.
TEST_F(GuideTest, AStepWaitsForItsWindowAndIsAppliedOnceWhenItOpensOrShows) {
  auto& g = Guide({{"s1", kShopStart}, {"s2", {}}});
  g.Start("s1");
  EXPECT_TRUE(g.IsStart());
  EXPECT_FALSE(g.IsOperationUI());
  UIManager::OpenUIWindow("OtherWindow");
  EXPECT_FALSE(g.IsOperationUI());
  ui::GuideDemoWindow& shop = Shop();
  EXPECT_TRUE(g.IsOperationUI());
  EXPECT_EQ(g.CurrentOperationWindow(), &shop);
  // Counts the components instead of testing for one, because applying the step twice would still
  // leave the button raised.
  EXPECT_EQ(shop.GetSceneObject("BtnStart").GetComponents<GuideHeightLightComponent>().size(), 1u);
  // Hiding and showing the window gives the step a second chance to be applied, and the count must
  // still be one.
  UIManager::HideUI(shop);
  UIManager::ShowUI(shop);
  EXPECT_EQ(shop.GetSceneObject("BtnStart").GetComponents<GuideHeightLightComponent>().size(), 1u);
  EXPECT_EQ(Overlay()->TipText()->text, "tap start");
}

TEST_F(GuideTest, TheMaskHidesAtZeroAndShowsAtItsOpacityOtherwise) {
  Shop();
  auto& g = Guide({{"s1", {{"StartPoint", "true"}, {"CallToNext", "true"}, {"GuideWindowName", "ShopWindow"},
                           {"MaskAlpha", "0"}}},
                   {"s2", {{"GuideWindowName", "ShopWindow"}, {"MaskAlpha", "0.5"}}}});
  g.Start("s1");
  engine::Image* mask = Overlay()->Mask();
  ASSERT_NE(mask, nullptr);
  EXPECT_FALSE(mask->Owner().ActiveSelf());
  // Kept to show that a step changes the mask's opacity and leaves its tint as the prefab set it.
  const engine::Color before = mask->color;
  g.Next();
  EXPECT_TRUE(mask->Owner().ActiveSelf());
  EXPECT_FLOAT_EQ(mask->color.a, 0.5f);
  EXPECT_FLOAT_EQ(mask->color.r, before.r);
}

TEST_F(GuideTest, AGuideStartsOnlyWhenIdleAtAStartPointWithTheSwitchOn) {
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}, {"s2", {}}});
  // A row that is not a start point is turned down quietly, whereas a name missing from the table
  // throws, as checked further down.
  g.Start("s2");  // no start point
  EXPECT_FALSE(g.IsStart());
  EXPECT_FALSE(g.CanStartGuide("s2"));
  EXPECT_FALSE(g.CanStartGuide(""));
  EXPECT_TRUE(g.CanStartGuide("s1"));
  g.Start("s1");
  EXPECT_TRUE(g.IsStart());
  EXPECT_FALSE(g.CanStartGuide("s1"));  // running
  // s1 is running here, so the exception also shows that the name is looked up before a running
  // guide turns the call away.
  EXPECT_THROW(g.Start("nope"), engine::Exception);
  try {
    g.GetGuideDataByName("nope");
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "GetGuideDataByName Exception: 没有找到 ->nope<- 记录 ，请检查 GuideData !");
  }
}

// Outside a repackaged build the record decides and an unsaved record means on. In a repackaged
// build the channel property is asked instead, and its sense is inverted: CloseGuide "false" means
// the guide is on.
TEST_F(GuideTest, TheSwitchComesFromTheRecordOrInARepackagedBuildFromTheChannel) {
  EXPECT_TRUE(GuideSystemBase::GetGuideSwitch());  // the record's default
  core::RecordManager::SaveRecord(GuideSystemBase::c_guideRecordName, "GuideSwitch", false);
  EXPECT_FALSE(GuideSystemBase::GetGuideSwitch());
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}});
  g.Start("s1");
  EXPECT_FALSE(g.IsStart());

  std::string asked;
  core::ServiceSlots::Slots().is_repackage = [] { return true; };
  std::string property = "false";
  // Notes the key and the default it is asked with, and answers with whatever the local variable
  // holds at that moment, so the test can change the answer between calls.
  core::ServiceSlots::Slots().get_properties = [&](const std::string& key, const std::optional<std::string>& def) {
    asked = key + "=" + def.value_or("");
    return std::optional<std::string>(property);
  };
  EXPECT_TRUE(GuideSystemBase::GetGuideSwitch());  // the channel decides, not the record
  EXPECT_EQ(asked, "CloseGuide=false");
  property = "true";
  EXPECT_FALSE(GuideSystemBase::GetGuideSwitch());
  // The comparison minds the case: "False" is not "false", so the guide stays off.
  property = "False";
  EXPECT_FALSE(GuideSystemBase::GetGuideSwitch());
}

// No frame passes between the two updates, so both see the same key press and only the replay flag
// differs. IsInit turning false shows that F3 disposes the system and does not merely end the
// guide.
TEST_F(GuideTest, F3EndsAndDisposesARunningGuideOnlyInDevelopingModeAndNotDuringAReplay) {
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}, {"s2", {}}});
  g.Start("s1");
  bool replaying = true;
  core::ServiceSlots::Slots().is_replay = [&] { return replaying; };
  engine::Input::PressKey(engine::Key::F3);
  Frames(1);
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
  EXPECT_TRUE(g.IsStart());
  replaying = false;
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
  EXPECT_FALSE(g.IsStart());
  EXPECT_FALSE(g.IsInit());
}

TEST_F(GuideTest, F3DoesNothingOutsideDevelopingMode) {
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}, {"s2", {}}});
  // Relaunches in QA mode before the key is pressed; the rest is the same as in the
  // developing-mode test, without the replay.
  Launch("", core::AppMode::QA);
  g.Start("s1");
  engine::Input::PressKey(engine::Key::F3);
  Frames(1);
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
  EXPECT_TRUE(g.IsStart());
  EXPECT_TRUE(g.IsInit());
}

// Covers the three ways to place an effect: on the overlay itself, as a child of another window so
// that it moves along, and positioned by another window but kept under the overlay.
TEST_F(GuideTest, TheOverlaysEffectsComeFromThePoolAndGoBackToIt) {
  ui::GuideDemoWindow& shop = Shop();
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}});
  g.Start("s1");
  ui::GuideWindowBase* overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  engine::SceneObject* loose = overlay->CreateEffect("spark");
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetPlacement().Parent(), &overlay->Owner());
  engine::SceneObject* follow = overlay->CreateEffect("spark", shop, {1, 2, 0}, true);
  ASSERT_NE(follow, nullptr);
  EXPECT_EQ(follow->GetPlacement().Parent(), &shop.Owner());
  EXPECT_EQ(follow->GetPlacement().LocalPosition().y, 2);
  engine::SceneObject* left = overlay->CreateEffect("spark", shop, {1, 2, 0}, false);
  EXPECT_EQ(left->GetPlacement().Parent(), &overlay->Owner());
  // The effect parented to the shop is counted too, so ClearEffect takes it back even though it
  // does not lie under the overlay.
  EXPECT_EQ(overlay->EffectCount(), 3u);
  overlay->ClearEffect();
  EXPECT_EQ(overlay->EffectCount(), 0u);
  EXPECT_FALSE(loose->ActiveSelf());  // parked in the pool
  engine::SceneObject* again = overlay->CreateEffect("spark");  // taken again from the pool
  // Which of the three parked objects comes back is left open; the test asks only that it is one
  // of them and not a new one.
  EXPECT_TRUE(again == loose || again == follow || again == left) << (log.Errors().empty() ? "" : log.Errors().back());
}

// The condition is asked on the application update, not when it changes: setting ready moves
// nothing until the next Raise. s2 has no condition column set, so the guide would rest there.
TEST_F(GuideTest, TheConditionColumnMovesOnEachFrameWhileTheConditionHolds) {
  struct Conditional : TestGuide {
    bool ready = false;
    bool GuideNextCondition() override { return ready; }
  };
  Put("Data/GuideData.txt", GuideTable({{"s1", {{"StartPoint", "true"}, {"ConditionToNextKey", "true"}}}, {"s2", {}}}));
  // Held locally because Guide() makes a plain TestGuide. It is destroyed with the test body,
  // before the fixture clears the shared state.
  auto g = std::make_unique<Conditional>();
  g->DoInit();
  g->Start("s1");
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
  EXPECT_EQ(g->CurrentGuideKey(), "s1");
  g->ready = true;
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
  EXPECT_EQ(g->CurrentGuideKey(), "s2");
}

TEST_F(GuideTest, CustomEventsAreListenedToWhileTheirStepIsCurrent) {
  struct Listening : TestGuide {
    int heard = 0;
    void ReceviceCustomEvent(core::IInputEventBase&) override { ++heard; }
  };
  // The CustomEvent cell names its event by text, so the type is registered under its name before
  // the step that uses it starts.
  core::InputManager::RegisterEventType<core::InputUIOnClickEvent>();
  Put("Data/GuideData.txt", GuideTable({{"s1", {{"StartPoint", "true"}, {"CallToNext", "true"},
                                                {"CustomEvent", "InputUIOnClickEvent"}}},
                                        {"s2", {}}}));
  auto g = std::make_unique<Listening>();
  g->DoInit();
  g->Start("s1");
  auto e = Click("InputUIOnClickEvent");
  core::InputManager::Dispatch("InputUIOnClickEvent", e);
  EXPECT_EQ(g->heard, 1);
  // s2 lists no custom event, so leaving s1 must take the listener off and the second dispatch
  // must not raise the count.
  g->Next();
  core::InputManager::Dispatch("InputUIOnClickEvent", e);
  EXPECT_EQ(g->heard, 1);
}

// Init takes the stored name as it is, without checking it against the table, so the key reads
// "gone" at first. Only Start looks it up, reports the miss and falls back to the first row.
TEST_F(GuideTest, AStoredStepThatIsNoLongerInTheTableStartsFromTheFirstWithAnError) {
  core::RecordManager::SaveRecord(GuideSystemBase::c_guideRecordName, "CurrentGuide", std::string("gone"));
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}, {"s2", {}}});
  EXPECT_EQ(g.CurrentGuideKey(), "gone");
  // Clears what was logged during setup, so the message found below can only come from Start.
  log.Clear();
  g.Start();
  EXPECT_TRUE(g.IsStart());
  EXPECT_EQ(g.CurrentGuideKey(), "s1");
  EXPECT_TRUE(log.Contains("gone")) << "the stale record is reported";
}

// Both rows are start points, so falling back to the first row would also start a guide; the start
// key s2 is what proves that the record was used.
TEST_F(GuideTest, AnEmptyStartResumesAtTheStoredStep) {
  core::RecordManager::SaveRecord(GuideSystemBase::c_guideRecordName, "CurrentGuide", std::string("s2"));
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}, {"s2", {{"StartPoint", "true"}}}});
  g.Start();
  EXPECT_EQ(g.StartGuideKey(), "s2");
}

// The table has its three header lines and no step. Start then finds no first row and disposes the
// system; a later Start logs an error and returns without throwing.
TEST_F(GuideTest, AnEmptyTableDisposesTheSystemAndADisposedSystemRefusesToStart) {
  auto& g = Guide({});
  log.Clear();
  g.Start();
  EXPECT_FALSE(g.IsStart());
  EXPECT_FALSE(g.IsInit());
  EXPECT_TRUE(log.Contains("LoadFirstGuide :新手引导无记录！"));
  log.Clear();
  g.Start("s1");
  EXPECT_FALSE(g.IsStart());
  EXPECT_FALSE(log.Errors().empty());
  EXPECT_FALSE(g.CanStartGuide("s1"));
}

// Uses one button without a canvas and one with its own. The first must lose what was added for
// it, and the second must keep the very same canvas with its old values.
TEST_F(GuideTest, ARaisedObjectGetsItsOwnCanvasOnTheGuideLayerAndGetsItsOwnSettingsBack) {
  ui::GuideDemoWindow& shop = Shop();
  engine::SceneObject& plain = shop.GetSceneObject("BtnStart");
  engine::SceneObject& own = shop.GetSceneObject("BtnBuy");
  auto& canvas = own.AddComponent<engine::Canvas>();
  // A value other than the one set by the highlight (1), so a missed restore cannot go unnoticed.
  canvas.sortingOrder = 7;

  ASSERT_NE(shop.SetGuideMode("BtnStart", 3), nullptr);
  ASSERT_NE(shop.SetGuideMode("BtnBuy", 1), nullptr);
  EXPECT_EQ(shop.SetGuideMode("BtnBuy", 1), nullptr);  // once per object
  EXPECT_EQ(plain.GetComponent<engine::Canvas>(), nullptr);  // raised on the next frame
  Frames(1);
  auto* raised = plain.GetComponent<engine::Canvas>();
  ASSERT_NE(raised, nullptr);
  EXPECT_TRUE(raised->overrideSorting);
  EXPECT_EQ(raised->sortingOrder, 3);
  EXPECT_EQ(raised->SortingLayerName(), "Guide");
  EXPECT_NE(plain.GetComponent<engine::GraphicRaycaster>(), nullptr);
  EXPECT_EQ(canvas.SortingLayerName(), "Guide");
  EXPECT_EQ(shop.GetHeightLightObjects().size(), 2u);

  // Clearing is checked after a frame, like raising. The canvas and raycaster made for the plain
  // button go, while the other button's canvas is only set back to order 7 and layer Default.
  shop.ClearGuideModel();
  Frames(1);
  EXPECT_EQ(plain.GetComponent<engine::Canvas>(), nullptr);
  EXPECT_EQ(plain.GetComponent<engine::GraphicRaycaster>(), nullptr);
  EXPECT_EQ(plain.GetComponent<GuideHeightLightComponent>(), nullptr);
  EXPECT_EQ(own.GetComponent<engine::Canvas>(), &canvas);
  EXPECT_FALSE(canvas.overrideSorting);
  EXPECT_EQ(canvas.sortingOrder, 7);
  EXPECT_EQ(canvas.SortingLayerName(), "Default");
}

TEST_F(GuideTest, TheProcessWideInstanceIsMadeAndInitialisedOnFirstUse) {
  Put("Data/GuideData.txt", GuideTable({{"s1", {{"StartPoint", "true"}}}}));
  // Drops an instance that an earlier test may have left, so the next call to Instance builds one
  // over the table just written.
  ui::GuideSyetem::SetInstance(nullptr);
  ui::GuideSyetem& g = ui::GuideSyetem::Instance();
  EXPECT_TRUE(g.IsInit());
  EXPECT_EQ(&ui::GuideSyetem::Instance(), &g);
  g.Start("s1");
  EXPECT_TRUE(g.IsStart());
  ui::GuideSyetem::SetInstance(nullptr);  // takes its listeners off the buses
  // Nothing is expected afterwards: the call itself is the check, since a listener left on the bus
  // would run on a destroyed guide.
  core::ApplicationManager::s_OnApplicationUpdate.Raise();
}

TEST_F(GuideTest, TheOverlayPlacesItsPiecesOnAnotherWindowAndTakesThemBack) {
  ui::GuideDemoWindow& shop = Shop();
  auto& g = Guide({{"s1", {{"StartPoint", "true"}}}});
  g.Start("s1");
  ui::GuideWindowBase* overlay = Overlay();
  ASSERT_NE(overlay, nullptr);
  engine::RectTransform& tips = *overlay->TipPanel();
  // Moves the overlay's own tip panel under the shop's button and does not copy it, so the overlay
  // must fetch it back. The vector becomes the anchored position relative to the new parent.
  overlay->ShowGuideUI(tips, shop.GetSceneObject("BtnBuy"), {5, 6, 0}, true);
  EXPECT_EQ(tips.Owner().GetPlacement().Parent(), &shop.GetSceneObject("BtnBuy"));
  EXPECT_EQ(tips.anchoredPosition3D.x, 5);
  overlay->HideAllGuideUI();
  EXPECT_EQ(tips.Owner().GetPlacement().Parent(), &overlay->Owner());
  EXPECT_FALSE(tips.Owner().ActiveSelf());
}

}  // namespace

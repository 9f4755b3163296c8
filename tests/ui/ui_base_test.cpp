// The UI element base: keys of windows, nested elements and items; the object table and its getters; setters;
// items and guide paths; sprite references; listeners on the input and event buses; disposal.

#include <gtest/gtest.h>

#include <boost/describe/enum.hpp>

#include "core/events/global_event.h"
#include "core/input/input_manager.h"
#include "engine/reflect/type_registry.h"
#include "probe_windows.h"
#include "resources/scene_object_manager.h"
#include "ui/anim_system.h"
#include "ui_fixture.h"

namespace ui_base_test {
// Opens one window from a JSON template for each test and drives it through its element calls,
// checking what comes back, the log, the sprite reference count and the probe journal. The fixture
// registers the probe types, writes the sprite and the templates, and then opens the window, so
// each test starts with KeyWindow already open. Items are built from the Row template, and clicks
// travel from a button over the input bus to a handle. The two values below are global event keys:
// a window listens to one of them, and the other shows that unrelated events pass it by.
enum class Msg { Changed, Other };
BOOST_DESCRIBE_ENUM(Msg, Changed, Other)
}  // namespace ui_base_test

namespace {

using probe_windows::Journal;
using testing_support::PngHeader;
using ui::UIBase;
using ui::UIManager;

// The entries of m_objectPaths are numbered from zero, so the second "Title" is 7 and "Ghost",
// which has no child object, is 8. The object table test relies on both places. Label is listed by
// Panel's own UIBase and not by the window, so it is reached through Panel.
constexpr const char* kKeyWindow = R"({"name": "KeyWindow",
  "components": [{"type": "RectTransform"},
    {"type": "ProbeWindow", "fields": {"m_UIType": "Normal",
      "m_objectPaths": ["Title", "BtnA", "BtnB", "Press", "Icon", "List", "Panel", "Title", "Ghost"]}}],
  "children": [
    {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "BtnA", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "BtnB", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]},
    {"name": "Press", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "LongPressAcceptor"}]},
    {"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "List", "components": [{"type": "RectTransform"}]},
    {"name": "Panel", "components": [{"type": "RectTransform"}, {"type": "UIBase", "fields": {"m_objectPaths": ["Label"]}}],
     "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";

// Row lists its own Icon, separate from the window's Icon, so a key or guide path can name the
// item first and then the child.
constexpr const char* kRow = R"({"name": "Row",
  "components": [{"type": "RectTransform"}, {"type": "UIBase", "fields": {"m_objectPaths": ["Icon"]}}],
  "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]})";

class UIBaseTest : public testing_support::UiFixture {
 protected:
  UIBaseTest() {
    probe_windows::RegisterProbes();
    // The 32 by 16 size in this header is what the Icon rectangle must take in the sprite test.
    Put("Icons/Star.sprite", PngHeader(32, 16));
    Templates({{"KeyWindow", kKeyWindow}, {"Row", kRow}}, {{"star", "Icons/Star.sprite"}});
    // This has to come last: the open needs the probe types registered, and the manifest and
    // resource manager set up by Templates.
    window = &UIManager::OpenUIWindow("KeyWindow");
  }
  int StarRefs() { return RefCount("Icons/Star.sprite"); }
  ui::UIWindowBase* window = nullptr;
};

TEST_F(UIBaseTest, KeysOfTheWindowItsNestedElementsAndItsItems) {
  EXPECT_EQ(window->UIEventKey(), "KeyWindow@0");
  UIBase& panel = window->GetUIBase("Panel");
  // The name is the owner's key, an underscore and the object name; the event key adds "@" and the
  // id. Here "KeyWindow@0" and "Panel" give "KeyWindow@0_Panel", then "KeyWindow@0_Panel@0".
  EXPECT_EQ(panel.UIName(), "KeyWindow@0_Panel");
  EXPECT_EQ(panel.UIEventKey(), "KeyWindow@0_Panel@0");  // the first life-cycle component of the window
  EXPECT_EQ(panel.GetText("Label").Owner().Name(), "Label");

  window->CreateItem("Row", "List");
  UIBase& second = window->CreateItem("Row", "List");
  // Both rows share this name; only the id tells them apart, 0 for the first and 1 for this one.
  EXPECT_EQ(second.UIName(), "KeyWindow@0_Row");
  EXPECT_EQ(second.UIID(), 1);
  EXPECT_EQ(second.GetPlacement().Parent()->Name(), "List");
  // An input event key leads back to the element that bound it.
  EXPECT_EQ(&UIManager::GetUIBaseByEventKey("KeyWindow@0_Row@1.Icon..Click"), &second);
  EXPECT_THROW(UIManager::GetUIBaseByEventKey("KeyWindow@0_Row@5.Icon..Click"), engine::Exception);
}

TEST_F(UIBaseTest, TheObjectTableKeepsTheFirstOfTwoNamesAndReportsEmptyEntries) {
  // Built when the window was created: "Title" twice, "Ghost" not below the window.
  EXPECT_EQ(log.CountStartingWith("CreateObjectTable ContainsKey ->Title<-"), 1u);
  // A path that finds nothing is logged with its index, and the window still opens.
  EXPECT_EQ(log.CountStartingWith("KeyWindow m_objectList[8] is Null !"), 1u);
  EXPECT_TRUE(window->HaveObject("Title"));
  // The query answers false for a missing name, while the getter below throws.
  EXPECT_FALSE(window->GetHasSceneObject("Ghost"));
  try {
    window->GetSceneObject("Ghost");
    ADD_FAILURE() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "UIWindowBase GetSceneObject error: KeyWindow dont find ->Ghost<-");
  }
}

TEST_F(UIBaseTest, TypedGettersCacheTheirComponentAndNameWhatIsMissing) {
  engine::Text& first = window->GetText("Title");
  EXPECT_EQ(&window->GetText("Title"), &first);
  try {
    // Title exists but carries a Text and no Button, so the failure concerns the component and not
    // the object. The message gives the key with its id.
    window->GetButton("Title");
    ADD_FAILURE() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "KeyWindow@0 GetButton ->Title<- is Null !");
  }
  EXPECT_EQ(&window->GetLongPressComp("Press"), window->GetSceneObject("Press").GetComponent<core::LongPressAcceptor>());
}

TEST_F(UIBaseTest, SettersReachTheirChildren) {
  // The C++ literal holds a backslash followed by "n", and SetText turns that pair into a real
  // line break.
  window->SetText("Title", "one\\ntwo");
  EXPECT_EQ(window->GetText("Title").text, "one\ntwo");
  window->SetText("Title", std::nullopt);  // a language text that is not there
  EXPECT_EQ(window->GetText("Title").text, "");
  // The first number is doubled and negated and the second is taken as it is: 20 and 50 give -2 *
  // 20 = -40 and 50.
  window->SetRectWidth("Icon", 20, 50);
  EXPECT_EQ(window->GetRectTransform("Icon").sizeDelta, (engine::Vector2{-40, 50}));
  window->SetImageAlpha("Icon", 0.25f);
  EXPECT_EQ(window->GetImage("Icon").color, (engine::Color{1, 1, 1, 0.25f}));
  window->SetButtonInteractable("BtnA", false);
  EXPECT_FALSE(window->GetButton("BtnA").interactable);
  window->SetActive("Icon", false);
  EXPECT_FALSE(window->GetSceneObject("Icon").ActiveSelf());
  // A missing name gives the zero vector here and does not throw.
  EXPECT_EQ(window->GetPosition("Ghost", true), (engine::Vector3{}));
  // Language texts come through their slot.
  ui::UISeams::get_content = [](const std::string& module, const std::string& id, ui::UISeams::Args) {
    return std::optional<std::string>(module + ":" + id);
  };
  // With no module named, "default" is passed to the slot, which joins it to the id.
  window->SetTextByLanguage("Title", "hello");
  EXPECT_EQ(window->GetText("Title").text, "default:hello");
}

TEST_F(UIBaseTest, ItemsCountFromOneByNameAndGuidePathsPickAmongThem) {
  for (int i = 0; i < 3; ++i) window->CreateItem("Row", "List");
  // The copy keeps the item pointers usable after CleanItem has emptied the window's own list.
  auto items = window->Items();
  EXPECT_EQ(&window->GetItemByIndex("Row", 1), items[0]);
  // Item indexes start at one, so 0 is out of range and throws.
  EXPECT_THROW(window->GetItemByIndex("Row", 0), engine::Exception);
  EXPECT_TRUE(window->GetItemIsExist("Row"));
  // Guide paths count from zero, and a negative index counts from the end: of three rows, -1 is
  // items[2]. What follows the dot is looked up inside that item.
  EXPECT_EQ(window->GetGuideDynamicCreateItem("Row[-1].Icon"), &items[2]->GetSceneObject("Icon"));
  EXPECT_EQ(window->GetGuideDynamicCreateItem("Row[0]"), &items[0]->Owner());
  // Each part of the path goes through the table of the element reached so far: Panel from the
  // window, then Label from Panel.
  EXPECT_EQ(&window->GetGuideFixSceneObject("Panel.Label"), &window->GetUIBase("Panel").GetSceneObject("Label"));
  EXPECT_EQ(window->GetGuideDynamicCreateItem(""), nullptr);
  EXPECT_TRUE(log.Contains("GetGuideDynamicCreateItem itemName is Null!! "));

  window->CleanItem();
  EXPECT_TRUE(window->Items().empty());
  EXPECT_FALSE(items[0]->Owner().ActiveSelf());  // back in the pool
  EXPECT_EQ(window->CreateItem("Row", "List").UIID(), 0);  // numbering starts over
}

TEST_F(UIBaseTest, EverySpriteLoadIsGivenBackOnDisposeAndAnUnknownNameChangesNothing) {
  window->SetImageSprite("Icon", "star", true);
  // Loading the same sprite again still takes a reference, so the window now holds two. Without
  // the third argument the size is left alone.
  window->SetImageSprite("Icon", "star");
  EXPECT_EQ(window->GetImage("Icon").sprite, "star");
  EXPECT_EQ(window->GetRectTransform("Icon").sizeDelta, (engine::Vector2{32, 16}));
  // Taken after both loads, so the final check compares a difference and need not know who else
  // holds the sprite.
  const int held = StarRefs();
  window->SetImageSprite("Icon", "nothing");
  EXPECT_TRUE(log.Contains("SetImageSprite 资源不存在! ->nothing<-"));
  EXPECT_EQ(window->GetImage("Icon").sprite, "star");
  UIManager::DestroyUI(*window);
  // The drop of two matches the two successful loads; the unknown name took no reference.
  EXPECT_EQ(StarRefs(), held - 2);
}

TEST_F(UIBaseTest, RemoveAllListenerTakesEveryClickOffTheBus) {
  int clicks = 0;
  UIBase::ClickHandle count([&](core::InputUIOnClickEvent&) { ++clicks; });
  window->AddOnClickListener("BtnA", count);
  // The same handle sits on a second button with a parameter, so removing everything has to cover
  // both kinds of registration.
  window->AddOnClickListener("BtnB", count, "p");
  window->GetButton("BtnA").Press();
  window->GetButton("BtnB").Press();
  EXPECT_EQ(clicks, 2);
  window->RemoveAllListener();
  EXPECT_EQ(window->ClickListenerCount(), 0u);
  window->GetButton("BtnA").Press();
  window->GetButton("BtnB").Press();
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIBaseTest, SingleRegistrationsAreFoundByTheirArgumentsAndRemoved) {
  int clicks = 0, presses = 0;
  UIBase::ClickHandle click([&](core::InputUIOnClickEvent&) { ++clicks; });
  UIBase::LongPressHandle press([&](core::InputUILongPressEvent&) { ++presses; });
  window->AddOnClickListener("BtnA", click);
  window->AddLongPressListener("Press", press, "x");
  EXPECT_EQ(window->GetClickRegisterInfo("BtnA", click).eventKey, "KeyWindow@0.BtnA..Click");
  // The parameter is part of the match: the same button and handle with another parameter is not
  // found.
  EXPECT_THROW(window->GetClickRegisterInfo("BtnA", click, "other"), engine::Exception);
  window->RemoveLongPressListener("Press", press, "x");
  EXPECT_EQ(window->LongPressListenerCount(), 0u);
  window->RemoveOnClickListener("BtnA", click);
  window->GetButton("BtnA").Press();
  EXPECT_EQ(clicks, 0);
  try {
    // Removing a registration twice throws, so callers must keep adds and removes in pairs.
    window->RemoveOnClickListener("BtnA", click);
    ADD_FAILURE() << "no exception";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "GetClickRegisterInfo Exception not find RegisterInfo by BtnA parm ");
  }
}

TEST_F(UIBaseTest, AWindowRefreshesOnItsGlobalEventsUntilItCloses) {
  // Empties the journal of the hooks written when the fixture opened the window.
  Journal::Take();
  window->AddEventListener(ui_base_test::Msg::Changed);
  window->AddEventListener(ui_base_test::Msg::Changed);  // once per key
  core::GlobalEvent::DispatchEvent(ui_base_test::Msg::Changed);
  core::GlobalEvent::DispatchEvent(ui_base_test::Msg::Other);
  // Two registrations of one key give a single refresh, and Other gives none.
  EXPECT_EQ(Journal::Take(), std::vector<std::string>{"hook OnRefresh"});
  UIManager::CloseUIWindow(*window, false);
  core::GlobalEvent::DispatchEvent(ui_base_test::Msg::Changed);
  // Closing drops the refresh keys, so the dispatch just before this line reaches nothing and the
  // journal holds only the close hook.
  EXPECT_EQ(window->RefreshKeyCount(), 0u);
  EXPECT_TRUE(Journal::Take() == std::vector<std::string>{"hook OnClose"});
}

TEST_F(UIBaseTest, DisposeLetsGoOfTweensItemsAndListeners) {
  auto& row = window->CreateItem("Row", "List");
  // The tween lasts one second and no frame is stepped, so only the disposal can end it.
  auto tween = ui::AnimSystem::GuiMove(window->GetSceneObject("Title"), std::nullopt, {0, 100, 0}, 1.0f);
  window->AddAnimData(tween);
  int clicks = 0;
  window->AddOnClickListener("BtnA", UIBase::ClickHandle([&](core::InputUIOnClickEvent&) { ++clicks; }));
  // Fetched before the window is destroyed, so the press afterwards does not depend on the
  // window's table.
  engine::Button& button = window->GetButton("BtnA");
  UIManager::DestroyUI(*window);
  EXPECT_FALSE(ui::AnimSystem::IsRunning(tween));
  EXPECT_FALSE(row.Owner().ActiveSelf());
  button.Press();
  EXPECT_EQ(clicks, 0);
  // Only the last entry is compared, because the journal still holds the hooks from the open.
  EXPECT_EQ(Journal::Take().back(), "hook OnUIDestroy");
}

}  // namespace

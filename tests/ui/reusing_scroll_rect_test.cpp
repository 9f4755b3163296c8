// The recycling scroll list inside a window: which rows get items, how items are hidden and reused, the layout
// arithmetic in every direction, moves that arrive only as scroll input events, new rows over shown ones, a
// deep list and the disposal.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/input/input_proxy.h"
#include "engine/reflect/type_registry.h"
#include "resources/scene_object_manager.h"
#include "ui/reusing_scroll_rect.h"
#include "ui_fixture.h"

namespace scroll_test {

// An item that writes down what the list asks of it.
class JournalItem : public ui::ReusingScrollItemBase {
 public:
  static inline std::vector<std::string> journal;
  void OnShow() override { journal.push_back("show " + std::to_string(m_index)); }
  void OnHide() override { journal.push_back("hide " + std::to_string(m_index)); }
  void SetContent(int index, const ui::ReusingRow& data) override {
    auto it = data.find("name");
    journal.push_back("fill " + std::to_string(index) + " " + (it == data.end() ? "" : it->second.As<std::string>()));
  }
  BOOST_DESCRIBE_CLASS(JournalItem, (ui::ReusingScrollItemBase), (), (), ())
};

}  // namespace scroll_test

namespace {

using scroll_test::JournalItem;
using ui::ReusingScrollRect;

// A window whose "List" is a vertical list 400 x 200 (pivot in the middle) with its content below it.
constexpr const char* kListWindow = R"({"name": "ListWindow",
  "components": [{"type": "RectTransform"}, {"type": "UIWindowBase", "fields": {"m_objectPaths": ["List", "Plain"]}}],
  "children": [
    {"name": "List", "components": [
      {"type": "RectTransform", "fields": {"sizeDelta": [400, 200]}},
      {"type": "ReusingScrollRect", "fields": {"horizontal": false, "vertical": true, "contentPath": "Content"}}],
     "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]},
    {"name": "Plain", "components": [{"type": "RectTransform"}]}]})";

constexpr const char* kRow = R"({"name": "Row", "components": [
  {"type": "RectTransform", "fields": {"sizeDelta": [400, 50]}}, {"type": "JournalItem"}]})";

std::vector<ui::ReusingRow> Rows(int n) {
  std::vector<ui::ReusingRow> rows(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) rows[static_cast<std::size_t>(i)]["name"] = engine::Value(std::string("r") + std::to_string(i));
  return rows;
}

class ScrollListTest : public testing_support::UiFixture {
 protected:
  ScrollListTest() {
    engine::TypeRegistry::Instance().Register<JournalItem>();
    JournalItem::journal.clear();
    Templates({{"ListWindow", kListWindow}, {"Row", kRow}});
    window = &ui::UIManager::OpenUIWindow("ListWindow");
    list = &window->GetReusingScrollRect("List");
    list->SetItem("Row");
  }
  // The rows that have items, in ascending order.
  std::vector<int> ShownRows() const {
    std::set<int> rows;
    for (const auto& ref : list->Items())
      if (auto* item = ref.Get()) rows.insert(item->m_index);
    EXPECT_EQ(rows.size(), list->Items().size()) << "a row is shown twice";
    return {rows.begin(), rows.end()};
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) r.push_back(i);
    return r;
  }
  engine::RectTransform& Content() { return *list->Content(); }
  ui::UIWindowBase* window = nullptr;
  ReusingScrollRect* list = nullptr;
};

TEST_F(ScrollListTest, RowsThatMeetTheViewGetItemsAndTouchingCounts) {
  list->SetData(Rows(100));
  EXPECT_EQ(Content().sizeDelta, (engine::Vector2{0, 5000}));
  // The view spans y -100..100 about its pivot and row 0's top meets its top edge: row 4 only touches the
  // lower edge, row 5 is out.
  EXPECT_EQ(ShownRows(), Range(0, 4));
  EXPECT_EQ(list->GetItem(4)->Owner().GetPlacement().Parent(), &Content().Owner());
  EXPECT_EQ(list->GetItem(5), nullptr);
  EXPECT_EQ(JournalItem::journal.front(), "fill 0 r0");
  // Items are keyed under the window, numbered as they were made.
  EXPECT_EQ(list->GetItem(1)->UIEventKey(), "ListWindow@0_Row@1");
  const auto* rect = list->GetItem(3)->Owner().GetComponent<engine::RectTransform>();
  EXPECT_EQ(rect->anchoredPosition3D, (engine::Vector3{0, -150, 0}));
  EXPECT_EQ(rect->sizeDelta, (engine::Vector2{0, 50}));
  EXPECT_EQ(rect->pivot, (engine::Vector2{0.5f, 1}));
}

TEST_F(ScrollListTest, ScrollingOneRowHidesTheTopItemAndReusesItForTheNextRow) {
  list->SetData(Rows(100));
  JournalItem::journal.clear();
  list->MoveContent({0, 60});  // up by a little more than a row
  EXPECT_EQ(Content().AnchoredPosition(), (engine::Vector2{0, 60}));
  EXPECT_EQ(ShownRows(), Range(1, 5));
  EXPECT_EQ(JournalItem::journal, (std::vector<std::string>{"hide 0", "show 0", "fill 5 r5"}));
  EXPECT_EQ(list->CachedCount(), 0u);
}

TEST_F(ScrollListTest, TwoAdjacentItemsLeavingInOnePassAreBothHidden) {
  list->SetData(Rows(100));
  JournalItem::journal.clear();
  list->SetPos({0, 110, 0});
  EXPECT_EQ(ShownRows(), Range(2, 6));
  EXPECT_EQ(std::count(JournalItem::journal.begin(), JournalItem::journal.end(), "hide 0"), 1);
  EXPECT_EQ(std::count(JournalItem::journal.begin(), JournalItem::journal.end(), "hide 1"), 1);
}

TEST_F(ScrollListTest, TheContentMovesOnlyWhenTheScrollEventArrives) {
  list->SetData(Rows(100));
  // A drag of the view goes out as an input event keyed by the window and the list...
  int heard = 0;
  core::InputEventHandle<core::InputUIOnScrollEvent> spy = [&](core::InputUIOnScrollEvent& e) {
    ++heard;
    EXPECT_EQ(e.m_pos, (engine::Vector2{0, 80}));
  };
  const std::string key = core::InputUIOnScrollEvent::GetEventKey("ListWindow@0", "List");
  core::InputManager::AddListener<core::InputUIOnScrollEvent>(key, spy);
  engine::PointerEventData drag;
  drag.delta = {30, 80};  // the list scrolls vertically only
  list->OnDrag(drag);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Content().AnchoredPosition(), (engine::Vector2{0, 80}));
  // ...and while the proxies are off (a replay) nothing the player does moves it; a replayed event does.
  core::InputManager::RemoveListener<core::InputUIOnScrollEvent>(key, spy);
  core::IInputProxyBase::SetIsActive(false);
  list->OnDrag(drag);
  EXPECT_EQ(Content().AnchoredPosition(), (engine::Vector2{0, 80}));
  core::InputUIOnScrollEvent replayed("ListWindow@0", "List", {0, 300});
  core::InputManager::Dispatch("InputUIOnScrollEvent", replayed);
  EXPECT_EQ(Content().AnchoredPosition(), (engine::Vector2{0, 300}));
  EXPECT_EQ(ShownRows(), Range(5, 10));  // row 5 touches the top edge, row 10 the bottom
}

TEST_F(ScrollListTest, NewRowsReplaceTheShownOnesWithoutDuplicates) {
  list->SetData(Rows(100));
  list->SetData(Rows(100));
  EXPECT_EQ(ShownRows(), Range(0, 4));
  EXPECT_EQ(list->CachedCount(), 0u);  // the five items were reused, none made
  list->SetData(Rows(3));
  EXPECT_EQ(ShownRows(), Range(0, 2));
  EXPECT_EQ(list->CachedCount(), 2u);
  EXPECT_EQ(JournalItem::journal.back(), "fill 2 r2");
  list->SetData({});
  EXPECT_TRUE(list->Items().empty());
  EXPECT_EQ(list->CachedCount(), 5u);
}

TEST_F(ScrollListTest, ADeepScrollTestsOnlyTheRowsNearTheView) {
  list->SetData(Rows(100000));
  const std::size_t nearTop = list->LastRowsTested();
  list->SetPos({0, 50.0f * 90000 + 1, 0});
  EXPECT_EQ(ShownRows(), Range(90000, 90004));
  EXPECT_LE(list->LastRowsTested(), nearTop + 4);
  list->SetPos({0, 50.0f * 99996 + 1, 0});  // the last four rows fill the top of the view
  EXPECT_EQ(ShownRows(), Range(99996, 99999));
  list->SetPos({0, -1000, 0});  // pulled past the top: nothing meets the view
  EXPECT_TRUE(list->Items().empty());
  EXPECT_LE(list->LastRowsTested(), 20u);
}

TEST_F(ScrollListTest, RefreshRefillsTheShownItemsFromTheirRows) {
  list->SetData(Rows(10));
  JournalItem::journal.clear();
  list->Refresh();
  EXPECT_EQ(JournalItem::journal,
            (std::vector<std::string>{"fill 0 r0", "fill 1 r1", "fill 2 r2", "fill 3 r3", "fill 4 r4"}));
}

TEST_F(ScrollListTest, WithoutContentAPassFailsAndWithoutRowsItDoesNothing) {
  list->SetData({});
  EXPECT_TRUE(list->Items().empty());
  list->content.Reset();
  list->contentPath.clear();
  try {
    list->SetItemDisplay();
    FAIL() << "no failure";
  } catch (const engine::Exception& e) {
    EXPECT_STREQ(e.what(), "SetItemDisplay Exception: content is null !");
  }
  EXPECT_THROW(list->SetPos({}), engine::Exception);
  EXPECT_THROW(list->GetItemAnchorPos(0), engine::Exception);
}

TEST_F(ScrollListTest, DisposeGivesEveryItemBackToThePoolAndStopsListening) {
  list->SetData(Rows(100));
  list->SetPos({0, 60, 0});
  list->SetPos({0, 0, 0});
  engine::SceneObject* first = &list->GetItem(0)->Owner();
  window->Dispose();
  EXPECT_TRUE(list->Items().empty());
  EXPECT_EQ(list->CachedCount(), 0u);
  EXPECT_FALSE(first->ActiveSelf());
  EXPECT_EQ(first->GetPlacement().Parent(), &res::SceneObjectManager::PoolParent());
  list->MoveContent({0, 100});
  EXPECT_EQ(Content().AnchoredPosition(), (engine::Vector2{0, 0}));
}

TEST_F(ScrollListTest, TheGetterIsCachedAndNamesWhatIsMissing) {
  EXPECT_EQ(&window->GetReusingScrollRect("List"), list);
  try {
    window->GetReusingScrollRect("Plain");
    FAIL() << "no failure";
  } catch (const engine::Exception& e) {
    EXPECT_NE(std::string(e.what()).find(" GetReusingScrollRect ->Plain<- is Null !"), std::string::npos) << e.what();
  }
  EXPECT_THROW(window->GetJoyStick("List"), engine::Exception);
  EXPECT_THROW(window->GetJoyStick_ro("List"), engine::Exception);
}

// The layout of each direction: row 3's place, the half offset, pivot, anchors, item size and content size.
struct LayoutCase {
  bool vertical, horizontal, inverted;
  engine::Vector3 pos3, offset;
  engine::Vector2 pivot, minAnchor, maxAnchor, itemSize, contentSize;
};

TEST_F(ScrollListTest, LayoutOfEveryDirection) {
  const LayoutCase cases[] = {
      {true, false, false, {0, -150, 0}, {0, -25, 0}, {0.5f, 1}, {0, 1}, {1, 1}, {0, 50}, {0, 500}},
      {true, false, true, {0, 150, 0}, {0, 25, 0}, {0.5f, 0}, {0, 0}, {1, 0}, {0, 50}, {0, 500}},
      {false, true, false, {1200, 0, 0}, {200, 0, 0}, {0, 0.5f}, {0, 0}, {0, 1}, {400, 0}, {4000, 0}},
      {false, true, true, {-1200, 0, 0}, {-200, 0, 0}, {1, 0.5f}, {1, 0}, {1, 1}, {400, 0}, {4000, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.vertical) + std::to_string(c.horizontal) + std::to_string(c.inverted));
    list->vertical = c.vertical;
    list->horizontal = c.horizontal;
    list->m_isInversion = c.inverted;
    list->SetItem("Row");
    list->SetData(Rows(10));
    EXPECT_EQ(list->GetItemPos(3), c.pos3);
    EXPECT_EQ(list->GetRealItemOffset(), c.offset);
    EXPECT_EQ(list->GetPivot(), c.pivot);
    EXPECT_EQ(list->GetMinAchors(), c.minAnchor);
    EXPECT_EQ(list->GetMaxAchors(), c.maxAnchor);
    EXPECT_EQ(list->GetItemSize(), c.itemSize);
    EXPECT_EQ(Content().sizeDelta, c.contentSize);
    EXPECT_EQ(Content().pivot, c.pivot);
    // The first row always starts at the content's leading edge, so it is always shown.
    ASSERT_NE(list->GetItem(0), nullptr);
    EXPECT_EQ(list->GetItem(0)->Owner().GetComponent<engine::RectTransform>()->pivot, c.pivot);
    EXPECT_EQ(list->GetItem(9), nullptr);
  }
}

}  // namespace

#pragma once
// The recycling scroll list: a scroll view that shows many rows with few item objects. Items exist only for
// rows whose slot meets the visible area; an item that scrolls out is hidden into a cache, and a row that
// scrolls in takes a cached item (or a new one from the pool). Every row has the item template's size; the
// list scrolls one way, vertically or horizontally, from the top or left, or from the bottom or right when
// inverted.
//
// ScrollRectInput routes each content move of the scroll view through the input event bus as a scroll event,
// so scrolling is recorded and replayed like any other input: the content moves only when the event arrives.
//
// Layout, in the scroll view's own coordinates (origin at its pivot): row i sits at GetItemPos(i) from the
// content's pivot, and its box is that plus half an item. Since all rows have one size, the rows that meet
// the view are found by arithmetic, so a pass costs what the visible rows cost wherever the list stands.
// Main thread only.

#include <boost/describe/class.hpp>
#include <boost/describe/enum.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/input/input_event.h"
#include "core/input/input_register_info.h"
#include "engine/math/math.h"
#include "engine/reflect/value.h"
#include "engine/ui/ui_controls.h"
#include "ui/ui_base.h"
#include "ui/ui_event.h"

namespace ui {

// An axis-aligned box by centre and size.
struct Bounds {
  engine::Vector3 center{};
  engine::Vector3 size{};
  engine::Vector3 Min() const { return center - size * 0.5f; }
  engine::Vector3 Max() const { return center + size * 0.5f; }
  // Touching boxes intersect.
  bool Intersects(const Bounds& o) const {
    const engine::Vector3 a0 = Min(), a1 = Max(), b0 = o.Min(), b1 = o.Max();
    return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
  }
};

// One row of a list: named values.
using ReusingRow = std::map<std::string, engine::Value>;

class ScrollRectInput : public engine::ScrollRect, public UILifeCycleInterface {
 public:
  // Registers the scroll listener under the owning element's key and this object's name.
  void Init(const std::optional<std::string>& UIEventKey, int id) override;
  void Dispose() override;
  // Moves nothing: the move goes out as a scroll event and comes back through OnSetContentAnchoredPosition.
  void SetContentAnchoredPosition(engine::Vector2 position) override;
  virtual void OnSetContentAnchoredPosition(core::InputUIOnScrollEvent& e);

  const std::string& UIEventKey() const { return m_UIEventKey; }

  BOOST_DESCRIBE_CLASS(ScrollRectInput, (engine::ScrollRect), (), (), ())

 protected:
  std::string m_UIEventKey;
  std::unique_ptr<core::InputEventRegisterInfo<core::InputUIOnScrollEvent>> m_register;
};

// What a list item is: a UI element with hooks for being shown, hidden, filled and dragged.
class ReusingScrollItemBase : public UIBase {
 public:
  int m_index = 0;  // the row the item shows

  virtual void OnShow() {}
  virtual void OnHide() {}
  virtual void SetContent(int /*index*/, const ReusingRow& /*data*/) {}
  virtual void OnDrag() {}

  BOOST_DESCRIBE_CLASS(ReusingScrollItemBase, (UIBase), (m_index), (), ())
};

// A row with a size and a box of its own; the list does not use it.
struct ReusingScrollItemData : ReusingRow {
  float m_size = 0;
  Bounds m_bounds;
  Bounds GetBounds() const { return {}; }
};

enum class ReusingStatus { Show = 0, Hide = 1 };
BOOST_DESCRIBE_ENUM(ReusingStatus, Show, Hide)

class ReusingScrollRect : public ScrollRectInput {
 public:
  struct ReusingData {
    int index = 0;
    ReusingStatus status = ReusingStatus::Hide;
  };

  std::string m_ItemName;
  bool m_isInversion = false;
  bool m_isReceiveControl = true;

  void SetItem(const std::string& itemName);
  // Installs the rows. Items already shown go back to the cache first, so no row is shown twice.
  void SetData(std::vector<ReusingRow> rows);
  void Refresh();
  void SetPos(engine::Vector3 pos);
  ReusingScrollItemBase* GetItem(int index) const;

  // ---- layout
  engine::Vector3 GetItemPos(int index) const;
  engine::Vector3 GetItemAnchorPos(int index);
  Bounds GetItemBounds(int index);
  engine::Vector3 GetRealItemOffset() const;
  engine::Vector2 GetItemSize() const;
  engine::Vector2 GetPivot() const;
  engine::Vector2 GetMinAchors() const;
  engine::Vector2 GetMaxAchors() const;
  void UpdateConetntSize(int count);
  void UpdateBound();
  void SetLayout();

  // The display pass: hides the items that left the view, shows the rows that came into it.
  void SetItemDisplay(bool isRebuild = false);
  // The layout rebuild: the view box again and a pass next frame.
  void Rebuild();

  void Dispose() override;
  void StartEnterAnim();
  void StartExitAnim();
  void EndEnterAnim() { m_isReceiveControl = true; }
  void EndExitAnim() { m_isReceiveControl = true; }
  void OnSetContentAnchoredPosition(core::InputUIOnScrollEvent& e) override;

  // ---- what is shown (for tests and tools)
  const std::vector<engine::Ref<ReusingScrollItemBase>>& Items() const { return m_items; }
  std::size_t CachedCount() const { return m_itemCaches.size(); }
  const std::vector<ReusingData>& IndexList() const { return m_indexList; }
  const Bounds& ViewBounds() const { return m_viewBounds; }
  engine::Vector3 ItemSize() const { return m_itemSize; }
  // Rows whose boxes were tested in the last pass's walk (the scaling check of the benchmark).
  std::size_t LastRowsTested() const { return lastRowsTested_; }

  BOOST_DESCRIBE_CLASS(ReusingScrollRect, (ScrollRectInput), (m_ItemName, m_isInversion), (), ())

 protected:
  void OnStarted() override;
  void OnFrame() override;
  // Subclasses supply the animations and call the matching End operation when they finish.
  virtual engine::Routine EnterAnim();
  virtual engine::Routine ExitAnim();

 private:
  engine::RectTransform& ContentOrThrow();
  // The content's pivot relative to the view's pivot.
  engine::Vector3 ContentLocalPosition(engine::RectTransform& content);
  void ShowItem(int index, bool isRebuild, const ReusingRow& data);
  ReusingScrollItemBase& TakeItem();
  void HideItem(ReusingScrollItemBase& item, bool isRebuild);
  // The first row that may meet the view, from the geometry (a row or so early, never late).
  int FirstCandidateRow(const engine::Vector3& contentPos) const;
  bool Vertical() const { return vertical; }
  bool Horizontal() const { return horizontal; }

  std::vector<ReusingRow> m_datas;
  std::vector<engine::Ref<ReusingScrollItemBase>> m_items;
  std::vector<engine::Ref<ReusingScrollItemBase>> m_itemCaches;  // first in, first out
  Bounds m_viewBounds;
  engine::Ref<engine::SceneObject> m_itemTemplate;
  engine::Vector3 m_itemSize{};
  bool m_rebuild = false;
  std::vector<ReusingData> m_indexList;
  engine::Rect lastViewRect_{};
  std::size_t lastRowsTested_ = 0;
};

}  // namespace ui

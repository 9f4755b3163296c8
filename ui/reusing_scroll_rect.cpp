/*
 * Shows a long list with few item objects: a row's place follows from its index alone, and only
 * rows that meet the view hold an item. SetItem measures a template, SetData sizes the content and
 * resets the rows, and SetItemDisplay moves items that left the view to a cache and fills rows
 * that entered it from that cache or the pool. SetItem must come before SetData, since sizes,
 * places and the visibility test use m_itemSize. Scroll events move the content and run the same
 * pass.
 */
#include "ui/reusing_scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "core/input/input_proxy.h"
#include "engine/base/log.h"
#include "engine/scene/scene_object.h"
#include "resources/scene_object_manager.h"

namespace ui {
namespace {

constexpr const char* kNoContent = "SetItemDisplay Exception: content is null !";

// The point of a rectangle its pivot names.
engine::Vector3 PivotPoint(const engine::RectTransform& rect) {
  const engine::Rect r = rect.WorldRect();
  return {r.x + r.width * rect.pivot.x, r.y + r.height * rect.pivot.y, 0};
}

}  // namespace

// ---- ScrollRectInput

void ScrollRectInput::Init(const std::optional<std::string>& UIEventKey, int) {
  // An earlier registration is given back first, so a second Init does not leave the old listener
  // in place.
  core::InputEventRegisterInfo<>::Recycle(std::move(m_register));
  m_UIEventKey = UIEventKey.value_or(std::string());
  core::InputEventHandle<core::InputUIOnScrollEvent> handler;
  handler.Add<&ScrollRectInput::OnSetContentAnchoredPosition>(this, Life());
  m_register = core::InputUIEventProxy::GetOnScrollListener(m_UIEventKey, Owner().Name(), handler);
}

void ScrollRectInput::Dispose() { core::InputEventRegisterInfo<>::Recycle(std::move(m_register)); }

void ScrollRectInput::SetContentAnchoredPosition(engine::Vector2 position) {
  // Moves nothing itself: the position travels as an event under the key and object name that Init
  // registered, and the handler moves the content.
  core::InputUIEventProxy::DispatchScrollEvent(m_UIEventKey, Owner().Name(), std::nullopt, position);
}

void ScrollRectInput::OnSetContentAnchoredPosition(core::InputUIOnScrollEvent& e) { MoveContentTo(e.m_pos); }

// ---- layout

engine::Vector2 ReusingScrollRect::GetPivot() const {
  const bool v = Vertical(), h = Horizontal(), inv = m_isInversion;
  // The pivot sits on the edge where row 0 starts, so the content grows away from it: (0.5, 1) for
  // a vertical list, (0.5, 0) when inverted, (0, 0.5) for a horizontal one.
  return {h ? (inv ? 1.0f : 0.0f) : 0.5f, v ? (inv ? 0.0f : 1.0f) : 0.5f};
}

engine::Vector2 ReusingScrollRect::GetMinAchors() const {
  // Together with GetMaxAchors this stretches across the list (x from 0 to 1) and pins the scroll
  // axis to the starting edge.
  if (Vertical()) return {0, m_isInversion ? 0.0f : 1.0f};
  if (Horizontal()) return {m_isInversion ? 1.0f : 0.0f, 0};
  return {0.5f, 0.5f};
}

engine::Vector2 ReusingScrollRect::GetMaxAchors() const {
  if (Vertical()) return {1, m_isInversion ? 0.0f : 1.0f};
  if (Horizontal()) return {m_isInversion ? 1.0f : 0.0f, 1};
  return {0.5f, 0.5f};
}

engine::Vector2 ReusingScrollRect::GetItemSize() const {
  // The stretched axis gets 0, because with spread anchors sizeDelta is added to the parent's
  // size.
  return {Vertical() ? 0 : m_itemSize.x, Horizontal() ? 0 : m_itemSize.y};
}

engine::Vector3 ReusingScrollRect::GetItemPos(int index) const {
  const float i = static_cast<float>(index);
  // y grows upwards, so rows run down with negative y: at height 40, row 3 is at -120, or at +120
  // when inverted.
  engine::Vector3 p = Vertical() ? engine::Vector3{0, -m_itemSize.y * i, 0} : engine::Vector3{m_itemSize.x * i, 0, 0};
  return m_isInversion ? -p : p;
}

engine::Vector3 ReusingScrollRect::GetRealItemOffset() const {
  // Half a step from the row's starting edge to its centre: row 3 at height 40 has its edge at
  // -120 and its centre at -140.
  engine::Vector3 p =
      Vertical() ? engine::Vector3{0, -m_itemSize.y * 0.5f, 0} : engine::Vector3{m_itemSize.x * 0.5f, 0, 0};
  return m_isInversion ? -p : p;
}

engine::RectTransform& ReusingScrollRect::ContentOrThrow() {
  engine::RectTransform* c = Content();
  if (!c) throw engine::Exception(kNoContent);
  return *c;
}

engine::Vector3 ReusingScrollRect::ContentLocalPosition(engine::RectTransform& content) {
  const auto* view = Owner().GetComponent<engine::RectTransform>();
  // The content's pivot measured from the view's pivot, the same origin m_viewBounds uses; the two
  // can be compared only because of that.
  return view ? PivotPoint(content) - PivotPoint(*view) : PivotPoint(content);
}

Bounds ReusingScrollRect::GetItemBounds(int index) {
  return {GetItemAnchorPos(index), {m_itemSize.x, m_itemSize.y, 0}};
}

engine::Vector3 ReusingScrollRect::GetItemAnchorPos(int index) {
  return GetItemPos(index) + GetRealItemOffset() + ContentLocalPosition(ContentOrThrow());
}

void ReusingScrollRect::UpdateConetntSize(int count) {
  engine::RectTransform* c = Content();
  if (!c) return;
  const bool v = Vertical(), h = Horizontal();
  const float n = static_cast<float>(count), w = m_itemSize.x, hgt = m_itemSize.y;
  // A vertical list of 100 rows, each 40 high, gets height 4000 and width 0, the width coming from
  // the anchors.
  c->sizeDelta = {v ? 0 : (h ? w * n : w), v ? (h ? 0 : hgt) * n : (h ? 0 : hgt)};
}

void ReusingScrollRect::UpdateBound() {
  const auto* view = Owner().GetComponent<engine::RectTransform>();
  if (!view) {
    m_viewBounds = {};
    return;
  }
  const engine::Rect r = view->WorldRect();
  lastViewRect_ = r;
  // The centre is measured from the pivot: a view 200 high with pivot y 1 has its centre at (0.5 -
  // 1) * 200 = -100.
  m_viewBounds = {{(0.5f - view->pivot.x) * r.width, (0.5f - view->pivot.y) * r.height, 0}, {r.width, r.height, 0}};
}

void ReusingScrollRect::SetLayout() {
  engine::RectTransform* c = Content();
  if (!c) return;
  c->anchorMin = GetMinAchors();
  c->anchorMax = GetMaxAchors();
  c->pivot = GetPivot();
  // Puts the content back at its start, so setting a new item also undoes any scrolling.
  c->anchoredPosition3D = {0, 0, 0};
}

void ReusingScrollRect::Rebuild() {
  UpdateBound();
  // The bounds are fresh at once, but the display pass waits for OnFrame, so several rebuilds in
  // one frame cost one pass.
  m_rebuild = true;
}

// ---- setting up

void ReusingScrollRect::SetItem(const std::string& itemName) {
  m_ItemName = itemName;
  Rebuild();
  SetLayout();
  if (engine::SceneObject* old = m_itemTemplate.Get()) res::SceneObjectManager::DestroySceneObjectByPool(old, true);
  engine::SceneObject* tmpl = res::SceneObjectManager::CreateSceneObjectByPool(itemName, nullptr, true);
  m_itemTemplate = tmpl;
  const auto* rect = tmpl ? tmpl->GetComponent<engine::RectTransform>() : nullptr;
  // Without a rectangle the size is zero; the display pass then has no step to reckon with and
  // tests from row 0.
  m_itemSize = rect ? engine::Vector3{rect->sizeDelta.x, rect->sizeDelta.y, 0} : engine::Vector3{};
  // The template only gives the size: out of sight, it waits for Dispose.
  if (tmpl) tmpl->SetActive(false);
}

void ReusingScrollRect::SetData(std::vector<ReusingRow> rows) {
  // What is shown belongs to the old rows: back to the cache, so that each new row gets one item.
  auto shown = std::move(m_items);
  m_items.clear();
  for (auto& ref : shown)
    if (ReusingScrollItemBase* item = ref.Get()) HideItem(*item, false);
  m_datas = std::move(rows);
  // Must follow the hiding above, since HideItem marks rows of the old list through each item's
  // old index.
  m_indexList.assign(m_datas.size(), {});
  for (std::size_t i = 0; i < m_indexList.size(); ++i) m_indexList[i].index = static_cast<int>(i);
  UpdateConetntSize(static_cast<int>(m_datas.size()));
  SetItemDisplay(false);
}

void ReusingScrollRect::Refresh() {
  for (auto& ref : m_items) {
    ReusingScrollItemBase* item = ref.Get();
    // An item whose index names no current row is left alone instead of reading outside m_datas.
    if (!item || item->m_index < 0 || item->m_index >= static_cast<int>(m_datas.size())) continue;
    item->SetContent(item->m_index, m_datas[static_cast<std::size_t>(item->m_index)]);
  }
  SetItemDisplay(false);
}

void ReusingScrollRect::SetPos(engine::Vector3 pos) {
  ContentOrThrow().anchoredPosition3D = pos;
  SetItemDisplay(false);
}

ReusingScrollItemBase* ReusingScrollRect::GetItem(int index) const {
  for (const auto& ref : m_items)
    if (ReusingScrollItemBase* item = ref.Get(); item && item->m_index == index) return item;
  return nullptr;
}

// ---- the display pass

void ReusingScrollRect::HideItem(ReusingScrollItemBase& item, bool isRebuild) {
  item.OnHide();
  if (!isRebuild) item.Owner().SetActive(false);
  // Hidden items join at the back and TakeItem takes from the front, so the one hidden longest is
  // reused first.
  m_itemCaches.emplace_back(&item);
  if (item.m_index >= 0 && item.m_index < static_cast<int>(m_indexList.size()))
    m_indexList[static_cast<std::size_t>(item.m_index)].status = ReusingStatus::Hide;
}

int ReusingScrollRect::FirstCandidateRow(const engine::Vector3& c) const {
  const engine::Vector3 lo = m_viewBounds.Min(), hi = m_viewBounds.Max();
  const bool v = Vertical(), inv = m_isInversion;
  const float step = v ? m_itemSize.y : m_itemSize.x;
  // Written as a negation so that a NaN step also ends here, before the division.
  if (!(step > 0)) return 0;
  // Row i spans [c - step (i + 1), c - step i] when rows run down (or left), [c + step i, c + step (i + 1)]
  // when they run up (or right); the first row that may meet the view, one early for rounding.
  double first;
  // With step 40, the view from -200 to 0 and the content at y 100, this gives (100 - 0) / 40 =
  // 2.5, then 2 - 1 = 1. Row 1 spans 20 to 60 and misses the view; row 2, from -20 to 20, is the
  // first to meet it.
  if (v)
    first = inv ? (lo.y - c.y) / step : (c.y - hi.y) / step;
  else
    first = inv ? (c.x - hi.x) / step : (lo.x - c.x) / step;
  first = std::floor(first) - 1;
  if (!(first > 0)) return 0;
  // Limited while still a double, because converting a value too large for int is undefined.
  // Returning the row count makes the caller's loop run zero times.
  return first >= static_cast<double>(m_indexList.size()) ? static_cast<int>(m_indexList.size())
                                                           : static_cast<int>(first);
}

void ReusingScrollRect::SetItemDisplay(bool isRebuild) {
  // Hiding comes before showing, so that items freed by this pass can serve the rows it brings in.
  engine::RectTransform& content = ContentOrThrow();
  // Items that left the view; each is looked at once, also the one after an item just taken out.
  for (std::size_t i = 0; i < m_items.size();) {
    ReusingScrollItemBase* item = m_items[i].Get();
    if (!item) {
      m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    // Called on each live item in every pass, including one that is about to be hidden.
    item->OnDrag();
    if (GetItemBounds(item->m_index).Intersects(m_viewBounds)) {
      ++i;
      continue;
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
    HideItem(*item, isRebuild);
  }

  // The rows that meet the view, from the first that may, until the visible run is over.
  lastRowsTested_ = 0;
  const int count = static_cast<int>(m_indexList.size());
  if (count == 0) return;
  const engine::Vector3 contentPos = ContentLocalPosition(content);
  const int first = FirstCandidateRow(contentPos);
  const float step = Vertical() ? m_itemSize.y : m_itemSize.x;
  const float extent = Vertical() ? m_viewBounds.size.y : m_viewBounds.size.x;
  // Past the rows that can fit the view (with the early start and touching edges) nothing can meet it.
  int last = count;
  if (step > 0) {
    // For a view of 200 and a step of 40 this is 5 + 4 = 9 rows; starting at row 1, the loop stops
    // before row 10 at the latest.
    const double span = std::ceil(static_cast<double>(extent) / step) + 4;
    if (first + span < count) last = first + static_cast<int>(span);
  }
  bool inside = false;
  for (int i = first; i < last; ++i) {
    ReusingData& row = m_indexList[static_cast<std::size_t>(i)];
    // Such a row already has its item. It still counts as part of the visible run, so the first
    // miss after it can end the loop.
    if (row.status == ReusingStatus::Show) {
      inside = true;
      continue;
    }
    ++lastRowsTested_;
    // The same sum as GetItemAnchorPos, with the content position read once for the whole pass.
    const Bounds box{GetItemPos(i) + GetRealItemOffset() + contentPos, {m_itemSize.x, m_itemSize.y, 0}};
    if (box.Intersects(m_viewBounds)) {
      // The row is marked only after the item is in place; if taking one throws, the row stays
      // open for a later pass.
      ShowItem(i, isRebuild, m_datas[static_cast<std::size_t>(i)]);
      row.status = ReusingStatus::Show;
      inside = true;
    } else if (inside) {
      // Rows lie side by side, so those in view form one unbroken run and a miss after a hit ends
      // it.
      break;
    }
  }
}

ReusingScrollItemBase& ReusingScrollRect::TakeItem() {
  ReusingScrollItemBase* item = nullptr;
  while (!m_itemCaches.empty() && !item) {
    // Cached references may point to destroyed items; these are dropped until a live one turns up
    // or the cache is empty.
    item = m_itemCaches.front().Get();
    m_itemCaches.erase(m_itemCaches.begin());
  }
  if (item) {
    item->Owner().SetActive(true);
    item->OnShow();
  } else {
    engine::SceneObject* obj = res::SceneObjectManager::CreateSceneObjectByPool(m_ItemName, nullptr, true);
    if (!obj) throw engine::Exception("ReusingScrollRect: the item " + m_ItemName + " did not load");
    item = obj->GetComponent<ReusingScrollItemBase>();
    if (!item) {
      // The object goes back to the pool before the throw, as nothing else here would keep hold of
      // it.
      res::SceneObjectManager::DestroySceneObjectByPool(obj, true);
      throw engine::Exception("ReusingScrollRect: the item " + m_ItemName + " has no ReusingScrollItemBase");
    }
    // Init runs once, for a new item; a cached one is switched on and gets OnShow instead.
    item->Init(m_UIEventKey, static_cast<int>(m_items.size()));
  }
  m_items.emplace_back(item);
  return *item;
}

void ReusingScrollRect::ShowItem(int index, bool isRebuild, const ReusingRow& data) {
  ReusingScrollItemBase& item = TakeItem();
  item.GetPlacement().SetParent(&ContentOrThrow().Owner(), false);
  item.GetPlacement().SetLocalScale({1, 1, 1});
  // The row number is passed in because m_index is set at the end; a reused item still carries its
  // former row here.
  if (!isRebuild) item.SetContent(index, data);
  if (auto* rect = item.Owner().GetComponent<engine::RectTransform>()) {
    rect->pivot = GetPivot();
    rect->anchorMin = GetMinAchors();
    rect->anchorMax = GetMaxAchors();
    rect->sizeDelta = GetItemSize();
    rect->anchoredPosition3D = GetItemPos(index);
  }
  // From now on GetItem, HideItem and the bounds test treat this item as the row's holder.
  item.m_index = index;
}

// ---- life

void ReusingScrollRect::Dispose() {
  // The scroll listener goes first, so no event can start a display pass while the items are being
  // given back.
  ScrollRectInput::Dispose();
  auto give_back = [](std::vector<engine::Ref<ReusingScrollItemBase>>& list) {
    // The list is emptied before any item is disposed, so code reached from Dispose finds no
    // half-released entries.
    auto taken = std::move(list);
    list.clear();
    for (auto& ref : taken)
      if (ReusingScrollItemBase* item = ref.Get()) {
        item->Dispose();
        res::SceneObjectManager::DestroySceneObjectByPool(&item->Owner(), true);
      }
  };
  give_back(m_items);
  give_back(m_itemCaches);
  if (engine::SceneObject* tmpl = m_itemTemplate.Get()) res::SceneObjectManager::DestroySceneObjectByPool(tmpl, true);
  m_itemTemplate.Reset();
  // No row has an item any more; left at Show, rows would be skipped by a later pass and stay
  // blank.
  for (auto& row : m_indexList) row.status = ReusingStatus::Hide;
}

void ReusingScrollRect::StartEnterAnim() {
  m_isReceiveControl = false;
  StartRoutine(EnterAnim());
}

void ReusingScrollRect::StartExitAnim() {
  m_isReceiveControl = false;
  StartRoutine(ExitAnim());
}

engine::Routine ReusingScrollRect::EnterAnim() { co_return; }
engine::Routine ReusingScrollRect::ExitAnim() { co_return; }

void ReusingScrollRect::OnSetContentAnchoredPosition(core::InputUIOnScrollEvent& e) {
  // The content has to move first, since the pass measures its new position.
  ScrollRectInput::OnSetContentAnchoredPosition(e);
  SetItemDisplay(false);
}

void ReusingScrollRect::OnStarted() {
  UpdateBound();
  // SetItemDisplay throws without content, so a rectangle that has none yet starts quietly.
  if (Content()) SetItemDisplay(false);
}

void ReusingScrollRect::OnFrame() {
  // The layout rebuild: the view changed size or place.
  if (const auto* view = Owner().GetComponent<engine::RectTransform>(); view && !(view->WorldRect() == lastViewRect_))
    Rebuild();
  if (!m_rebuild) return;
  // Cleared before the pass, so a pass that throws is not repeated on every frame.
  m_rebuild = false;
  SetItemDisplay(false);
}

}  // namespace ui

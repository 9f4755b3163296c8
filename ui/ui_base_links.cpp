// UIBase: what an element binds and owns (listeners, items, model views, life-cycle components, guide
// highlights, tweens) and the ordered disposal that lets it all go.

#include <algorithm>

#include "engine/base/log.h"
#include "engine/scene/world.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "ui/ui_base.h"

namespace ui {
namespace {

// A token's handler chain starts with the caller's handlers (the proxy may add its own behind them).
template <class Handle>
bool StartsWith(const Handle& chain, const Handle& prefix) {
  auto all = chain.Ids();
  auto head = prefix.Ids();
  // The size test comes first because std::equal reads head.size() entries from the chain. With
  // ids 4, 9 in the chain, the prefix 4 matches and the prefix 9 does not; an empty prefix matches
  // every chain.
  return head.size() <= all.size() && std::equal(head.begin(), head.end(), all.begin());
}

// Empties the member list before the first token is recycled, so code that runs during a recycle
// and touches that list finds it empty and cannot disturb this loop.
template <class Token>
void RecycleAll(std::vector<std::unique_ptr<Token>>& list) {
  auto taken = std::move(list);
  list.clear();
  for (auto& token : taken) core::InputEventRegisterInfo<>::Recycle(std::move(token));
}

}  // namespace

// ---- listeners

void UIBase::AddOnClickListener(const std::string& buttonName, const ClickHandle& callback, const Param& parm) {
  AddOnClickListenerByCreate(GetButton(buttonName), buttonName, callback, parm);
}

// Takes the button itself, so compName serves only as the name handed to the proxy. The token must
// end up in m_OnClickEvents: that list is where GetClickRegisterInfo and RemoveAllListener look
// for it later.
void UIBase::AddOnClickListenerByCreate(engine::Button& button, const std::string& compName,
                                        const ClickHandle& callback, const Param& parm) {
  auto token = core::InputUIEventProxy::GetOnClickListener(button, UIEventKey(), compName, parm, callback);
  token->AddListener();
  m_OnClickEvents.push_back(std::move(token));
}

// Long press and the three drag listeners follow the click pattern: resolve the component, get a
// token, attach it, keep it. Each kind has its own list, which RemoveAllListener empties.
void UIBase::AddLongPressListener(const std::string& compName, const LongPressHandle& callback, const Param& parm) {
  auto token =
      core::InputUIEventProxy::GetLongPressListener(GetLongPressComp(compName), UIEventKey(), compName, parm, callback);
  token->AddListener();
  m_LongPressEvents.push_back(std::move(token));
}

void UIBase::AddBeginDragListener(const std::string& compName, const BeginDragHandle& callback, const Param& parm) {
  auto token =
      core::InputUIEventProxy::GetOnBeginDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
  token->AddListener();
  m_BeginDragEvents.push_back(std::move(token));
}

void UIBase::AddOnDragListener(const std::string& compName, const DragHandle& callback, const Param& parm) {
  auto token = core::InputUIEventProxy::GetOnDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
  token->AddListener();
  m_DragEvents.push_back(std::move(token));
}

void UIBase::AddEndDragListener(const std::string& compName, const EndDragHandle& callback, const Param& parm) {
  auto token =
      core::InputUIEventProxy::GetOnEndDragListener(GetDragComp(compName), UIEventKey(), compName, parm, callback);
  token->AddListener();
  m_EndDragEvents.push_back(std::move(token));
}

// Finds a token by two tests: its event key, built from this element's key, the button name and
// parm, and its leading handlers. The same button registered with another parm or another callback
// is therefore a different entry. Of equal registrations the earliest in the list is returned; no
// match throws.
core::InputButtonClickRegisterInfo& UIBase::GetClickRegisterInfo(const std::string& buttonName,
                                                                 const ClickHandle& callback, const Param& parm) {
  const std::string key = core::InputUIOnClickEvent::GetEventKey(UIEventKey(), buttonName, parm);
  for (auto& t : m_OnClickEvents)
    if (t->eventKey == key && StartsWith(t->callBack, callback)) return *t;
  throw engine::Exception("GetClickRegisterInfo Exception not find RegisterInfo by " + buttonName + " parm " +
                          parm.value_or(std::string()));
}

// A registration that is not found throws from the lookup, before the list is changed. With equal
// registrations one call removes one token, the earliest.
void UIBase::RemoveOnClickListener(const std::string& buttonName, const ClickHandle& callback, const Param& parm) {
  auto& info = GetClickRegisterInfo(buttonName, callback, parm);
  auto it = std::find_if(m_OnClickEvents.begin(), m_OnClickEvents.end(), [&](auto& t) { return t.get() == &info; });
  // The token is moved out before the erase, because erasing the slot while it still owned the
  // token would destroy it instead of handing it to Recycle.
  auto token = std::move(*it);
  m_OnClickEvents.erase(it);
  core::InputEventRegisterInfo<>::Recycle(std::move(token));
}

core::InputlongPressRegisterInfo& UIBase::GetLongPressRegisterInfo(const std::string& compName,
                                                                   const LongPressHandle& callback,
                                                                   const Param& parm) {
  const std::string key = core::InputUILongPressEvent::GetEventKey(UIEventKey(), compName, parm);
  for (auto& t : m_LongPressEvents)
    if (t->eventKey == key && StartsWith(t->callBack, callback)) return *t;
  throw engine::Exception("GetLongPressRegisterInfo Exception not find RegisterInfo by " + compName + " parm " +
                          parm.value_or(std::string()));
}

// Works as RemoveOnClickListener does, on the long press list: the lookup throws when nothing
// matches, and one call takes out one token.
void UIBase::RemoveLongPressListener(const std::string& compName, const LongPressHandle& callback,
                                     const Param& parm) {
  auto& info = GetLongPressRegisterInfo(compName, callback, parm);
  auto it =
      std::find_if(m_LongPressEvents.begin(), m_LongPressEvents.end(), [&](auto& t) { return t.get() == &info; });
  auto token = std::move(*it);
  m_LongPressEvents.erase(it);
  core::InputEventRegisterInfo<>::Recycle(std::move(token));
}

// Drops the general event listeners first, then the five token lists. Every list is emptied before
// its entries are let go, so a second call, even one made from inside this one, does not release
// the same entry twice.
void UIBase::RemoveAllListener() {
  auto events = std::move(m_EventListeners);
  m_EventListeners.clear();
  for (const auto& e : events) e.RemoveListener();
  RecycleAll(m_OnClickEvents);
  RecycleAll(m_LongPressEvents);
  RecycleAll(m_DragEvents);
  RecycleAll(m_BeginDragEvents);
  RecycleAll(m_EndDragEvents);
}

// ---- items

UIBase& UIBase::CreateItem(const std::string& itemName, engine::SceneObject* parent, bool isActive) {
  engine::SceneObject* item = res::SceneObjectManager::CreateSceneObjectByPool(itemName, parent, isActive);
  // A pool that yields no object becomes an exception here, since the callers get a reference and
  // have no null to test.
  if (!item) throw engine::Exception("CreateItem Error : ->" + itemName + "<- did not load!");
  return SetItem(*item);
}

UIBase& UIBase::CreateItem(const std::string& itemName, const std::string& parentName, bool isActive) {
  return CreateItem(itemName, &GetSceneObject(parentName), isActive);
}

// Adopts an object as an item: resets its local scale and position, gives it this element's event
// key and a running number, and lists it. The object must carry a UIBase, or the call throws
// before anything is listed.
UIBase& UIBase::SetItem(engine::SceneObject& item) {
  item.GetPlacement().SetLocalScale({1, 1, 1});
  item.GetPlacement().SetLocalPosition({0, 0, 0});
  auto* ui = item.GetComponent<UIBase>();
  if (!ui) throw engine::Exception("CreateItem Error : ->" + item.Name() + "<- don't have UIBase Component!");
  // The number rises with each item and is not lowered by DestroyItem, so numbers of living items
  // do not repeat: after items 0, 1 and 2, destroying 1 makes the next one 3. Only CleanItem
  // starts again from 0.
  ui->Init(UIEventKey(), m_childUIIndex++);
  m_ChildList.emplace_back(ui);
  return *ui;
}

// An item that is not in this element's list is ignored, so a second call for the same item does
// nothing.
void UIBase::DestroyItem(UIBase& item, bool isActive) {
  auto it = std::find_if(m_ChildList.begin(), m_ChildList.end(), [&](auto& r) { return r.Get() == &item; });
  if (it == m_ChildList.end()) return;
  // The entry leaves the list before Dispose runs, so a nested DestroyItem for the same item
  // returns early and Items no longer reports it.
  m_ChildList.erase(it);
  item.Dispose();
  res::SceneObjectManager::DestroySceneObjectByPool(&item.Owner(), isActive);
}

// Same steps as the overload above, except that the float t goes to the pool in place of the
// active flag. The argument's type picks the overload: true goes above, 0.5f comes here.
void UIBase::DestroyItem(UIBase& item, float t) {
  auto it = std::find_if(m_ChildList.begin(), m_ChildList.end(), [&](auto& r) { return r.Get() == &item; });
  if (it == m_ChildList.end()) return;
  m_ChildList.erase(it);
  item.Dispose();
  res::SceneObjectManager::DestroySceneObjectByPool(&item.Owner(), t);
}

// Works on a taken copy of the list, so an item that calls back into this element while being
// disposed finds no items. Entries whose object has already gone are skipped.
void UIBase::CleanItem(bool isActive) {
  auto items = std::move(m_ChildList);
  m_ChildList.clear();
  for (auto& ref : items) {
    UIBase* item = ref.Get();
    if (!item) continue;
    // The try sits inside the loop, so a failure in one item is logged and the remaining items are
    // still disposed.
    try {
      item->Dispose();
      res::SceneObjectManager::DestroySceneObjectByPool(&item->Owner(), isActive);
    } catch (...) {
      engine::Debug::LogError("CleanItem Error! UIName " + UIName() + " Exception :" +
                              engine::ExceptionText(std::current_exception()));
    }
  }
  // Numbering may restart only here, after the list was emptied; restarting with items still
  // listed would give two of them the same number.
  m_childUIIndex = 0;
}

// Counts from 1 among the items with this name, unlike the bracket index of a guide path, which
// counts from 0. With items A, B, A, index 2 of A is the third entry; 0 or a negative index
// matches nothing and throws.
UIBase& UIBase::GetItemByIndex(const std::string& itemName, int index) {
  int seen = 0;
  // The counter is raised last in the condition, so dead entries and items with other names do not
  // use up a position.
  for (auto& ref : m_ChildList)
    if (UIBase* item = ref.Get(); item && item->Owner().Name() == itemName && ++seen == index) return *item;
  throw engine::Exception(UIName() + " GetItem Exception Dont find Item: " + itemName);
}

UIBase& UIBase::GetItemByKey(const std::string& key) {
  for (auto& ref : m_ChildList)
    if (UIBase* item = ref.Get(); item && item->UIEventKey() == key) return *item;
  throw engine::Exception(UIName() + " GetItemByKey Exception Dont find Item: " + key);
}

bool UIBase::GetItemIsExist(const std::string& itemName) const {
  return std::any_of(m_ChildList.begin(), m_ChildList.end(),
                     [&](auto& r) { return r.Get() && r->Owner().Name() == itemName; });
}

// Leaves out entries whose object has gone, so the result can be shorter than m_ChildList. It is a
// separate vector, so a caller may change the item list while walking it, but the raw pointers do
// not tell when an item dies.
std::vector<UIBase*> UIBase::Items() const {
  std::vector<UIBase*> out;
  for (auto& r : m_ChildList)
    if (UIBase* item = r.Get()) out.push_back(item);
  return out;
}

// ---- model views

std::shared_ptr<IUIModelShow> UIBase::CreateModelShow(const std::string& modelName, const std::string& layerName,
                                                      const ModelShowOptions& options) {
  // Without an installed factory the result is null, and a null view is not listed either. Callers
  // have to test the result.
  if (!UISeams::create_model_show) return nullptr;
  auto view = UISeams::create_model_show(modelName, layerName, options);
  if (view) modelList.push_back(view);
  return view;
}

std::shared_ptr<IUIModelShow> UIBase::SetRawImageByModelShowCamera(const std::string& rawimageName,
                                                                   const std::string& modelName,
                                                                   const std::string& layerName,
                                                                   const ModelShowOptions& options) {
  // The image is looked up before the view is made, so a lookup that throws leaves no new view in
  // modelList.
  engine::RawImage& image = GetRawImage(rawimageName);
  auto view = CreateModelShow(modelName, layerName, options);
  if (view) image.renderTexture = view->Texture();
  return view;
}

// Only a view still in the list is disposed. One that was removed before, or that belongs to
// another element, is left alone.
void UIBase::RemoveModelShowCamera(const std::shared_ptr<IUIModelShow>& data) {
  auto it = std::find(modelList.begin(), modelList.end(), data);
  if (it == modelList.end()) return;
  modelList.erase(it);
  data->Dispose();
}

void UIBase::CleanModelShowCameraList() {
  auto list = std::move(modelList);
  modelList.clear();
  for (auto& view : list) view->Dispose();
}

// ---- life-cycle components

void UIBase::AddLifeCycleComponent(UILifeCycleInterface& comp) {
  // The id is the number of components registered so far: the first gets 0, the second 1.
  comp.Init(UIEventKey(), static_cast<int>(m_lifeComponent.size()));
  // The two vectors run in step: entry i of m_lifeComponentLives tells whether the object behind
  // entry i of m_lifeComponent still exists. Any change to one must be made to the other.
  m_lifeComponent.push_back(&comp);
  auto* asObject = dynamic_cast<engine::Object*>(&comp);
  m_lifeComponentLives.push_back(asObject ? asObject->Life() : engine::LifeToken{});
}

void UIBase::DisposeLifeComponent() {
  // Both lists are taken together to keep their positions matched, and the members are empty
  // before the first Dispose call.
  auto list = std::move(m_lifeComponent);
  auto lives = std::move(m_lifeComponentLives);
  m_lifeComponent.clear();
  m_lifeComponentLives.clear();
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (lives[i].expired()) continue;  // its object went away first
    // Caught per component, so one that throws is logged and the later ones still get their
    // Dispose.
    try {
      list[i]->Dispose();
    } catch (...) {
      engine::Debug::LogError("UIBase DisposeLifeComponent Exception -> UIEventKey: " + UIEventKey() +
                              " Exception: " + engine::ExceptionText(std::current_exception()));
    }
  }
}

// ---- guide highlights

engine::Component* UIBase::SetGuideMode(const std::string& objName, int order) {
  return SetGuideMode(GetGuideFixSceneObject(objName), order);
}

engine::Component* UIBase::SetGuideMode(engine::SceneObject& object, int order) {
  // Only a living highlight blocks a new one; an entry whose highlight was destroyed elsewhere
  // does not. Null therefore means already highlighted, no highlight function installed, or none
  // produced.
  for (auto& [o, h] : m_CreateCanvasDict)
    if (o.Get() == &object && h) return nullptr;
  if (!UISeams::add_guide_highlight) return nullptr;
  engine::Component* highlight = UISeams::add_guide_highlight(object, order);
  if (highlight) m_CreateCanvasDict.emplace_back(&object, highlight);
  return highlight;
}

// Takes a guide path with optional brackets, while SetGuideMode by name takes plain child names. A
// path that leads nowhere has already been logged by the lookup and gives null.
engine::Component* UIBase::SetItemGuideMode(const std::string& itemName, int order) {
  engine::SceneObject* o = GetGuideDynamicCreateItem(itemName);
  return o ? SetGuideMode(*o, order) : nullptr;
}

// The index is that of GetItemByIndex: it counts from 1, and an item that is not found throws
// instead of giving null.
engine::Component* UIBase::SetItemGuideModeByIndex(const std::string& itemName, int index, int order) {
  return SetGuideMode(GetItemByIndex(itemName, index).Owner(), order);
}

// Each segment before a dot moves to that child element, and the last names the object there. For
// A.B.C it enters A, then B, and asks B for C; a name without a dot is looked up on this element.
engine::SceneObject& UIBase::GetGuideFixSceneObject(const std::string& objName) {
  UIBase* current = this;
  std::string_view rest = objName;
  for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
    current = &current->GetUIBase(std::string(rest.substr(0, dot)));
    rest.remove_prefix(dot + 1);
  }
  return current->GetSceneObject(std::string(rest));
}

void UIBase::CancelGuideModel(engine::SceneObject* object) {
  if (!object) {
    engine::Debug::LogError("go is null");
    return;
  }
  auto it = std::find_if(m_CreateCanvasDict.begin(), m_CreateCanvasDict.end(),
                         [&](auto& e) { return e.first.Get() == object; });
  if (it == m_CreateCanvasDict.end()) return;
  // The reference is copied because the erase below destroys the entry that holds it.
  engine::Ref<engine::Component> highlight = it->second;
  m_CreateCanvasDict.erase(it);
  if (engine::Component* h = highlight.Get()) {
    // The clear function needs the living component, so it runs before Destroy.
    if (UISeams::clear_guide_highlight) UISeams::clear_guide_highlight(*h);
    h->Owner().GetWorld().Destroy(*h);
  }
}

void UIBase::ClearGuideModel() {
  // CancelGuideModel erases from m_CreateCanvasDict, so the loop walks a copy.
  auto dict = m_CreateCanvasDict;
  for (auto& [o, h] : dict)
    if (engine::SceneObject* object = o.Get()) CancelGuideModel(object);
  for (UIBase* item : Items()) item->ClearGuideModel();
  // Entries whose object had already gone were passed over by the loop above; this drops them.
  m_CreateCanvasDict.clear();
}

std::vector<engine::SceneObject*> UIBase::GetHeightLightObjects() const {
  std::vector<engine::SceneObject*> out;
  for (auto& [o, h] : m_CreateCanvasDict)
    if (o.Get() && h.Get()) out.push_back(o.Get());
  return out;
}

// ---- tweens

void UIBase::CleanAnim() {
  // The member is emptied first, so code that runs while an animation is being stopped does not
  // meet these handles again.
  auto list = std::move(animDataList);
  animDataList.clear();
  for (AnimHandle h : list) AnimSystem::StopAnim(h, false);
}

// ---- disposal

void UIBase::Dispose() {
  // Highlights go first, while the item list is still filled, because ClearGuideModel also walks
  // the items.
  ClearGuideModel();
  RemoveAllListener();
  CleanAnim();
  // Items are disposed here, before this element's own OnUIDestroy, so children end before their
  // parent. By the time that hook runs, the listeners, items and model views are gone and it must
  // not count on them.
  CleanItem(true);
  CleanModelShowCameraList();
  ClearLoadSprite();
  // A throwing hook is logged and not passed on, so the life-cycle components below are still
  // disposed.
  try {
    OnUIDestroy();
  } catch (...) {
    engine::Debug::LogError("UIBase Dispose Exception -> UIEventKey: " + UIEventKey() +
                            " Exception: " + engine::ExceptionText(std::current_exception()));
  }
  DisposeLifeComponent();
}

}  // namespace ui

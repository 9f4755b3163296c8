/*
 * Keeps the game's windows in two maps, open and hidden, keyed by object name, and moves them
 * between the two. Opening reuses a hidden window or builds one from the pool, then passes it
 * through the stack, the layer and the enter animation. Closing takes it out of the open map, and
 * after the exit animation, if one is played, it lands in the hidden map for reuse. Destroying
 * disposes it and returns it to the pool. The helper managers are fetched on demand through Init,
 * which also connects the status machine and the memory manager.
 */
#include "ui/ui_manager.h"

#include <algorithm>
#include <cctype>

#include "core/app/application_status_manager.h"
#include "engine/base/application.h"
#include "engine/base/log.h"
#include "engine/ui/ui_event_system.h"
#include "engine/scene/world.h"
#include "resources/memory_manager.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "ui/camera_fade.h"
#include "ui/ui_system_event.h"

namespace ui {
namespace {

// The window name of an event key: the key without its final "@" and decimal digits.
std::string NameOfEventKey(const std::string& key) {
  // Only the last "@" counts, and only when digits alone follow: "Shop@3" gives "Shop", "A@1@2"
  // gives "A@1", while "Shop@" and "Shop@x" come back whole.
  const auto at = key.rfind('@');
  if (at == std::string::npos || at + 1 == key.size()) return key;
  for (std::size_t i = at + 1; i < key.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(key[i]))) return key;
  return key.substr(0, at);
}

// Removes references whose window has been destroyed, so that back() and size() speak of living
// windows.
void Prune(UIManager::WindowList& list) {
  std::erase_if(list, [](const auto& r) { return !r; });
}

}  // namespace

// ---- set-up

void UIManager::Init() {
  // A manager object destroyed since the last Init (a scene reload without the survive mark) is set up again,
  // so the parts below never hand out a dead object.
  if (isInit && s_UIManagerGo) return;
  isInit = true;
  // Runs before the search for the manager object, so the slots are filled even when that search
  // fails. A repeated Init simply assigns them again.
  FillSlots();
  engine::World& world = engine::World::Current();
  engine::SceneObject* go = world.Find("UIManager");
  // An object already in the scene is preferred; the pool is asked only when there is none.
  if (!go) go = res::SceneObjectManager::CreateSceneObjectByPool("UIManager", nullptr, true);
  if (!go) {
    engine::Debug::LogError("UIManager Init: no object \"UIManager\" in the scene or the resources");
    // Taken back so that the next call tries again, for instance once a scene with the object has
    // loaded.
    isInit = false;
    return;
  }
  s_UIManagerGo = go;
  s_UILayerManager = go->GetComponent<UILayerManager>();
  s_UIAnimManager = go->GetComponent<UIAnimManager>();
  s_UIStackManager = go->GetComponent<UIStackManager>();
  s_EventSystem = go->GetComponentInChildren<engine::EventSystem>(true);
  if (engine::Application::IsPlaying()) go->MarkSurviveSceneLoads();
}

void UIManager::SetUIManager(engine::SceneObject& object) {
  s_UIManagerGo = &object;
  s_UILayerManager = object.GetComponent<UILayerManager>();
  s_UIAnimManager = object.GetComponent<UIAnimManager>();
  object.MarkSurviveSceneLoads();
}

void UIManager::FillSlots() {
  // The memory manager's free-memory step lets the hidden windows go.
  res::MemoryManager::Slots().destroy_all_hide_ui = [] { DestroyAllHideUI(); };
  auto& slots = core::ApplicationStatusManager::Slots();
  slots.open_window = [](const std::string& name) -> core::IStatusWindow* { return &OpenUIWindow(name); };
  slots.open_window_async = [](const std::string& name, core::OpenedWindowCallback done) {
    UICallBack opened;
    // An empty done adds no handler, since calling an empty std::function would throw.
    if (done) opened.Add([done](UIWindowBase& w, const UIParams&) { done(&w); });
    OpenUIAsync(name, opened);
  };
  slots.close_window = [](core::IStatusWindow* window, bool playAnim) {
    // The cast gives null both for a null window and for a status window of another type; either
    // is passed over without a log entry.
    auto* ui = dynamic_cast<UIWindowBase*>(window);
    if (!ui) return;
    // A status may still list a window that was closed some other way; its switch goes on without it.
    if (!GetIsExits(*ui)) {
      engine::Debug::LogError("UIManager: a status closes ->" + ui->ToString() + "<- which is not open");
      return;
    }
    CloseUIWindow(*ui, playAnim);
  };
  slots.find_open_window = [](const std::string& name) -> core::IStatusWindow* { return GetUI(name); };
  slots.set_event_system_enable = [](bool enable) { SetEventSystemEnable(enable); };
  slots.fade_in_to_out = [](float fadeIn, float delay, float fadeOut, std::function<void()> atDark,
                            std::function<void()> atClear) {
    // Empty functions are left out, so the fade receives an empty callback and not one that throws
    // when called.
    engine::CallBack dark, clear;
    if (atDark) dark.Add(std::move(atDark));
    if (atClear) clear.Add(std::move(atClear));
    CameraFade::FadeInToOut(fadeIn, delay, fadeOut, dark, clear, 0, false);
  };
}

engine::SceneObject* UIManager::UIManagerGo() {
  if (!s_UIManagerGo) Init();
  return s_UIManagerGo.Get();
}
// An empty reference leads to Init, which returns at once while the manager object lives. A
// component the object does not have therefore comes back as null, and the caller must test for
// it; the other getters work alike.
UILayerManager* UIManager::GetUILayerManager() {
  if (!s_UILayerManager) Init();
  return s_UILayerManager.Get();
}
UIAnimManager* UIManager::GetUIAnimManager() {
  if (!s_UIAnimManager) Init();
  return s_UIAnimManager.Get();
}
UIStackManager* UIManager::GetUIStackManager() {
  if (!s_UIStackManager) Init();
  return s_UIStackManager.Get();
}
engine::EventSystem* UIManager::GetEventSystem() {
  if (!s_EventSystem) Init();
  return s_EventSystem.Get();
}

void UIManager::SetEventSystemEnable(bool enable) {
  engine::EventSystem* system = GetEventSystem();
  if (!system) {
    engine::Debug::LogError("EventSystem.current is null !");
    return;
  }
  system->SetEnabled(enable);
}

// ---- cameras

namespace {
// Layers and Anims are required, so a missing one throws with a clear text instead of handing out
// null.
UILayerManager& Layers() {
  UILayerManager* layers = UIManager::GetUILayerManager();
  if (!layers) throw engine::Exception("UIManager: the UIManager object has no UILayerManager");
  return *layers;
}
// The stack manager is optional: this may return null, and each use in this file tests it first.
UIStackManager* Stacks() { return UIManager::GetUIStackManager(); }
UIAnimManager& Anims() {
  UIAnimManager* anims = UIManager::GetUIAnimManager();
  if (!anims) throw engine::Exception("UIManager: the UIManager object has no UIAnimManager");
  return *anims;
}
}  // namespace

std::vector<std::string> UIManager::GetCameraNames() {
  std::vector<std::string> names;
  for (const auto& d : Layers().UICameraList) names.push_back(d.m_key);
  return names;
}

engine::Camera* UIManager::GetCamera(const std::string& key) {
  return Layers().GetUICameraDataByKey(key).m_camera.Get();
}

void UIManager::ChangeUICamera(UIWindowBase& ui, const std::string& cameraKey) { Layers().SetLayer(ui, cameraKey); }
void UIManager::ResetUICamera(UIWindowBase& ui) { Layers().SetLayer(ui, ui.cameraKey); }

// ---- create, open, close

UIWindowBase& UIManager::CreateUIWindow(const std::string& UIName) {
  engine::Debug::Log("CreateUIWindow " + UIName);
  engine::SceneObject* go = res::SceneObjectManager::CreateSceneObjectByPool(UIName, UIManagerGo(), true);
  if (!go) throw engine::Exception("CreateUIWindow error: ->" + UIName + "<- did not load");
  auto* window = go->GetComponent<UIWindowBase>();
  if (!window) {
    // An object without the window component goes back to the pool before the throw, or it would
    // stay under the manager object with no list knowing it.
    res::SceneObjectManager::DestroySceneObjectByPool(go, true);
    throw engine::Exception("CreateUIWindow error: ->" + UIName + "<- has no UIWindowBase component");
  }
  UISystemEvent::Dispatch(window, UIEvent::OnInit, {});
  window->windowStatus = WindowStatus::Create;
  // GetUIID looks at the open windows, and this one is not yet among them, so it does not count
  // itself.
  engine::Guarded(UIName + "OnInit Exception: ", [&] { window->InitWindow(GetUIID(UIName)); });
  // A new window starts in the hidden map, so OpenUIWindow can take new and reused windows out of
  // it by the same step.
  AddHideUI(*window);
  Layers().SetLayer(*window);
  return *window;
}

UIWindowBase& UIManager::OpenUIWindow(const std::string& UIName, const UICallBack& callback, const UIParams& objs) {
  // The hidden window added last is reused; creation is the fallback.
  UIWindowBase* window = GetHideUI(UIName);
  if (!window) window = &CreateUIWindow(UIName);
  RemoveHideUI(*window);
  // From here GetUI finds the window, so handlers of OnOpen and the window's own hook can already
  // look it up.
  AddUI(*window);
  if (auto* stacks = Stacks()) stacks->OnUIOpen(*window);
  Layers().SetLayer(*window);
  window->windowStatus = WindowStatus::OpenAnim;
  UISystemEvent::Dispatch(window, UIEvent::OnOpen, {});
  engine::Guarded(UIName + " OnOpen Exception: ", [&] { window->OnOpen(); });
  // Dispatched once the hook is done but before the enter animation starts, so OnOpened does not
  // mean that the animation has ended. The caller's callback goes to the animation manager.
  UISystemEvent::Dispatch(window, UIEvent::OnOpened, {});
  Anims().StartEnterAnim(*window, callback, objs);
  return *window;
}

void UIManager::CloseUIWindow(UIWindowBase& UI, bool isPlayAnim, const UICallBack& callback, const UIParams& objs) {
  // Comes first because it throws for a window that is not open, before listeners or status are
  // touched. From here until CloseUIWindowCallBack the window is in neither map, so GetUI and
  // GetHideUI both miss it. Opening the same name meanwhile takes another hidden window or creates
  // a new one.
  RemoveUI(UI);
  UI.RemoveAllListener();
  if (!isPlayAnim) {
    CloseUIWindowCallBack(UI, objs);
    return;
  }
  // A copy, so the caller's callback is not changed. The closing step is added behind the caller's
  // handlers.
  UICallBack chain = callback;
  chain.Add<&UIManager::CloseUIWindowCallBack>();
  UI.windowStatus = WindowStatus::CloseAnim;
  Anims().StartExitAnim(UI, chain, objs);
}

void UIManager::CloseUIWindow(const std::string& UIname, bool isPlayAnim, const UICallBack& callback,
                              const UIParams& objs) {
  // With several open windows of this name, the one opened last is closed. None open is logged and
  // is not an exception.
  UIWindowBase* window = GetUI(UIname);
  if (!window) {
    engine::Debug::LogError("CloseUIWindow Error UI ->" + UIname + "<-  not Exist!");
    return;
  }
  CloseUIWindow(*window, isPlayAnim, callback, objs);
}

void UIManager::CloseUIWindowCallBack(UIWindowBase& ui, const UIParams&) {
  ui.windowStatus = WindowStatus::Close;
  UISystemEvent::Dispatch(&ui, UIEvent::OnClose, {});
  engine::Guarded(ui.UIName() + " OnClose Exception: ", [&] { ui.OnClose(); });
  if (auto* stacks = Stacks()) stacks->OnUIClose(ui);
  // The window enters the hidden map before OnClosed is dispatched, so a handler of that event can
  // already find or reopen it.
  AddHideUI(ui);
  UISystemEvent::Dispatch(&ui, UIEvent::OnClosed, {});
}

// ---- show and hide

UIWindowBase& UIManager::ShowUI(UIWindowBase& ui) {
  ui.windowStatus = WindowStatus::Open;
  UISystemEvent::Dispatch(&ui, UIEvent::OnShow, {});
  engine::Guarded(ui.UIName() + " OnShow Exception: ", [&] {
    ui.Show();
    ui.OnShow();
  });
  return ui;
}

// Hiding changes the status but not the maps: the window stays in the open map, GetUI still finds
// it, and ShowUI brings it back. The hidden map holds closed windows and freshly created ones
// instead.
UIWindowBase& UIManager::HideUI(UIWindowBase& ui) {
  ui.windowStatus = WindowStatus::Hide;
  UISystemEvent::Dispatch(&ui, UIEvent::OnHide, {});
  engine::Guarded(ui.UIName() + " OnHide Exception: ", [&] {
    ui.Hide();
    ui.OnHide();
  });
  return ui;
}

UIWindowBase* UIManager::ShowUI(const std::string& UIName) {
  UIWindowBase* ui = GetUI(UIName);
  return ui ? &ShowUI(*ui) : nullptr;
}

UIWindowBase* UIManager::HideUI(const std::string& UIName) {
  UIWindowBase* ui = GetUI(UIName);
  return ui ? &HideUI(*ui) : nullptr;
}

namespace {
// Every open window in map order, from a copy, so the walk survives changes to the lists.
std::vector<engine::Ref<UIWindowBase>> OpenSnapshot(const UIManager::WindowMap& map) {
  std::vector<engine::Ref<UIWindowBase>> out;
  for (const auto& [name, list] : map) out.insert(out.end(), list.begin(), list.end());
  return out;
}
}  // namespace

void UIManager::HideOtherUI(const std::string& UIName) {
  // The reference is read again at each step, because hiding one window may have destroyed a later
  // one in the copy. All windows with the given UIName are spared, not just one.
  for (auto& ref : OpenSnapshot(s_UIs))
    if (UIWindowBase* w = ref.Get(); w && w->UIName() != UIName) HideUI(*w);
}

void UIManager::ShowOtherUI(const std::string& UIName) {
  for (auto& ref : OpenSnapshot(s_UIs))
    if (UIWindowBase* w = ref.Get(); w && w->UIName() != UIName) ShowUI(*w);
}

void UIManager::CloseAllUI(bool isPlayerAnim) {
  // GetIsExits is asked again for each window, since closing an earlier one may have closed this
  // one too, and CloseUIWindow throws for a window that is no longer open.
  for (auto& ref : OpenSnapshot(s_UIs))
    if (UIWindowBase* w = ref.Get(); w && GetIsExits(*w)) CloseUIWindow(*w, isPlayerAnim, {}, {});
}

void UIManager::CloseLastUI(UIType uiType) {
  if (auto* stacks = Stacks()) stacks->CloseLastUIWindow(uiType);
}

// ---- asynchronous opening

void UIManager::OpenUIAsync(const std::string& UIName, const UICallBack& callback, const UIParams& objs) {
  // Name, callback and parameters are captured by value, because the load may finish after the
  // caller's references have ended.
  res::ResourceManager::LoadAsync(UIName, [UIName, callback, objs](engine::AssetPtr asset) {
    OpenUIWindow(UIName, callback, objs);
    // The window holds its own reference (through the pool); the one the load took is given back.
    if (asset) res::ResourceManager::DestoryAssetsCounter(UIName, 1);
  });
}

void UIManager::LoadUIAsync(const std::string& name) { res::ResourceManager::LoadAsync(name, [](engine::AssetPtr) {}); }

// ---- destroy

void UIManager::DestroyUI(UIWindowBase& UI) {
  engine::Debug::Log("UIManager DestroyUI " + UI.Owner().Name());
  // A window in the middle of its exit animation is in neither map; then no list changes and the
  // steps below still run.
  if (GetIsExitsHide(UI))
    RemoveHideUI(UI);
  else if (GetIsExits(UI))
    RemoveUI(UI);
  // A destroyed window leaves its layer's stack too, so CloseLastUI never reaches a pooled object.
  if (auto* stacks = Stacks()) stacks->OnUIClose(UI);
  // Dispatched before Dispose, so handlers still meet a window with its items and listeners in
  // place. The return to the pool comes last because Dispose still works on the object.
  UISystemEvent::Dispatch(&UI, UIEvent::OnDestroy, {});
  engine::Guarded("OnDestroy :", [&] { UI.Dispose(); });
  res::SceneObjectManager::DestroySceneObjectByPool(&UI.Owner(), true);
}

void UIManager::DestroyAllOf(WindowMap& map) {
  auto windows = OpenSnapshot(map);
  // The map is emptied before any window is destroyed, so handlers that look up or open windows do
  // not meet one that is about to go. The references are checked in the loop, as one window's
  // disposal may take another with it.
  map = WindowMap();
  for (auto& ref : windows) {
    UIWindowBase* w = ref.Get();
    if (!w) continue;
    if (auto* stacks = Stacks()) stacks->OnUIClose(*w);
    UISystemEvent::Dispatch(w, UIEvent::OnDestroy, {});
    engine::Guarded("OnDestroy :", [&] { w->Dispose(); });
    res::SceneObjectManager::DestroySceneObjectByPool(&w->Owner(), true);
  }
}

void UIManager::DestroyAllActiveUI() { DestroyAllOf(s_UIs); }
void UIManager::DestroyAllHideUI() { DestroyAllOf(s_hideUIs); }
void UIManager::DestroyAllUI() {
  DestroyAllActiveUI();
  DestroyAllHideUI();
}

// ---- lookups

UIWindowBase* UIManager::GetUI(const std::string& UIname) {
  // Uses find and not the subscript operator, so asking for an unknown name adds no entry. The
  // last living window in the list, the one opened most recently, wins.
  auto it = s_UIs.find(UIname);
  if (it == s_UIs.end()) return nullptr;
  Prune(it->second);
  return it->second.empty() ? nullptr : it->second.back().Get();
}

UIWindowBase* UIManager::GetHideUI(const std::string& UIname) {
  auto it = s_hideUIs.find(UIname);
  if (it == s_hideUIs.end()) return nullptr;
  Prune(it->second);
  return it->second.empty() ? nullptr : it->second.back().Get();
}

namespace {
// The key is the object's current name, so an object renamed while it is listed is no longer found
// here, and RemoveUI or RemoveHideUI would throw for it.
bool InList(const UIManager::WindowMap& map, const UIWindowBase& ui) {
  auto it = map.find(ui.Owner().Name());
  if (it == map.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(), [&](const auto& r) { return r.Get() == &ui; });
}
}  // namespace

bool UIManager::GetIsExits(const UIWindowBase& UI) { return InList(s_UIs, UI); }
bool UIManager::GetIsExitsHide(const UIWindowBase& UI) { return InList(s_hideUIs, UI); }

// Searches open windows only. The name taken from the key selects the list and the full key
// selects the window, so "Shop@1" looks through all open "Shop" windows for that exact key.
UIWindowBase& UIManager::GetUIWindowByEventKey(const std::string& eventKey) {
  const std::string name = NameOfEventKey(eventKey);
  if (auto it = s_UIs.find(name); it != s_UIs.end())
    for (auto& ref : it->second)
      if (UIWindowBase* w = ref.Get(); w && w->UIEventKey() == eventKey) return *w;
  throw engine::Exception("UIManager: GetUIWindowByEventKey error dont find UI name: ->" + eventKey + "<-  " + name);
}

UIBase& UIManager::GetUIBaseByEventKey(const std::string& eventKey) {
  // Whatever follows the first dot is ignored; without a dot find gives npos and substr keeps the
  // whole key.
  const std::string head = eventKey.substr(0, eventKey.find('.'));
  std::vector<std::string> pieces;
  // Ends at the piece with no underscore behind it, so at least one piece is stored and front()
  // below is valid even for an empty key.
  for (std::size_t start = 0;;) {
    const auto cut = head.find('_', start);
    pieces.push_back(head.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) break;
    start = cut + 1;
  }
  // Each step looks up the key grown so far, not the single piece. "Shop@0_a_b" finds the window
  // "Shop@0", then its item "Shop@0_a", then that item's item "Shop@0_a_b". A step that finds
  // nothing throws.
  std::string running = pieces.front();
  UIBase* element = &GetUIWindowByEventKey(running);
  engine::Debug::Log("uiEventKey " + running);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    running += "_" + pieces[i];
    element = &element->GetItemByKey(running);
    engine::Debug::Log("uiEventKey " + running);
  }
  return *element;
}

int UIManager::GetNormalUICount() {
  auto* stacks = Stacks();
  return stacks ? static_cast<int>(stacks->Count(UIType::Normal)) : 0;
}

// ---- list steps

void UIManager::AddUI(UIWindowBase& ui) {
  // Appending keeps the newest window at the back, which GetUI relies on.
  s_UIs[ui.Owner().Name()].emplace_back(&ui);
  ui.Show();
}

void UIManager::RemoveUI(UIWindowBase& ui) {
  auto it = s_UIs.find(ui.Owner().Name());
  if (it == s_UIs.end())
    throw engine::Exception("UIManager: RemoveUI error dont find UI name: ->" + ui.Owner().Name() + "<-  " +
                            ui.ToString());
  auto& list = it->second;
  auto at = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r.Get() == &ui; });
  if (at == list.end())
    throw engine::Exception("UIManager: RemoveUI error dont find UI: ->" + ui.Owner().Name() + "<-  " +
                            ui.ToString());
  // An emptied list stays in the map, which is why the lookups test for an empty list as well as
  // for a missing name.
  list.erase(at);
}

void UIManager::AddHideUI(UIWindowBase& ui) {
  s_hideUIs[ui.Owner().Name()].emplace_back(&ui);
  ui.Hide();
}

void UIManager::RemoveHideUI(UIWindowBase& ui) {
  auto it = s_hideUIs.find(ui.Owner().Name());
  auto* list = it == s_hideUIs.end() ? nullptr : &it->second;
  auto at = list ? std::find_if(list->begin(), list->end(), [&](const auto& r) { return r.Get() == &ui; })
                 : WindowList::iterator{};
  // The list test must stand first: without a list, at is a default iterator that must not be
  // compared.
  if (!list || at == list->end())
    throw engine::Exception("UIManager: RemoveUI error dont find: " + ui.Owner().Name() + "  " + ui.ToString());
  list->erase(at);
}

int UIManager::GetUIID(const std::string& name) {
  auto it = s_UIs.find(name);
  if (it == s_UIs.end()) return 0;
  // Needed before the count, and because taken reads each reference without a test.
  Prune(it->second);
  // Starts at the number of open windows and moves up past ids in use. With ids 1 and 2 open the
  // count is 2, which is taken, so the result is 3; with only id 0 open it is 1.
  int id = static_cast<int>(it->second.size());
  auto taken = [&](int candidate) {
    return std::any_of(it->second.begin(), it->second.end(), [&](const auto& r) { return r->UIID() == candidate; });
  };
  while (taken(id)) ++id;
  return id;
}

void UIManager::ResetForTests() {
  s_UIManagerGo.Reset();
  s_UILayerManager.Reset();
  s_UIAnimManager.Reset();
  s_UIStackManager.Reset();
  s_EventSystem.Reset();
  // Drops the references only; windows still alive are neither disposed nor returned to the pool.
  s_UIs = WindowMap();
  s_hideUIs = WindowMap();
  isInit = false;
  UISystemEvent::ResetForTests();
  CameraFade::ResetForTests();
}

}  // namespace ui

namespace ui {

// The UI camera's root is scaled to fit the screen; UI positions are world positions without that scale.
engine::Vector3 UIBase::WorldPosToUIPos(engine::Vector3 worldPos, const std::string& cameraKey) {
  engine::SceneObject* root = Layers().GetUICameraDataByKey(cameraKey).m_root.Get();
  if (!root) return worldPos;
  const engine::Vector3 s = root->GetPlacement().LocalScale();
  // Divides each axis by the root's scale, so each needs a scale other than zero: x 10 at scale 2
  // gives 5. A root that is gone leaves the position unchanged.
  return {worldPos.x / s.x, worldPos.y / s.y, worldPos.z / s.z};
}

engine::Vector3 UIBase::UIPosToWorldPos(engine::Vector3 UIPos, const std::string& cameraKey) {
  engine::SceneObject* root = Layers().GetUICameraDataByKey(cameraKey).m_root.Get();
  if (!root) return UIPos;
  const engine::Vector3 s = root->GetPlacement().LocalScale();
  // The reverse of WorldPosToUIPos for the same camera key: x 5 at scale 2 gives 10 again.
  return {UIPos.x * s.x, UIPos.y * s.y, UIPos.z * s.z};
}

}  // namespace ui

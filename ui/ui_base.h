#pragma once
// UIBase: the component base of every managed piece of UI (windows, list items, widgets). It gives the element
// a name, an id and an event key; a table of the named children the designer lists; cached getters of the UI
// components on those children and small setters; the binding of click, press and drag listeners to the input
// event bus and of handlers to the global event bus, each remembered so that RemoveAllListener can undo it;
// child items taken from the pool; sprite loads with their reference counts; model views, guide highlights and
// tweens it owns; child life-cycle components; and an ordered Dispose.
//
// Keys: an element's key is UIName + "@" + id. A child component or item initialised with a parent key gets
// UIName = parent key + "_" + its object name, so every key of a window's tree starts with the window's key,
// and a control's input event key adds "." component "." parameter "." event type behind it.
//
// Object templates list the named children as paths below the element's object (`m_objectPaths`); code that
// builds elements may fill `m_objectList` directly. Main thread only.

#include <boost/describe/class.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/events/global_event.h"
#include "core/input/input_proxy.h"
#include "core/input/input_register_info.h"
#include "core/input/press_acceptors.h"
#include "engine/scene/component.h"
#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_controls.h"
#include "engine/ui/ui_graphic.h"
#include "ui/anim_system.h"
#include "ui/ui_event.h"
#include "ui/ui_seams.h"

namespace ui {

class ReusingScrollRect;
class GuiJoyStick;
class GuiJoyStickBase;

class UIBase : public engine::Component, public UILifeCycleInterface {
 public:
  using Param = core::InputUIEventProxy::Param;
  using ClickHandle = core::InputEventHandle<core::InputUIOnClickEvent>;
  using LongPressHandle = core::InputEventHandle<core::InputUILongPressEvent>;
  using DragHandle = core::InputEventHandle<core::InputUIOnDragEvent>;
  using BeginDragHandle = core::InputEventHandle<core::InputUIOnBeginDragEvent>;
  using EndDragHandle = core::InputEventHandle<core::InputUIOnEndDragEvent>;

  // Designer data: the named children, as paths below this object.
  std::vector<std::string> m_objectPaths;
  // The named children themselves (resolved from the paths on first use; code may fill it instead).
  std::vector<engine::Ref<engine::SceneObject>> m_objectList;

  // ---- identity
  int UIID() const { return m_UIID; }
  const std::string& UIName();
  void SetUIName(std::string name) { m_UIName = std::move(name); }
  std::string UIEventKey();

  // Names this element (under a parent key when given), builds the object table and calls OnInit.
  void Init(const std::optional<std::string>& UIEventKey, int id) override;
  void Dispose() override;
  virtual void OnInit() {}
  virtual void OnUIDestroy() {}
  // Undoes every input and event-bus registration of this element.
  virtual void RemoveAllListener();

  // ---- object table
  void CreateObjectTable();
  bool HaveObject(const std::string& name) const;
  bool GetHasSceneObject(const std::string& name);
  engine::SceneObject& GetSceneObject(const std::string& name);
  const std::vector<engine::Ref<engine::SceneObject>>& ObjectList();

  // ---- typed getters: cached per name; a child without the component throws
  engine::RectTransform& GetRectTransform(const std::string& name);
  UIBase& GetUIBase(const std::string& name);
  engine::Image& GetImage(const std::string& name);
  engine::Text& GetText(const std::string& name);
  engine::Button& GetButton(const std::string& name);
  engine::InputField& GetInputField(const std::string& name);
  engine::ScrollRect& GetScrollRect(const std::string& name);
  engine::RawImage& GetRawImage(const std::string& name);
  engine::Slider& GetSlider(const std::string& name);
  core::LongPressAcceptor& GetLongPressComp(const std::string& name);
  core::DragAcceptor& GetDragComp(const std::string& name);
  engine::Toggle& GetToggle(const std::string& name);
  engine::Canvas& GetCanvas(const std::string& name);
  // The same lookup for component types of later widgets (scroll lists, joysticks, 3D texts), cached per type.
  template <class T>
  T& GetChildComponent(const std::string& name, std::string_view getterName) {
    auto& cache = m_otherComponents[std::type_index(typeid(T))];
    if (auto it = cache.find(name); it != cache.end())
      if (auto* c = dynamic_cast<T*>(it->second.Get())) return *c;
    T* found = GetSceneObject(name).GetComponent<T>();
    if (!found) ThrowMissing(getterName, name);
    cache[name] = found;
    return *found;
  }

  // ---- setters
  void SetText(const std::string& id, const std::optional<std::string>& content);
  void SetTextColor(const std::string& id, engine::Color color);
  void SetImageColor(const std::string& id, engine::Color color);
  void SetImageAlpha(const std::string& id, float alpha);
  void SetImageFillAmount(const std::string& id, float value);
  void SetInputText(const std::string& id, const std::string& text);
  void SetSlider(const std::string& id, float value);
  void SetTextByLanguage(const std::string& textID, const std::string& contentID, UISeams::Args objs = {});
  void SetTextByLangeage(const std::string& textID, const std::string& moduleName, const std::string& contentID,
                         UISeams::Args objs = {});
  void SetTextByLanguagePath(const std::string& textID, const std::string& languagePath, UISeams::Args objs = {});
  void SetTextStyle(const std::string&, int) {}
  void SetActive(const std::string& id, bool isShow);
  void SetEnabeled(const std::string& id, bool enable);
  void SetButtonInteractable(const std::string& id, bool enable);
  void SetWidth(const std::string& id, float width, float height);
  void SetRectWidth(const std::string& id, float value, float height);
  void SetPosition(const std::string& id, float x, float y, float z, bool islocal);
  void SetAnchoredPosition(const std::string& id, float x, float y);
  void SetScale(const std::string& id, float x, float y, float z);
  engine::Vector3 GetPosition(const std::string& name, bool islocal);
  engine::RectTransform& RectTransform();
  void SetRectTransform(engine::RectTransform& rect) { m_rectTransform = &rect; }
  void SetSizeDelta(float w, float h);

  // ---- sprites
  void SetImageSprite(const std::string& imgName, const std::string& name, bool is_nativesize = false);
  void SetImageSprite(engine::Image& image, const std::string& name, bool is_nativesize = false);
  void ClearLoadSprite();
  const std::map<std::string, int>& LoadSpriteNames() const { return loadSpriteNames; }

  // ---- listeners
  void AddOnClickListener(const std::string& buttonName, const ClickHandle& callback, const Param& parm = {});
  void AddOnClickListenerByCreate(engine::Button& button, const std::string& compName, const ClickHandle& callback,
                                  const Param& parm = {});
  void AddLongPressListener(const std::string& compName, const LongPressHandle& callback, const Param& parm = {});
  void AddBeginDragListener(const std::string& compName, const BeginDragHandle& callback, const Param& parm = {});
  void AddOnDragListener(const std::string& compName, const DragHandle& callback, const Param& parm = {});
  void AddEndDragListener(const std::string& compName, const EndDragHandle& callback, const Param& parm = {});
  core::InputButtonClickRegisterInfo& GetClickRegisterInfo(const std::string& buttonName, const ClickHandle& callback,
                                                           const Param& parm = {});
  void RemoveOnClickListener(const std::string& buttonName, const ClickHandle& callback, const Param& parm = {});
  core::InputlongPressRegisterInfo& GetLongPressRegisterInfo(const std::string& compName,
                                                             const LongPressHandle& callback, const Param& parm = {});
  void RemoveLongPressListener(const std::string& compName, const LongPressHandle& callback, const Param& parm = {});
  template <class Token>
  static bool GetRegister(const std::vector<std::unique_ptr<Token>>& list, const std::string& eventKey) {
    for (const auto& t : list)
      if (t && t->eventKey == eventKey) return true;
    return false;
  }
  // A handler on the global event bus, taken off again by RemoveAllListener.
  template <class E>
  void AddEventListener(E key, const core::EventHandle& handle) {
    core::GlobalEvent::AddEvent(key, handle);
    m_EventListeners.push_back(core::EventHandRegisterInfo::For(key, handle));
  }
  std::size_t ClickListenerCount() const { return m_OnClickEvents.size(); }
  std::size_t LongPressListenerCount() const { return m_LongPressEvents.size(); }

  // ---- items: child elements from the pool
  UIBase& CreateItem(const std::string& itemName, engine::SceneObject* parent, bool isActive = true);
  UIBase& CreateItem(const std::string& itemName, const std::string& parentName, bool isActive = true);
  UIBase& SetItem(engine::SceneObject& item);
  void DestroyItem(UIBase& item, bool isActive = true);
  void DestroyItem(UIBase& item, float t);
  void CleanItem(bool isActive = true);
  UIBase& GetItemByIndex(const std::string& itemName, int index);
  UIBase& GetItemByKey(const std::string& key);
  bool GetItemIsExist(const std::string& itemName) const;
  std::vector<UIBase*> Items() const;

  // ---- model views (through the model-view slot)
  std::shared_ptr<IUIModelShow> CreateModelShow(const std::string& modelName, const std::string& layerName = "UI",
                                                const ModelShowOptions& options = {});
  std::shared_ptr<IUIModelShow> SetRawImageByModelShowCamera(const std::string& rawimageName,
                                                             const std::string& modelName,
                                                             const std::string& layerName = "UI",
                                                             const ModelShowOptions& options = {});
  void RemoveModelShowCamera(const std::shared_ptr<IUIModelShow>& data);
  void CleanModelShowCameraList();

  // ---- life-cycle components
  void AddLifeCycleComponent(UILifeCycleInterface& comp);
  void DisposeLifeComponent();

  // ---- guide highlights (through the guide slot)
  engine::Component* SetGuideMode(const std::string& objName, int order = 1);
  engine::Component* SetGuideMode(engine::SceneObject& object, int order = 1);
  engine::Component* SetSelfGuideMode(int order = 1) { return SetGuideMode(Owner(), order); }
  engine::Component* SetItemGuideMode(const std::string& itemName, int order = 1);
  engine::Component* SetItemGuideModeByIndex(const std::string& itemName, int index, int order = 1);
  engine::SceneObject& GetGuideFixSceneObject(const std::string& objName);
  engine::SceneObject* GetGuideDynamicCreateItem(const std::string& itemName);
  void CancelGuideModel(engine::SceneObject* object);
  void ClearGuideModel();
  std::vector<engine::SceneObject*> GetHeightLightObjects() const;

  // ---- tweens
  void AddAnimData(AnimHandle animData) { animDataList.push_back(animData); }
  void CleanAnim();

  // ---- positions relative to a UI camera's root scale
  static engine::Vector3 WorldPosToUIPos(engine::Vector3 worldPos, const std::string& cameraKey = {});
  static engine::Vector3 UIPosToWorldPos(engine::Vector3 UIPos, const std::string& cameraKey = {});

  // ---- 2D sprites and 3D texts of named children; the designer's list tidied
  // The sprite a child's sprite renderer shows (cached); a child without one throws as the getters do.
  std::shared_ptr<engine::Sprite> GetSprite(const std::string& name);
  engine::TextMesh& GetTextMesh(const std::string& name);
  void SetMeshText(const std::string& id, const std::string& text);
  // Designer tool: the named children without missing entries or repeats, sorted by object name.
  void ClearObject();

  // ---- widgets: the scroll list and the joysticks of named children (cached as the other getters)
  ReusingScrollRect& GetReusingScrollRect(const std::string& name);
  GuiJoyStick& GetJoyStick(const std::string& name);
  GuiJoyStickBase& GetJoyStick_ro(const std::string& name);

  BOOST_DESCRIBE_CLASS(UIBase, (engine::Component), (m_objectPaths), (), ())

 protected:
  [[noreturn]] void ThrowMissing(std::string_view getterName, const std::string& name);
  template <class T>
  T& Fetch(std::unordered_map<std::string, engine::Ref<T>>& cache, const std::string& name,
           std::string_view getterName) {
    if (auto it = cache.find(name); it != cache.end())
      if (T* c = it->second.Get()) return *c;
    T* found = GetSceneObject(name).GetComponent<T>();
    if (!found) ThrowMissing(getterName, name);
    cache[name] = found;
    return *found;
  }

  engine::Ref<engine::Canvas> m_canvas;
  int m_UIID = -1;
  std::string m_UIName;

  template <class T>
  using Cache = std::unordered_map<std::string, engine::Ref<T>>;
  Cache<UIBase> m_uiBases;
  std::optional<std::unordered_map<std::string, engine::Ref<engine::SceneObject>>> m_objects;
  Cache<engine::Image> m_images;
  Cache<engine::Text> m_texts;
  Cache<engine::Button> m_buttons;
  Cache<engine::ScrollRect> m_scrollRects;
  Cache<engine::RawImage> m_rawImages;
  Cache<engine::RectTransform> m_rectTransforms;
  Cache<engine::InputField> m_inputFields;
  Cache<engine::Slider> m_Sliders;
  Cache<engine::Canvas> m_Canvas;
  Cache<engine::Toggle> m_Toggle;
  Cache<core::LongPressAcceptor> m_longPressList;
  Cache<core::DragAcceptor> m_dragList;
  std::unordered_map<std::type_index, Cache<engine::Component>> m_otherComponents;
  engine::Ref<engine::RectTransform> m_rectTransform;
  std::unordered_map<std::string, std::shared_ptr<engine::Sprite>> m_Sprites;

  std::vector<core::EventHandRegisterInfo> m_EventListeners;
  std::vector<std::unique_ptr<core::InputButtonClickRegisterInfo>> m_OnClickEvents;
  std::vector<std::unique_ptr<core::InputlongPressRegisterInfo>> m_LongPressEvents;
  std::vector<std::unique_ptr<core::InputDragRegisterInfo>> m_DragEvents;
  std::vector<std::unique_ptr<core::InputBeginDragRegisterInfo>> m_BeginDragEvents;
  std::vector<std::unique_ptr<core::InputEndDragRegisterInfo>> m_EndDragEvents;

  std::vector<engine::Ref<UIBase>> m_ChildList;
  int m_childUIIndex = 0;
  std::map<std::string, int> loadSpriteNames;
  std::vector<std::shared_ptr<IUIModelShow>> modelList;
  std::vector<UILifeCycleInterface*> m_lifeComponent;
  std::vector<engine::LifeToken> m_lifeComponentLives;  // parallel to m_lifeComponent: skips the ones gone
  // Object -> the highlight this element put on it.
  std::vector<std::pair<engine::Ref<engine::SceneObject>, engine::Ref<engine::Component>>> m_CreateCanvasDict;
  // Tweens this element started; the handle of one that ended stops nothing.
  std::vector<AnimHandle> animDataList;

 private:
  bool pathsResolved_ = false;
};

}  // namespace ui

// UIBase: identity, the object table, the typed getters and the setters.

#include "ui/ui_base.h"

#include "engine/base/log.h"
#include "resources/resource_manager.h"
#include "resources/resources_config_manager.h"
#include "ui/gui_tool.h"

namespace ui {

// The object's name is taken on first use and kept, so renaming the object later does not change
// the keys built from it.
const std::string& UIBase::UIName() {
  if (m_UIName.empty()) m_UIName = Owner().Name();
  return m_UIName;
}

// Built afresh on each call from the current name and id; before Init has set an id, the part
// after the "@" is -1.
std::string UIBase::UIEventKey() { return UIName() + "@" + std::to_string(m_UIID); }

// Name, id and table are set before OnInit, so an override can already use the getters and the
// event key. With parent key "Main@0", object "Row" and id 3, the name becomes "Main@0_Row" and
// the key "Main@0_Row@3". Without a parent key, a name set earlier stays.
void UIBase::Init(const std::optional<std::string>& UIEventKey, int id) {
  if (UIEventKey) m_UIName = *UIEventKey + "_" + Owner().Name();
  m_UIID = id;
  m_canvas = Owner().GetComponent<engine::Canvas>();
  CreateObjectTable();
  OnInit();
}

// ---- object table

const std::vector<engine::Ref<engine::SceneObject>>& UIBase::ObjectList() {
  if (!pathsResolved_) {
    // The paths are resolved once only, and what they find is appended behind entries that code
    // has put in the list; without the flag, each rebuild of the table would append them again.
    pathsResolved_ = true;
    // A path that finds nothing stays as an empty entry, reported when the table is built.
    for (const auto& path : m_objectPaths) m_objectList.emplace_back(GetPlacement().Find(path));
  }
  return m_objectList;
}

// Rebuilds the name table from the object list. The component caches cleared here are keyed by the
// same names, so an entry left over could answer for an object that the new table no longer holds
// under that name.
void UIBase::CreateObjectTable() {
  if (!m_objects) m_objects.emplace();
  m_objects->clear();
  m_images.clear();
  m_Sprites.clear();
  m_texts.clear();
  m_buttons.clear();
  m_scrollRects.clear();
  m_rawImages.clear();
  m_rectTransforms.clear();
  m_inputFields.clear();
  m_Sliders.clear();
  m_longPressList.clear();
  m_dragList.clear();
  m_otherComponents.clear();
  const auto& list = ObjectList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    engine::SceneObject* o = list[i].Get();
    if (!o) {
      engine::Debug::LogWarning(Owner().Name() + " m_objectList[" + std::to_string(i) + "] is Null !");
      continue;
    }
    // Names must be unique within one element: the first object keeps the name, and a later one
    // with the same name is logged and cannot be reached through the table.
    if (m_objects->contains(o->Name())) {
      engine::Debug::LogError("CreateObjectTable ContainsKey ->" + o->Name() + "<-");
      continue;
    }
    m_objects->emplace(o->Name(), o);
  }
}

// Only looks at the table as it stands: it is false before the table is built, and true for a
// listed name even if its object is gone. GetHasSceneObject builds the table when needed and also
// checks the object.
bool UIBase::HaveObject(const std::string& name) const { return m_objects && m_objects->contains(name); }

bool UIBase::GetHasSceneObject(const std::string& name) {
  if (!m_objects) CreateObjectTable();
  auto it = m_objects->find(name);
  return it != m_objects->end() && it->second.Get();
}

// Builds the table on first need, then throws with a different message for a name that was never
// entered and for one whose object has gone since.
engine::SceneObject& UIBase::GetSceneObject(const std::string& name) {
  if (!m_objects) CreateObjectTable();
  auto it = m_objects->find(name);
  if (it == m_objects->end())
    throw engine::Exception("UIWindowBase GetSceneObject error: " + UIName() + " dont find ->" + name + "<-");
  engine::SceneObject* o = it->second.Get();
  if (!o) throw engine::Exception("UIWindowBase GetSceneObject error: " + UIName() + " m_objects[" + name + "] is null !!");
  return *o;
}

// ---- typed getters

void UIBase::ThrowMissing(std::string_view getterName, const std::string& name) {
  // The element's key says which window or item lacks the component.
  throw engine::Exception(UIEventKey() + " " + std::string(getterName) + " ->" + name + "<- is Null !");
}

// This getter and those below share Fetch: a cached reference is used while it still yields a
// component, otherwise the child is looked up through GetSceneObject and cached again. An unknown
// name therefore throws there, before the component is searched for.
engine::RectTransform& UIBase::GetRectTransform(const std::string& name) {
  return Fetch(m_rectTransforms, name, "GetRectTransform");
}
UIBase& UIBase::GetUIBase(const std::string& name) { return Fetch(m_uiBases, name, "GetUIBase"); }
engine::Image& UIBase::GetImage(const std::string& name) { return Fetch(m_images, name, "GetImage"); }
engine::Text& UIBase::GetText(const std::string& name) { return Fetch(m_texts, name, "GetText"); }
engine::Button& UIBase::GetButton(const std::string& name) { return Fetch(m_buttons, name, "GetButton"); }
engine::InputField& UIBase::GetInputField(const std::string& name) {
  return Fetch(m_inputFields, name, "GetInputField");
}
engine::ScrollRect& UIBase::GetScrollRect(const std::string& name) {
  return Fetch(m_scrollRects, name, "GetScrollRect");
}
engine::RawImage& UIBase::GetRawImage(const std::string& name) { return Fetch(m_rawImages, name, "GetRawImage"); }
engine::Slider& UIBase::GetSlider(const std::string& name) { return Fetch(m_Sliders, name, "GetSlider"); }
core::LongPressAcceptor& UIBase::GetLongPressComp(const std::string& name) {
  return Fetch(m_longPressList, name, "GetLongPressComp");
}
core::DragAcceptor& UIBase::GetDragComp(const std::string& name) { return Fetch(m_dragList, name, "GetDragComp"); }
engine::Toggle& UIBase::GetToggle(const std::string& name) { return Fetch(m_Toggle, name, "GetToggle"); }
engine::Canvas& UIBase::GetCanvas(const std::string& name) { return Fetch(m_Canvas, name, "GetCanvas"); }

// ---- setters

void UIBase::SetText(const std::string& id, const std::optional<std::string>& content) {
  engine::Text& text = GetText(id);
  // A missing text (a language entry that is not there) shows as empty.
  std::string value = content.value_or(std::string());
  // Turns each backslash followed by the letter n into a real line break. In a\nb the pair at
  // index 1 becomes one character, and the search goes on from index 2, just behind it.
  for (std::size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
    value.replace(at, 2, "\n");
  text.text = std::move(value);
}

// These setters go through the throwing getters, so a wrong id raises an exception instead of
// being ignored.
void UIBase::SetTextColor(const std::string& id, engine::Color color) { GetText(id).color = color; }
void UIBase::SetImageColor(const std::string& id, engine::Color color) { GetImage(id).color = color; }
void UIBase::SetImageAlpha(const std::string& id, float alpha) { GetImage(id).color.a = alpha; }
void UIBase::SetImageFillAmount(const std::string& id, float value) { GetImage(id).fillAmount = value; }
void UIBase::SetInputText(const std::string& id, const std::string& text) { GetInputField(id).SetText(text); }
void UIBase::SetSlider(const std::string& id, float value) { GetSlider(id).SetValue(value); }

void UIBase::SetTextByLanguage(const std::string& textID, const std::string& contentID, UISeams::Args objs) {
  SetTextByLangeage(textID, "default", contentID, objs);
}

void UIBase::SetTextByLangeage(const std::string& textID, const std::string& moduleName,
                               const std::string& contentID, UISeams::Args objs) {
  // With no language hook installed the content is nullopt, which SetText shows as an empty text.
  SetText(textID, UISeams::get_content ? UISeams::get_content(moduleName, contentID, objs) : std::nullopt);
}

void UIBase::SetTextByLanguagePath(const std::string& textID, const std::string& languagePath, UISeams::Args objs) {
  SetText(textID, UISeams::get_content_by_key ? UISeams::get_content_by_key(languagePath, objs) : std::nullopt);
}

void UIBase::SetActive(const std::string& id, bool isShow) { GetSceneObject(id).SetActive(isShow); }
void UIBase::SetEnabeled(const std::string& id, bool enable) { GetButton(id).SetEnabled(enable); }
void UIBase::SetButtonInteractable(const std::string& id, bool enable) { GetButton(id).interactable = enable; }
void UIBase::SetWidth(const std::string& id, float width, float height) {
  GetRectTransform(id).sizeDelta = {width, height};
}
void UIBase::SetRectWidth(const std::string& id, float value, float height) {
  // The width is stored as minus twice the value, so 20 gives -40. On a rect whose anchors span
  // the parent's width, that makes it 40 narrower than the parent.
  GetRectTransform(id).sizeDelta = {-2 * value, height};
}

void UIBase::SetPosition(const std::string& id, float x, float y, float z, bool islocal) {
  auto& p = GetSceneObject(id).GetPlacement();
  if (islocal)
    p.SetLocalPosition({x, y, z});
  else
    p.SetPosition({x, y, z});
}

void UIBase::SetAnchoredPosition(const std::string& id, float x, float y) {
  GetRectTransform(id).SetAnchoredPosition({x, y});
}

void UIBase::SetScale(const std::string& id, float x, float y, float z) {
  GetSceneObject(id).GetPlacement().SetLocalScale({x, y, z});
}

engine::Vector3 UIBase::GetPosition(const std::string& name, bool islocal) {
  // A missing child gives the zero vector instead of the exception GetSceneObject would throw, so
  // a caller cannot tell it from a child at the origin.
  if (!GetHasSceneObject(name)) return {};
  const auto& p = GetSceneObject(name).GetPlacement();
  return islocal ? p.LocalPosition() : p.Position();
}

// The element's own rect, not a named child's. One given through SetRectTransform is used first;
// otherwise the owner's is found once and kept.
engine::RectTransform& UIBase::RectTransform() {
  if (!m_rectTransform) m_rectTransform = Owner().GetComponent<engine::RectTransform>();
  if (!m_rectTransform) throw engine::Exception(UIEventKey() + " RectTransform ->" + Owner().Name() + "<- is Null !");
  return *m_rectTransform;
}

void UIBase::SetSizeDelta(float w, float h) { RectTransform().sizeDelta = {w, h}; }

// ---- sprites

void UIBase::SetImageSprite(const std::string& imgName, const std::string& name, bool is_nativesize) {
  SetImageSprite(GetImage(imgName), name, is_nativesize);
}

void UIBase::SetImageSprite(engine::Image& image, const std::string& name, bool is_nativesize) {
  // An unknown resource is logged and the image keeps the sprite it has.
  if (!res::ResourcesConfigManager::GetIsExitRes(name)) {
    engine::Debug::LogError("SetImageSprite 资源不存在! ->" + name + "<-");
    return;
  }
  // Only a load that took a reference is counted, so ClearLoadSprite never gives back one it did not take.
  if (GuiTool::SetImageSprite(&image, name, is_nativesize)) ++loadSpriteNames[name];
}

// Gives back the references of each sprite name in one call: a name counted three times is
// returned with 3. Replacing an image's sprite does not lower the count, so earlier sprites stay
// counted until this runs. Clearing the map makes a second call do nothing.
void UIBase::ClearLoadSprite() {
  for (const auto& [name, count] : loadSpriteNames) res::ResourceManager::DestoryAssetsCounter(name, count);
  loadSpriteNames.clear();
}

}  // namespace ui

#pragma once
// GuideWindowBase: the overlay window of a running guide. It darkens the screen with its mask (child "mask"),
// shows the step's tip (text "Text_tip" on the panel "Tips"), and may place effects and guide pieces of its own
// on other windows' objects. The objects a step raises above the mask are raised by the window that owns them
// (UIBase::SetGuideMode); this window only darkens and points. Main thread only.

#include <boost/describe/class.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/scene/object.h"
#include "ui/ui_window_base.h"

namespace ui {

class GuideWindowBase : public UIWindowBase {
 public:
  void OnOpen() override;
  virtual void OnOpenUI() {}
  // No content hides the tip panel; otherwise it shows the text with the panel at `pos`.
  virtual void ShowTips(const std::optional<std::string>& content, engine::Vector3 pos);
  virtual void ClearTips();
  // Exactly 0 hides the mask; otherwise it shows at that opacity, its colour kept.
  virtual void SetMaskAlpha(float alpha);

  // ---- effects from the pool, under this window or on another element
  engine::SceneObject* CreateEffect(const std::string& effectName);
  engine::SceneObject* CreateEffect(const std::string& effectName, UIBase& ui, engine::Vector3 offset, bool isFollow);
  engine::SceneObject* CreateEffect(const std::string&, const std::string&, const std::string&, bool) {
    return nullptr;
  }
  void ClearEffect();

  // ---- guide pieces of this window placed on other windows' objects
  void ShowGuideUI(engine::RectTransform& guideUI, engine::SceneObject& aimUI, engine::Vector3 offset, bool isFollow);
  void ShowGuideUIByObject(const std::string& uiName, UIWindowBase& ui, const std::string& objName,
                           engine::Vector3 offset, bool isFollow);
  void ShowGuideUIByItem(const std::string& uiName, UIWindowBase& ui, const std::string& itemName,
                         engine::Vector3 offset, bool isFollow);
  void HideGuideUI(const std::string& uiName);
  void HideAllGuideUI();

  std::size_t EffectCount() const { return m_effectList.size(); }
  engine::Image* Mask() const { return m_mask.Get(); }
  engine::Text* TipText() const { return m_TipText.Get(); }
  engine::RectTransform* TipPanel() const { return m_TipTransfrom.Get(); }

  BOOST_DESCRIBE_CLASS(GuideWindowBase, (UIWindowBase), (), (), ())

 protected:
  // Where pieces go back to: the window's UI root when the template names one, else the window itself.
  engine::SceneObject& UIRoot();

  std::vector<engine::Ref<engine::SceneObject>> m_effectList;
  std::vector<engine::Ref<engine::RectTransform>> m_uiList;
  engine::Ref<engine::Image> m_mask;
  engine::Ref<engine::Text> m_TipText;
  engine::Ref<engine::RectTransform> m_TipTransfrom;
};

}  // namespace ui

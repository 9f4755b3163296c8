#pragma once
// The components on the window manager's object "UIManager":
//   UILayerManager  the UI cameras and, per camera, one parent object per window layer; places each window
//                   under its layer and in front of the others there
//   UIStackManager  one stack of open windows per layer that has one (Fixed, Normal, TopBar, PopUp)
//   UIAnimManager   runs the windows' enter and exit animations as routines and finishes the open or close
//
// Object templates name the camera entries' objects by path below the manager object; the layer manager
// resolves them on creation (the camera entry to the Camera component of the object at its path) and reports
// every one that is missing.

#include <array>
#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "ui/ui_event.h"

namespace ui {

class UIWindowBase;

struct UICameraData {
  std::string m_key;
  // Designer data: paths below the manager object.
  std::string m_rootPath;
  std::string m_cameraPath;
  std::string m_GameUILayerParentPath;
  std::string m_FixedLayerParentPath;
  std::string m_NormalLayerParentPath;
  std::string m_TopbarLayerParentPath;
  std::string m_UpperParentPath;
  std::string m_PopUpLayerParentPath;

  engine::Ref<engine::SceneObject> m_root;
  engine::Ref<engine::Camera> m_camera;  // the camera of these windows
  // Indexed by UIType: GameUI, Fixed, Normal, TopBar, Upper, PopUp.
  std::array<engine::Ref<engine::SceneObject>, 6> m_layerParents;

  engine::SceneObject* LayerParent(UIType type) const;
};
BOOST_DESCRIBE_STRUCT(UICameraData, (),
                      (m_key, m_rootPath, m_cameraPath, m_GameUILayerParentPath, m_FixedLayerParentPath,
                       m_NormalLayerParentPath, m_TopbarLayerParentPath, m_UpperParentPath, m_PopUpLayerParentPath))

class UILayerManager : public engine::Component {
 public:
  std::vector<UICameraData> UICameraList;

  // Null or empty key: the first entry. Throws on an empty list or a key no entry has.
  UICameraData& GetUICameraDataByKey(const std::string& key);
  // Parents the window under its layer of the camera entry (the given key, else the window's own) and lays it
  // out: stretched over its layer and last among its siblings, except GameUI windows, which keep x and y.
  void SetLayer(UIWindowBase& ui, const std::string& cameraKey = {});
  // Resolves the entries' paths and reports the missing objects (also run on creation).
  void ResolveCameraList();

  BOOST_DESCRIBE_CLASS(UILayerManager, (engine::Component), (UICameraList), (), ())

 protected:
  void OnCreated() override { ResolveCameraList(); }
};

class UIStackManager : public engine::Component {
 public:
  void OnUIOpen(UIWindowBase& ui);
  void OnUIClose(UIWindowBase& ui);
  // The last window of the layer's stack, null when empty; throws for layers without a stack.
  UIWindowBase* GetLastUI(UIType uiType);
  void CloseLastUIWindow(UIType uiType);
  std::size_t Count(UIType uiType);

  BOOST_DESCRIBE_CLASS(UIStackManager, (engine::Component), (), (), ())

 private:
  std::vector<engine::Ref<UIWindowBase>>* StackOf(UIType uiType);
  std::vector<engine::Ref<UIWindowBase>> m_normalStack, m_fixedStack, m_popupStack, m_topBarStack;
};

class UIAnimManager : public engine::Component {
 public:
  void StartEnterAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs);
  void EndEnterAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs);
  void StartExitAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs);
  void EndExitAnim(UIWindowBase& ui, const UICallBack& callBack, const UIParams& objs);

  BOOST_DESCRIBE_CLASS(UIAnimManager, (engine::Component), (), (), ())
};

}  // namespace ui

#pragma once
// UIModelShowTool: a 3D model inside the UI. Far away from the game's scene it builds a small rig of its own
// (a camera looking at a root object that holds an instance of the model), renders that camera into a render
// texture and hands the texture to the UI, where a raw image shows it. Several rigs may exist at once; they
// stand in a row at fixed spacing so that no camera sees another's model, and the row closes up whenever a rig
// goes. ModelRotate turns a shown model as the player drags over a UI object.
//
//   rig "UIShowModelCamera" at s_StartPosition + i * s_ShowSpace
//     "Camera"   the view, culling only the rig's layer, rendering into the rig's texture
//       "Root"   at the given place in front of the camera, facing it
//         model  a fresh (not pooled) instance of the model, on the rig's layer
//
// A rig's texture lives as long as the rig: Dispose lets it go. Main thread only.

#include <boost/describe/class.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/ui_event_system.h"
#include "ui/ui_seams.h"

namespace ui {

class UIModelShowData {
 public:
  engine::Ref<engine::SceneObject> top;
  engine::Ref<engine::SceneObject> root;
  engine::Ref<engine::SceneObject> model;
  engine::Ref<engine::Camera> camera;
  std::shared_ptr<engine::RenderTexture> renderTexture;

  // Destroys the model instance and the rig, and lets the texture go.
  void Dispose();
  // Puts a fresh instance of another model in place of this one, on the same layer.
  void ChangeModel(const std::string& modelName);
};

class UIModelShowTool {
 public:
  static inline engine::Vector3 s_ShowSpace{0, 20, 0};
  static inline std::string s_defaultLayer = "UI";
  static constexpr bool c_defaultOrthographic = true;
  static constexpr float c_defaultOrthographicSize = 0.72f;
  static constexpr float c_defaultFOV = 60;
  static inline engine::Color s_defaultBackgroundColor{0, 0, 0, 0};
  static inline engine::Vector3 s_StartPosition{5000, 5000, 5000};
  static inline engine::Vector3 s_defaultLocationPosition{0, 0, 10};
  static inline engine::Vector3 s_defaultEulerAngles{0, 180, 0};
  static inline engine::Vector3 s_defaultLocalScale{1, 1, 1};
  static inline engine::Vector3 s_defaultTexSize{512, 512, 100};
  static inline engine::Vector2 s_clippingPlanes{0.2f, 20};

  // Builds a rig; null (with an error logged) when the model cannot be made.
  static std::shared_ptr<UIModelShowData> CreateModelData(const std::string& modelName,
                                                          const std::string& layerName = s_defaultLayer,
                                                          const ModelShowOptions& options = {});
  // Rig i (in creation order) at s_StartPosition + i * s_ShowSpace.
  static void ResetModelShowPosition();
  static void DisposeModelShow(const std::shared_ptr<UIModelShowData>& data);
  // The older single-rig form, outside the list: the model, and its texture in `renderTexture`.
  static engine::SceneObject* Create(const std::string& modelName,
                                     std::shared_ptr<engine::RenderTexture>& renderTexture);
  // Lets a drag over `UIObj` turn `modelObj`.
  static void AddDrag(engine::SceneObject& UIObj, engine::SceneObject& modelObj);
  // A drag entry of an event trigger with that callback (every entry it makes is a drag entry).
  static engine::EventTrigger::Entry GetEvent(engine::PointerEvent type,
                                              engine::Multicast<engine::PointerEventData&> callback);

  static const std::vector<std::shared_ptr<UIModelShowData>>& ModelShowList() { return modelShowList; }
  // The window base's model-view slot.
  static void RegisterSlot();
  static void ResetForTests();

 private:
  static inline std::vector<std::shared_ptr<UIModelShowData>> modelShowList;
};

class ModelRotate : public engine::Component {
 public:
  float rotateSpeed = 1;
  engine::Vector2 mousePos{};  // the last pointer position of the drag

  // A drag starts where the pointer went down, not where the previous drag ended.
  void OnBeginDrag(engine::PointerEventData& eventData);
  void OnDrag(engine::PointerEventData& eventData);
  void Rotate(engine::Vector2 delta);

  BOOST_DESCRIBE_CLASS(ModelRotate, (engine::Component), (rotateSpeed), (), ())
};

}  // namespace ui

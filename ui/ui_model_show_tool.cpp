/*
 * Builds small off-scene rigs that render one model into a texture for the UI. CreateModelData
 * makes the camera, root and model, wires the texture and adds the rig to a shared list;
 * ResetModelShowPosition then places rigs by their index in that list. DisposeModelShow tears a
 * rig down, removes it and places the rest again. RegisterSlot offers the same path to windows
 * through a seam, wrapped in a view object. Create builds a rig that never enters the list, and
 * AddDrag connects pointer drags to a ModelRotate on the model.
 */
#include "ui/ui_model_show_tool.h"

#include <algorithm>

#include "core/util/expand_method.h"
#include "engine/base/log.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"
#include "engine/ui/event_trigger.h"
#include "resources/scene_object_manager.h"

namespace ui {
namespace {

// The layer's number; an unknown name falls back to the default layer, said once in the log.
int LayerOrDefault(const std::string& layerName) {
  int layer = engine::Layers::Index(layerName);
  if (layer < 0) {
    engine::Debug::LogError("UIModelShowTool: no layer named ->" + layerName + "<-; the model view uses " +
                            UIModelShowTool::s_defaultLayer);
    // The lookup can fail for the default layer too; clamping to 0 keeps the result usable as a
    // shift count for the culling mask.
    layer = std::max(0, engine::Layers::Index(UIModelShowTool::s_defaultLayer));
  }
  return layer;
}

// Parents first and places second, so `localPosition` is read relative to `parent`.
engine::SceneObject& Child(const std::string& name, engine::SceneObject& parent, engine::Vector3 localPosition) {
  engine::SceneObject& o = engine::SceneObject::Create(name);
  o.GetPlacement().SetParent(&parent, false);
  o.GetPlacement().SetLocalPosition(localPosition);
  return o;
}

// A fresh instance of the model under `root`, placed at the root, on `layer`; null when it cannot be made.
engine::SceneObject* PutModel(const std::string& modelName, engine::SceneObject& root, int layer) {
  // A throw and a null result end the same way, so callers have one failure to test for.
  engine::SceneObject* model = nullptr;
  try {
    model = res::SceneObjectManager::CreateSceneObject(modelName, nullptr, true);
  } catch (...) {
    engine::Debug::LogError("UIModelShowTool: " + engine::ExceptionText(std::current_exception()));
  }
  if (!model) return nullptr;
  auto& p = model->GetPlacement();
  // The local transform is reset after parenting, so whatever placement the instance came with is
  // dropped and the root alone decides position, turn and scale.
  p.SetParent(&root, false);
  p.SetLocalPosition({0, 0, 0});
  p.SetLocalRotation({});
  p.SetLocalScale({1, 1, 1});
  // The rig's camera culls to this one layer; a model left on another layer would not be drawn.
  core::ExpandMethod::SetLayer(*model, layer);
  return model;
}

// The view's texture at the asked size (a size below 1 is 1).
std::shared_ptr<engine::RenderTexture> MakeTexture(engine::Vector3 size) {
  // The casts cut fractions off: 512.9 becomes 512.
  return std::make_shared<engine::RenderTexture>(static_cast<int>(size.x), static_cast<int>(size.y), "UIModelShow");
}

// What the window base's model-view slot hands out: disposing it takes the rig out of the row too.
class ModelShowView final : public IUIModelShow {
 public:
  explicit ModelShowView(std::shared_ptr<UIModelShowData> data) : data_(std::move(data)) {}
  std::shared_ptr<engine::RenderTexture> Texture() const override { return data_->renderTexture; }
  // Once this has run, Texture() returns null, as the shared data has let its texture go.
  void Dispose() override { UIModelShowTool::DisposeModelShow(data_); }

 private:
  std::shared_ptr<UIModelShowData> data_;
};

}  // namespace

// ---- a rig

void UIModelShowData::Dispose() {
  // The model goes back through the manager that made it, before the rig above it is destroyed.
  // Each reference is tested, so a part that is already gone is skipped.
  if (engine::SceneObject* m = model.Get()) res::SceneObjectManager::DestroySceneObject(m);
  // The camera lets go of the texture before the rig's own reference is dropped below.
  if (engine::Camera* c = camera.Get()) c->SetTargetTexture(nullptr);
  if (engine::SceneObject* t = top.Get()) t->GetWorld().Destroy(*t);
  model.Reset();
  camera.Reset();
  root.Reset();
  top.Reset();
  // The texture goes with the rig (raw images that showed it show nothing).
  renderTexture.reset();
}

// Swaps the model but keeps the camera, root and texture, so an image showing the texture needs no
// rebinding. Without a root, as after Dispose, it does nothing.
void UIModelShowData::ChangeModel(const std::string& modelName) {
  engine::SceneObject* r = root.Get();
  if (!r) return;
  // Used only when there is no old model to take the layer from.
  int layer = engine::Layers::Index(UIModelShowTool::s_defaultLayer);
  if (engine::SceneObject* old = model.Get()) {
    layer = old->Layer();
    res::SceneObjectManager::DestroySceneObject(old);
  }
  // The old model is already gone here, so if the new one cannot be made the rig stays up with a
  // null model. The camera's mask is not touched, which is why the layer has to carry over.
  model = PutModel(modelName, *r, std::max(0, layer));
}

// ---- the tool

std::shared_ptr<UIModelShowData> UIModelShowTool::CreateModelData(const std::string& modelName,
                                                                  const std::string& layerName,
                                                                  const ModelShowOptions& options) {
  const int layer = LayerOrDefault(layerName);
  const bool orthographic = options.orthographic.value_or(c_defaultOrthographic);

  auto data = std::make_shared<UIModelShowData>();
  engine::SceneObject& top = engine::SceneObject::Create("UIShowModelCamera");
  engine::SceneObject& cameraObject = Child("Camera", top, {0, 0, 0});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.backgroundColor = options.backgroundColor.value_or(s_defaultBackgroundColor);
  // A perspective view with size 45 gets a field of view of 45; with the size left out, the two
  // defaults differ, 0.72 for the half-height and 60 for the field of view.
  camera.orthographic = orthographic;
  // The one size serves both: the orthographic half-height and, for a perspective view, the field of view.
  camera.orthographicSize = options.orthographicSize.value_or(c_defaultOrthographicSize);
  camera.fieldOfView = options.orthographicSize.value_or(c_defaultFOV);
  camera.depth = 100;
  // By default the planes are 0.2 and 20 and the root stands 10 in front of the camera, so the
  // model lies between them. A caller who moves the root further away must move the far plane as
  // well.
  camera.nearClipPlane = options.nearClippingPlane.value_or(s_clippingPlanes.x);
  camera.farClipPlane = options.farClippingPlane.value_or(s_clippingPlanes.y);
  // One bit per layer: layer 5 gives 32, and the camera draws nothing from other layers.
  camera.cullingMask = static_cast<std::int32_t>(1u << layer);

  engine::SceneObject& root = Child("Root", cameraObject, options.localPosition.value_or(s_defaultLocationPosition));
  root.GetPlacement().SetEulerAngles(options.eulerAngles.value_or(s_defaultEulerAngles));
  root.GetPlacement().SetLocalScale(options.localScale.value_or(s_defaultLocalScale));

  data->top = &top;
  data->camera = &camera;
  data->root = &root;
  data->model = PutModel(modelName, root, layer);
  if (!data->model) {
    engine::Debug::LogError("UIModelShowTool: the model ->" + modelName + "<- cannot be shown");
    // The rig is not in the list yet and has no texture, so destroying its top object is all the
    // undoing needed.
    top.GetWorld().Destroy(top);
    return nullptr;
  }
  data->renderTexture = MakeTexture(options.texSize.value_or(s_defaultTexSize));
  camera.SetTargetTexture(data->renderTexture);

  // Listed only once complete; the call below then gives the new rig the last place in the row.
  modelShowList.push_back(data);
  ResetModelShowPosition();
  return data;
}

// Positions come from the index alone. With the defaults, rig 2 stands at (5000, 5040, 5000); when
// rig 0 leaves the list, it becomes rig 1 and moves to y 5020. A listed rig whose top object is
// gone is skipped but still takes up a place.
void UIModelShowTool::ResetModelShowPosition() {
  for (std::size_t i = 0; i < modelShowList.size(); ++i)
    if (engine::SceneObject* top = modelShowList[i]->top.Get())
      top->GetPlacement().SetPosition(s_StartPosition + s_ShowSpace * static_cast<float>(i));
}

void UIModelShowTool::DisposeModelShow(const std::shared_ptr<UIModelShowData>& data) {
  if (!data) return;
  // Calling the data's own Dispose directly would leave its entry in the list and a gap in the
  // row.
  data->Dispose();
  std::erase(modelShowList, data);
  ResetModelShowPosition();
}

// The rig is not listed, so ResetModelShowPosition never moves it, and the caller gets only the
// model and the texture. On failure the caller's `renderTexture` is cleared too, so no earlier
// texture is left in it.
engine::SceneObject* UIModelShowTool::Create(const std::string& modelName,
                                             std::shared_ptr<engine::RenderTexture>& renderTexture) {
  const int layer = std::max(0, engine::Layers::Index("UI"));
  engine::SceneObject& top = engine::SceneObject::Create("UIModelShow");
  engine::SceneObject& cameraObject = Child("Camera", top, {0, 5000, 0});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.backgroundColor = {0, 0, 0, 0.019607844f};
  camera.orthographic = true;
  camera.orthographicSize = 0.72f;
  camera.depth = 100;
  camera.cullingMask = static_cast<std::int32_t>(1u << layer);
  engine::SceneObject& root = Child("Root", cameraObject, {0, 0, 100});
  root.GetPlacement().SetEulerAngles({0, 180, 0});
  engine::SceneObject* model = PutModel(modelName, root, layer);
  if (!model) {
    top.GetWorld().Destroy(top);
    renderTexture.reset();
    return nullptr;
  }
  renderTexture = MakeTexture({512, 512, 100});
  camera.SetTargetTexture(renderTexture);
  return model;
}

void UIModelShowTool::AddDrag(engine::SceneObject& UIObj, engine::SceneObject& modelObj) {
  auto& rotate = modelObj.AddComponent<ModelRotate>();
  auto* trigger = UIObj.GetComponent<engine::EventTrigger>();
  // Entries the trigger already had are dropped, so after a second call on the same `UIObj` its
  // drags turn only the newer model.
  if (trigger)
    trigger->triggers.clear();
  else
    trigger = &UIObj.AddComponent<engine::EventTrigger>();
  // Built by hand because GetEvent makes drag entries only.
  engine::EventTrigger::Entry begin{engine::kBeginDrag, {}};
  begin.callback.Add<&ModelRotate::OnBeginDrag>(&rotate, rotate.Life());
  engine::Multicast<engine::PointerEventData&> onDrag;
  onDrag.Add<&ModelRotate::OnDrag>(&rotate, rotate.Life());
  trigger->triggers.push_back(std::move(begin));
  trigger->triggers.push_back(GetEvent(engine::kDrag, std::move(onDrag)));
}

engine::EventTrigger::Entry UIModelShowTool::GetEvent(engine::PointerEvent,
                                                      engine::Multicast<engine::PointerEventData&> callback) {
  return {engine::kDrag, std::move(callback)};
}

void UIModelShowTool::RegisterSlot() {
  // Replaces whatever filled the slot before; a failed build is passed on as null, not as a view
  // without data.
  UISeams::create_model_show = [](const std::string& modelName, const std::string& layerName,
                                  const ModelShowOptions& options) -> std::shared_ptr<IUIModelShow> {
    auto data = CreateModelData(modelName, layerName, options);
    if (!data) return nullptr;
    return std::make_shared<ModelShowView>(std::move(data));
  };
}

// Forgets the rigs without destroying their scene objects.
void UIModelShowTool::ResetForTests() { modelShowList.clear(); }

// ---- turning by drag

void ModelRotate::OnBeginDrag(engine::PointerEventData& eventData) { mousePos = eventData.pressPosition; }

// Turns by the step since the last event, not by the distance from the start of the drag.
void ModelRotate::OnDrag(engine::PointerEventData& eventData) {
  const engine::Vector2 p = eventData.position;
  // A stored position at (0, 0), its initial value, counts as not set: this event only records the
  // pointer, which avoids a jump by the whole screen position.
  if (mousePos.x * mousePos.x + mousePos.y * mousePos.y < 1e-10f) {
    mousePos = p;
    return;
  }
  const engine::Vector2 delta{p.x - mousePos.x, p.y - mousePos.y};
  if (delta.x != 0 || delta.y != 0) mousePos = p;
  Rotate(delta);
}

void ModelRotate::Rotate(engine::Vector2 delta) {
  auto& placement = GetPlacement();
  const engine::Vector3 e = placement.LocalEulerAngles();
  // Only the horizontal step counts. At speed 1, a drag from x 100 to x 130 lowers the y angle by
  // 30; vertical movement changes nothing.
  placement.SetLocalEulerAngles({e.x, e.y - delta.x * rotateSpeed, e.z});
}

}  // namespace ui

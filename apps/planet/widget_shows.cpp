/*
 * Fills three demonstration windows, each opened by a status of its own. The list window hands all
 * its rows over at once and its items draw whichever row they are given. The joystick window turns
 * stick directions into a marker's movement and a line of text, and the model window puts a
 * draggable model in a raw image. Main registers the types before it loads the first scene.
 */
#include "widget_shows.h"

#include <algorithm>
#include <cstdio>

#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"
#include "ui/gui_joystick.h"
#include "ui/ui_manager.h"
#include "ui/ui_model_show_tool.h"

namespace planet {

void ScrollListShowStatus::OnEnterStatus() { OpenUI<ScrollListShowWindow>(); }
void JoyStickShowStatus::OnEnterStatus() { OpenUI<JoyStickShowWindow>(); }
void ModelViewShowStatus::OnEnterStatus() { OpenUI<ModelViewShowWindow>(); }

// ---- the scroll list

void ScrollListShowWindow::OnOpen() {
  ui::ReusingScrollRect& list = GetReusingScrollRect("List");
  list.SetItem("ScrollListShowItem");
  std::vector<ui::ReusingRow> rows(kRows);
  // Each row is a map with the single key "name", the key SetContent reads; row 0 comes first.
  for (int i = 0; i < kRows; ++i) rows[static_cast<std::size_t>(i)]["name"] = engine::Value("第 " + std::to_string(i) + " 行");
  list.SetData(std::move(rows));
}

// Sets both the text and the colour on every call, so nothing from a row shown earlier remains. A
// row without a name gets an empty label.
void ScrollListShowItem::SetContent(int index, const ui::ReusingRow& data) {
  auto it = data.find("name");
  SetText("Label", it == data.end() ? std::string() : it->second.As<std::string>());
  SetImageColor("Background", index % 2 == 0 ? engine::Color{0.2f, 0.45f, 0.8f, 1} : engine::Color{0.9f, 0.6f, 0.2f, 1});
}

// ---- the joysticks

void JoyStickShowWindow::OnOpen() {
  GetJoyStick("Stick").onJoyStick.Add<&JoyStickShowWindow::Steer>(this, Life());
  // The Rocker object must carry this component, as the result is used directly.
  GetSceneObject("Rocker").GetComponent<ui::GuiJoyStick_hide>()->onJoyStick.Add<&JoyStickShowWindow::Show>(this, Life());
}

void JoyStickShowWindow::Steer(engine::Vector3 dir) {
  engine::RectTransform& marker = GetRectTransform("Marker");
  const engine::Vector2 p = marker.AnchoredPosition();
  // Each event moves the marker up to 12 units per axis for a direction of length one, with z
  // driving the vertical. From x 475 a full push right gives 487, which is held at 480.
  marker.SetAnchoredPosition({std::clamp(p.x + dir.x * 12, -480.0f, 480.0f), std::clamp(p.y + dir.z * 12, -300.0f, 300.0f)});
}

void JoyStickShowWindow::Show(engine::Vector3 dir) {
  char text[64];
  std::snprintf(text, sizeof text, "x %.2f  z %.2f", static_cast<double>(dir.x), static_cast<double>(dir.z));
  SetText("Direction", std::string(text));
}

// ---- the model view

void ModelViewShowWindow::OnOpen() {
  ui::ModelShowOptions options;
  options.localPosition = engine::Vector3{0, 0, 5};
  // When the model cannot be shown the window stays open without one, and there is nothing to
  // drag.
  if (!SetRawImageByModelShowCamera("View", "ShowPlanet", "UI", options)) return;
  const auto& views = ui::UIModelShowTool::ModelShowList();
  // The newest entry of the shared list is taken as the model just shown.
  if (engine::SceneObject* model = views.back()->model.Get()) ui::UIModelShowTool::AddDrag(GetSceneObject("View"), *model);
}

void RegisterWidgetShows() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<ScrollListShowStatus>();
  registry.Register<JoyStickShowStatus>();
  registry.Register<ModelViewShowStatus>();
  registry.Register<ScrollListShowWindow>();
  registry.Register<ScrollListShowItem>();
  registry.Register<JoyStickShowWindow>();
  registry.Register<ModelViewShowWindow>();
}

}  // namespace planet

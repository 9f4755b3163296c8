#pragma once
// A clean window system for one test: the resource fixture's fresh world and packaged folder, holding the
// shipped "UIManager" template and the test's own window templates, the facade initialised, the window
// manager, input bus and sound slot empty.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../resources/resources_fixture.h"
#include "core/app/audio_slots.h"
#include "core/input/input_manager.h"
#include "core/input/input_proxy.h"
#include "core/app/register_types.h"
#include "engine/reflect/register_types.h"
#include "engine/base/time.h"
#include "resources/register_types.h"
#include "ui/register_types.h"
#include "ui/ui_manager.h"
#include "ui/ui_seams.h"
#include "ui/ui_system_event.h"

namespace testing_support {

inline std::string ShippedResource(const std::string& relative) {
  std::ifstream in(std::string(PLANET_TEST_SOURCE_DIR) + "/assets/Resources/" + relative, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class UiFixture : public ResourcesFixture {
 protected:
  UiFixture() {
    engine::RegisterEngineTypes();
    core::RegisterCoreTypes();
    res::RegisterResourceTypes();
    ui::RegisterUITypes();
    ResetUi();
    Put("UI/UIManager.prefab", ShippedResource("UI/UIManager.prefab"));
  }
  ~UiFixture() override { ResetUi(); }

  static void ResetUi() {
    ui::UIManager::ResetForTests();
    ui::UISeams::ResetForTests();
    core::InputManager::Clear();
    core::IInputProxyBase::SetIsActive(true);
    core::AudioSlots::Slots() = {};
    engine::Time::SetTimeScale(1);
  }

  // Lists the templates (with the manager's and any other rows) in the manifest and starts the facade.
  void Templates(const std::vector<std::pair<std::string, std::string>>& windows,
                 std::vector<std::pair<std::string, std::string>> rows = {}) {
    rows.emplace_back("uimanager", "UI/UIManager.prefab");
    for (const auto& [name, json] : windows) {
      Put("UI/" + name + ".prefab", json);
      std::string key = name;
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      rows.emplace_back(key, "UI/" + name + ".prefab");
    }
    Manifest(rows);
    res::ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }

  void Frames(int n, float dt = 1.0f / 30) {
    for (int i = 0; i < n; ++i) world->Step(dt);
  }
};

// A window template: the root carries `type` with the fields given, and each child a rectangle and the
// components named, listed as the window's named children.
inline std::string WindowTemplate(const std::string& name, const std::string& type, const std::string& fields,
                                  const std::vector<std::pair<std::string, std::string>>& children) {
  std::string paths, kids;
  for (const auto& [child, comps] : children) {
    if (!paths.empty()) paths += ",";
    paths += "\"" + child + "\"";
    if (!kids.empty()) kids += ",";
    kids += R"({"name": ")" + child + R"(", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [200, 100]}})" +
            comps + "]}";
  }
  std::string f = fields.empty() ? "" : fields + ", ";
  return R"({"name": ")" + name + R"(", "components": [{"type": "RectTransform"}, {"type": ")" + type +
         R"(", "fields": {)" + f + R"("m_objectPaths": [)" + paths + R"(]}}], "children": [)" + kids + "]}";
}

}  // namespace testing_support

/*
 * Holds small components for trying out engine parts by hand: keys that create objects and open or
 * close a window, a copy test, nested coroutines, and switching a whole subtree off and on. They
 * do not depend on each other, and RegisterTestScaffolding puts them in the type registry.
 */
#include "diagnostics/test_scaffolding.h"

#include <vector>

#include "engine/base/log.h"
#include "engine/input/input.h"
#include "engine/reflect/type_registry.h"
#include "engine/scene/scene_object.h"
#include "resources/scene_object_manager.h"
#include "ui/ui_manager.h"

namespace diag {

void RuntimeTest::OnFrame() {
  using engine::Input;
  using engine::Key;
  if (Input::GetKey(Key::A)) res::SceneObjectManager::CreateSceneObject("SceneObject");
  if (Input::GetKey(Key::B)) res::SceneObjectManager::CreateSceneObject("UItest");
  if (Input::GetKey(Key::U)) engine::Guarded("RuntimeTest: ", [] { ui::UIManager::OpenUIWindow("MianMenu"); });
  if (Input::GetKey(Key::I)) engine::Guarded("RuntimeTest: ", [] { ui::UIManager::CloseUIWindow("MianMenu", true); });
}

void TestCoroutine::OnStarted() {
  auto shared = std::make_shared<TestValue>(TestValue{"123"});
  TestHolder b{shared};
  TestHolder a{shared->Clone()};
  // Changes the original after the clone was taken, so the logged text tells whether the clone is
  // independent: "123" if it is, "312" if it shares.
  b.value->value = "312";
  engine::Debug::Log(a.value->value);
}

engine::Routine TestCoroutine::Cor1() {
  co_await engine::WaitSeconds{3};
  value = 5;
}

engine::Routine TestCoroutine::Cor2() {
  // Waits for Cor1 to finish, so the text logged is 5, after its three-second wait.
  co_await Cor1();
  engine::Debug::Log(std::to_string(value));
}

void TestTouchIndex::TestTouch() { (void)engine::Input::TouchCount(); }

void ExcuteInEditor::Reactivate() {
  // The subtree is collected first: switching objects off and on must not disturb the walk.
  std::vector<engine::SceneObject*> objects{&Owner()};
  // Walked by index because push_back may move the storage; parents come before their children.
  for (std::size_t i = 0; i < objects.size(); ++i)
    for (engine::SceneObject* child : objects[i]->GetPlacement().Children()) objects.push_back(child);
  for (engine::SceneObject* object : objects) {
    object->SetActive(false);
    object->SetActive(true);
  }
}

void RegisterTestScaffolding() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<RuntimeTest>();
  registry.Register<TestCoroutine>();
  registry.Register<TestTouchIndex>();
  registry.Register<ExcuteInEditor>();
}

}  // namespace diag

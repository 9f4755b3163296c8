// UIBase: guide paths through created items, "Panel.Item[2].Icon": plain segments name children of the
// current element's table; a segment with an index in square brackets picks among the element's created items
// by object name (counting from 0; a negative index counts back from the end of the item list).

#include <charconv>
#include <tuple>
#include <typeinfo>

#include "engine/base/log.h"
#include "engine/reflect/type_name.h"
#include "ui/ui_base.h"

namespace ui {
namespace {

std::pair<std::string, std::string> SplitFirst(const std::string& path) {
  auto dot = path.find('.');
  if (dot == std::string::npos) return {path, {}};
  return {path.substr(0, dot), path.substr(dot + 1)};
}

// Walks plain segments: each but the last names a child element, the last the object.
engine::SceneObject* WalkPlain(UIBase& from, const std::string& path) {
  UIBase* current = &from;
  std::string rest = path;
  for (auto [head, tail] = SplitFirst(rest); !tail.empty(); std::tie(head, tail) = SplitFirst(rest)) {
    current = &current->GetUIBase(head);
    rest = tail;
  }
  return &current->GetSceneObject(rest);
}

engine::SceneObject* Resolve(UIBase& element, const std::string& path) {
  auto [first, rest] = SplitFirst(path);
  const auto open = first.find('[');
  if (open == std::string::npos) {
    if (rest.empty()) return &element.GetSceneObject(first);
    return Resolve(element.GetUIBase(first), rest);
  }
  const std::string name = first.substr(0, open);
  const auto close = first.find(']', open);
  int index = 0;
  const char* begin = first.data() + open + 1;
  const char* end = first.data() + (close == std::string::npos ? first.size() : close);
  if (std::from_chars(begin, end, index).ec != std::errc()) return nullptr;
  const auto items = element.Items();
  if (index < 0) index += static_cast<int>(items.size());
  engine::Debug::Log("UIBase : Index :" + std::to_string(index) + "  firstName :" + name +
                     " m_ChildList:" + std::to_string(items.size()));
  UIBase* chosen = nullptr;
  int seen = 0;
  for (UIBase* item : items) {
    engine::Debug::Log("Item:" + item->Owner().Name());
    if (item->Owner().Name() != name) continue;
    if (seen++ == index) {
      chosen = item;
      break;
    }
  }
  if (!chosen) return nullptr;
  if (rest.empty()) return &chosen->Owner();
  auto [second, unused] = SplitFirst(rest);
  engine::Debug::Log("childName:" + second);
  if (second.find('[') != std::string::npos) return Resolve(*chosen, rest);
  engine::Debug::Log("afterNames :" + rest + "  UIBase:" + std::string(engine::SimpleNameOf(engine::DemangledName(typeid(*chosen)))));
  return WalkPlain(*chosen, rest);
}

}  // namespace

engine::SceneObject* UIBase::GetGuideDynamicCreateItem(const std::string& itemName) {
  if (itemName.empty()) {
    engine::Debug::LogError("GetGuideDynamicCreateItem itemName is Null!! ");
    return nullptr;
  }
  engine::Debug::Log("GetGuideDynamicCreateItem.itemName :" + itemName);
  engine::SceneObject* result = Resolve(*this, itemName);
  if (!result)
    engine::Debug::LogError("GetGuideDynamicCreateItem error :UIEventKey " + UIEventKey() + "itemName " + itemName);
  return result;
}

}  // namespace ui

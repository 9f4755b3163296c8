/*
 * Keeps event handlers in process-wide tables and runs them when their key is dispatched. Enum and
 * string keys each have a permanent table and a use-once table; a dispatch runs the permanent
 * handlers first, then the use-once list, and then erases that list. Handlers may add or remove
 * entries while a dispatch runs, which is why the walks look the list up again and permanent enum
 * entries stay in their map. No lock guards the tables, so calls from different threads must not
 * overlap.
 */
#include "core/events/global_event.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/log.h"

namespace core {
namespace {

using HandleList = std::vector<EventHandle>;

struct Tables {
  // Permanent entries are emptied rather than erased, so that a handler may remove keys while its own key
  // is being raised.
  std::unordered_map<EnumKey, EventHandle, EnumKeyHash> mEventDic;
  std::unordered_map<EnumKey, HandleList, EnumKeyHash> mUseOnceEventDic;
  std::map<std::string, HandleList, std::less<>> m_stringEventDic;
  std::map<std::string, HandleList, std::less<>> m_stringOnceEventDic;
};

// Built on first call, so a handler can be registered during static initialisation of another
// source file.
Tables& T() {
  static Tables tables;
  return tables;
}

bool ContainsEqual(const HandleList& list, const EventHandle& handle) {
  return std::any_of(list.begin(), list.end(), [&](const EventHandle& h) { return h.SameHandlers(handle); });
}

// Takes out the first match only; the add paths that use these lists refuse duplicates, so one is
// enough.
void RemoveEqual(HandleList& list, const EventHandle& handle) {
  auto it = std::find_if(list.begin(), list.end(), [&](const EventHandle& h) { return h.SameHandlers(handle); });
  if (it != list.end()) list.erase(it);
}

void WarnDuplicate(const std::string& key) {
  engine::Debug::LogWarning("already existing EventType: " + key + " handle: EventHandle");
}

// Every single handler of every entry, each in its own guard. The list is looked up again before each
// entry: handlers appended during the dispatch run too, and a list dropped meanwhile ends the walk.
template <class Table, class Key>
void RunEachGuarded(Table& table, const Key& key, EventArgs args) {
  for (std::size_t i = 0;; ++i) {
    auto it = table.find(key);
    if (it == table.end() || i >= it->second.size()) return;
    EventHandle entry = it->second[i];  // a copy: the list may grow while it runs
    entry.ForEachHandler([&](const auto& fn) { engine::Guarded("", [&] { fn(args); }); });
  }
}

}  // namespace

// ---- enum keys ----------------------------------------------------------------------------------

void GlobalEvent::AddEnum(const EnumKey& key, const std::string& name, const EventHandle& handle, bool once) {
  auto& t = T();
  if (!once) {
    // Permanent enum handlers merge into a single handle, with no duplicate check here, unlike the
    // lists.
    t.mEventDic[key].Combine(handle);
    return;
  }
  auto& list = t.mUseOnceEventDic[key];
  if (ContainsEqual(list, handle)) {
    WarnDuplicate(name);
    return;
  }
  list.push_back(handle);
}

// Clears the handle from both tables, so a handler added once as permanent and once as use-once
// loses both registrations.
void GlobalEvent::RemoveEnum(const EnumKey& key, const EventHandle& handle) {
  auto& t = T();
  if (auto it = t.mUseOnceEventDic.find(key); it != t.mUseOnceEventDic.end() && ContainsEqual(it->second, handle)) {
    RemoveEqual(it->second, handle);
    // Erasing the list is fine even during its own dispatch: RunEachGuarded runs a copy of the
    // entry and stops when the key is gone.
    if (it->second.empty()) t.mUseOnceEventDic.erase(it);
  }
  if (auto it = t.mEventDic.find(key); it != t.mEventDic.end()) it->second.Remove(handle);
}

void GlobalEvent::RemoveEnumKey(const EnumKey& key) {
  T().mUseOnceEventDic.erase(key);
  if (auto it = T().mEventDic.find(key); it != T().mEventDic.end()) it->second.Clear();
}

void GlobalEvent::DispatchEnum(const EnumKey& key, EventArgs args) {
  auto& t = T();
  if (auto it = t.mEventDic.find(key); it != t.mEventDic.end() && !it->second.Empty()) {
    // The reference stays valid if a handler adds other keys, since a rehash of an unordered_map
    // does not move its elements; erasing this entry would break it.
    const EventHandle& permanent = it->second;  // the raise works on the list as it stood
    engine::Guarded("", [&] { permanent.Raise(args); });
  }
  // Checked after the permanent raise, so a use-once handler that a permanent one adds to this key
  // runs in the same dispatch.
  if (!t.mUseOnceEventDic.contains(key)) return;
  RunEachGuarded(t.mUseOnceEventDic, key, args);
  // Erased by key, since a handler may have dropped the list already. If A and B are listed and A
  // adds C, all three run before this line. An entry is still listed while it runs, so adding it
  // again from inside counts as a duplicate.
  t.mUseOnceEventDic.erase(key);
}

// ---- string keys --------------------------------------------------------------------------------

void GlobalEvent::AddEvent(const std::string& eventKey, const EventHandle& handle, bool isUseOnce) {
  // Duplicates are looked for only in the chosen table, so one handle can be both permanent and
  // use-once under the same key.
  auto& table = isUseOnce ? T().m_stringOnceEventDic : T().m_stringEventDic;
  auto& list = table[eventKey];
  if (ContainsEqual(list, handle)) {
    WarnDuplicate(eventKey);
    return;
  }
  list.push_back(handle);
}

void GlobalEvent::RemoveEvent(const std::string& eventKey, const EventHandle& handle) {
  auto& t = T();
  if (auto it = t.m_stringEventDic.find(eventKey); it != t.m_stringEventDic.end()) RemoveEqual(it->second, handle);
  if (auto it = t.m_stringOnceEventDic.find(eventKey); it != t.m_stringOnceEventDic.end())
    RemoveEqual(it->second, handle);
}

void GlobalEvent::RemoveEvent(const std::string& eventKey) {
  T().m_stringEventDic.erase(eventKey);
  T().m_stringOnceEventDic.erase(eventKey);
}

void GlobalEvent::DispatchEvent(const std::string& eventKey, EventArgs args) {
  auto& t = T();
  RunEachGuarded(t.m_stringEventDic, eventKey, args);
  if (!t.m_stringOnceEventDic.contains(eventKey)) return;
  RunEachGuarded(t.m_stringOnceEventDic, eventKey, args);
  t.m_stringOnceEventDic.erase(eventKey);
}

void GlobalEvent::RemoveAllEvent() {
  T().mUseOnceEventDic.clear();
  // Cleared in place, as in RemoveEnumKey, so that a raise in progress keeps a valid entry.
  for (auto& [key, handle] : T().mEventDic) handle.Clear();
  T().m_stringEventDic.clear();
}

// ---- type keys ----------------------------------------------------------------------------------

GlobalEvent::DispatcherTable& GlobalEvent::TypeTable() {
  static DispatcherTable table;
  return table;
}

GlobalEvent::DispatcherTable& GlobalEvent::TypeOnceTable() {
  static DispatcherTable table;
  return table;
}

// Replaces the tables whole, permanent enum entries included, so it must not be called from inside
// a handler: DispatchEnum may still hold a reference to one.
void GlobalEvent::ResetForTests() {
  T() = Tables{};
  TypeTable().clear();
  TypeOnceTable().clear();
}

}  // namespace core

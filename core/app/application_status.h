#pragma once
// IApplicationStatus: the base of every application status (a screen-level mode such as home or play).
// Hooks in slot order: OnCreate, EnterStatusTestData, OnEnterStatus, OnExitStatus, OnUpdate, OnGUI,
// InChangeScene. A status keeps the windows it opened, which the status machine closes when it is left.

#include <algorithm>
#include <boost/describe/class.hpp>
#include <functional>
#include <string>
#include <vector>

#include "core/app/status_window.h"
#include "engine/scene/routine.h"
#include "engine/reflect/type_name.h"

namespace core {

class IApplicationStatus {
 public:
  using ChangSceneFinish = std::function<void()>;

  IApplicationStatus() = default;
  virtual ~IApplicationStatus() = default;
  IApplicationStatus(const IApplicationStatus&) = delete;
  IApplicationStatus& operator=(const IApplicationStatus&) = delete;

  virtual void OnCreate() {}
  virtual void EnterStatusTestData() {}
  virtual void OnEnterStatus() {}
  virtual void OnExitStatus() {}
  virtual void OnUpdate() {}
  virtual void OnGUI() {}
  // Calls `handle` once inside a guard and ends.
  virtual engine::Routine InChangeScene(ChangSceneFinish handle);

  // Windows this status opened, through the window manager.
  template <class T>
  T* OpenUI() {
    auto* window = dynamic_cast<T*>(OpenUI(engine::SimpleTypeName<T>()));
    return window;
  }
  IStatusWindow* OpenUI(const std::string& name);
  template <class T>
  void OpenUIAsync() {
    OpenUIAsync(engine::SimpleTypeName<T>());
  }
  void OpenUIAsync(const std::string& name);

  void CloseUI(IStatusWindow* ui, bool isPlayAnim = true);
  template <class T>
  void CloseUI(bool isPlayAnim = true) {
    IStatusWindow* window = FindOpenWindow(engine::SimpleTypeName<T>());
    if (!window) LogNotOpen(engine::FullTypeName<T>());
    CloseUI(window, isPlayAnim);
  }
  void CloseAllUI(bool isPlayAnim = true);

  IStatusWindow* GetUI(const std::string& name) const;
  template <class T>
  T* GetUI() const {
    IStatusWindow* w = GetUI(engine::SimpleTypeName<T>());
    return w ? &dynamic_cast<T&>(*w) : nullptr;  // a window of that name that is not a T is a cast error
  }
  // True when a window of exactly class T is open or opening.
  template <class T>
  bool IsUIOpen() const {
    for (const auto& ref : m_uiList) {
      IStatusWindow* w = ref.Get();
      if (w && typeid(*w) == typeid(T) &&
          (w->GetWindowStatus() == WindowStatus::Open || w->GetWindowStatus() == WindowStatus::OpenAnim))
        return true;
    }
    return false;
  }
  IStatusWindow* GetStatusTopUIWindow() const;
  int GetUIListCount() const { return static_cast<int>(m_uiList.size()); }
  std::vector<IStatusWindow*> GetUIList(bool isSort) const;
  // Layer first, then order among siblings; a strict weak ordering, so it is safe to sort with.
  static bool SortUIWindow(const IStatusWindow& w, const IStatusWindow& b);

 protected:
  std::vector<WindowRef> m_uiList;

 private:
  static IStatusWindow* FindOpenWindow(const std::string& name);
  static void LogNotOpen(const std::string& what);
};

// Described in its own namespace, where the registry's lookups find it.
BOOST_DESCRIBE_STRUCT(IApplicationStatus, (), ())

}  // namespace core

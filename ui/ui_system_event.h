#pragma once
// UISystemEvent: the registry of window life-cycle callbacks: per event for every window, and per event for
// the windows of one name. Several registrations of one key are joined in registration order and run as one
// call. Dispatch runs the any-window callback and then the per-name one, each in its own guard, so a throwing
// callback of the first kind does not stop the second. Main thread only.

#include <map>
#include <string>

#include "ui/ui_event.h"

namespace ui {

class UIWindowBase;

class UISystemEvent {
 public:
  static void RegisterAllUIEvent(UIEvent e, const UICallBack& CallBack);
  static void RemoveAllUIEvent(UIEvent e, const UICallBack& CallBack);
  static void RegisterEvent(const std::string& UIName, UIEvent e, const UICallBack& CallBack);
  static void RemoveEvent(const std::string& UIName, UIEvent e, const UICallBack& CallBack);
  static void Dispatch(UIWindowBase* UI, UIEvent e, const UIParams& objs);

  static void ResetForTests();

 private:
  static inline std::map<UIEvent, UICallBack> s_allUIEvents;
  static inline std::map<std::string, std::map<UIEvent, UICallBack>, std::less<>> s_singleUIEvents;
};

}  // namespace ui

#pragma once
// What the status machine needs of a window, and of the window manager, fade and memory manager that
// stand above it. The window system implements IStatusWindow (its window base) and fills StatusSlots in its
// own Init; until then a status opens no windows and a faded switch keeps its timing without drawing.

#include <boost/describe/enum.hpp>
#include <functional>
#include <string>

#include "engine/scene/object.h"

namespace core {

// The layer of a window.
enum class UIType { GameUI = 0, Fixed = 1, Normal = 2, TopBar = 3, Upper = 4, PopUp = 5 };
BOOST_DESCRIBE_ENUM(UIType, GameUI, Fixed, Normal, TopBar, Upper, PopUp)

// Where a window stands in its life.
enum class WindowStatus { Create = 0, Open = 1, Close = 2, OpenAnim = 3, CloseAnim = 4, Hide = 5 };
BOOST_DESCRIBE_ENUM(WindowStatus, Create, Open, Close, OpenAnim, CloseAnim, Hide)

class IStatusWindow {
 public:
  virtual ~IStatusWindow() = default;
  virtual const std::string& WindowName() const = 0;  // the window object's name
  virtual UIType WindowLayer() const = 0;
  virtual WindowStatus GetWindowStatus() const = 0;
  virtual int WindowSiblingIndex() const = 0;           // position among the parent's children
  virtual engine::LifeToken WindowLife() const = 0;     // expires when the window object is destroyed
  virtual std::string ToString() const { return WindowName(); }
};

// A window held by a status: reads as null once the window object is gone.
class WindowRef {
 public:
  WindowRef() = default;
  WindowRef(IStatusWindow* w) : window_(w), life_(w ? w->WindowLife() : engine::LifeToken{}) {}
  IStatusWindow* Get() const { return life_.expired() ? nullptr : window_; }
  IStatusWindow* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  friend bool operator==(const WindowRef& a, const WindowRef& b) { return a.Get() == b.Get(); }

 private:
  IStatusWindow* window_ = nullptr;
  engine::LifeToken life_;
};

using OpenedWindowCallback = std::function<void(IStatusWindow*)>;

// One slot per call the status machine makes upward.
struct StatusSlots {
  // Window manager.
  std::function<IStatusWindow*(const std::string& name)> open_window;
  std::function<void(const std::string& name, OpenedWindowCallback done)> open_window_async;
  std::function<void(IStatusWindow* window, bool play_anim)> close_window;
  std::function<IStatusWindow*(const std::string& name)> find_open_window;
  std::function<void(bool enabled)> set_event_system_enable;
  // Screen fade: darken over fade_in, then `at_dark`; after `delay` clear over fade_out, then `at_clear`.
  std::function<void(float fade_in, float delay, float fade_out, std::function<void()> at_dark,
                     std::function<void()> at_clear)>
      fade_in_to_out;
  // Memory manager.
  std::function<bool()> need_release_memory;
  std::function<void()> free_memory;
};

}  // namespace core

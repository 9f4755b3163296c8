#pragma once
// The words the window system speaks: layers, window states, life-cycle events and the callback types that
// carry them. The layer and state enumerations live in the core, because the status machine reads them too.

#include <boost/describe/enum.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/status_window.h"
#include "engine/base/multicast.h"
#include "engine/reflect/value.h"

namespace ui {

using core::UIType;
using core::WindowStatus;

enum class UIEvent : std::int32_t {
  OnOpen = 0,
  OnOpened = 1,
  OnClose = 2,
  OnClosed = 3,
  OnHide = 4,
  OnShow = 5,
  OnInit = 6,
  OnDestroy = 7,
  OnRefresh = 8,
  OnStartEnterAnim = 9,
  OnCompleteEnterAnim = 10,
  OnStartExitAnim = 11,
  OnCompleteExitAnim = 12,
};
BOOST_DESCRIBE_ENUM(UIEvent, OnOpen, OnOpened, OnClose, OnClosed, OnHide, OnShow, OnInit, OnDestroy, OnRefresh,
                    OnStartEnterAnim, OnCompleteEnterAnim, OnStartExitAnim, OnCompleteExitAnim)

// The member name of an event ("OnOpen"), its number when out of range.
std::string UIEventName(UIEvent e);

class UIWindowBase;

// The free arguments a caller hands through an open or close to its callback.
using UIParams = std::vector<engine::Value>;
using UICallBack = engine::Multicast<UIWindowBase&, const UIParams&>;
// What an enter or exit animation calls when it ends.
using UIAnimCallBack = engine::Multicast<UIWindowBase&, const UICallBack&, const UIParams&>;

// A component that lives inside a UI element and follows its life.
class UILifeCycleInterface {
 public:
  virtual ~UILifeCycleInterface() = default;
  virtual void Init(const std::optional<std::string>& UIEventKey, int id) = 0;
  virtual void Dispose() = 0;
};

}  // namespace ui

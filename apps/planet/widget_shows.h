#pragma once
// Show scenes of the widgets a game built on the framework may use: a scroll list of 100,000 rows, virtual
// joysticks and a 3D model inside a window. Each scene (assets/Scenes/*Show.json) launches the framework into
// the status of its own, which opens its window; the mouse drives them as a finger would.

#include <boost/describe/class.hpp>

#include "core/app/application_status.h"
#include "engine/math/math.h"
#include "ui/reusing_scroll_rect.h"
#include "ui/ui_window_base.h"

namespace planet {

class ScrollListShowStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
};
BOOST_DESCRIBE_STRUCT(ScrollListShowStatus, (core::IApplicationStatus), ())

class JoyStickShowStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
};
BOOST_DESCRIBE_STRUCT(JoyStickShowStatus, (core::IApplicationStatus), ())

class ModelViewShowStatus : public core::IApplicationStatus {
 public:
  void OnEnterStatus() override;
};
BOOST_DESCRIBE_STRUCT(ModelViewShowStatus, (core::IApplicationStatus), ())

// The list's rows: 100,000 of them, each showing its number; even and odd rows in two colours.
class ScrollListShowWindow : public ui::UIWindowBase {
 public:
  static constexpr int kRows = 100000;
  void OnOpen() override;
  BOOST_DESCRIBE_CLASS(ScrollListShowWindow, (ui::UIWindowBase), (), (), ())
};

class ScrollListShowItem : public ui::ReusingScrollItemBase {
 public:
  void SetContent(int index, const ui::ReusingRow& data) override;
  BOOST_DESCRIBE_CLASS(ScrollListShowItem, (ui::ReusingScrollItemBase), (), (), ())
};

// Two joysticks: the left one moves a marker across the window, the right one (hidden until touched) shows its
// direction as text.
class JoyStickShowWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  BOOST_DESCRIBE_CLASS(JoyStickShowWindow, (ui::UIWindowBase), (), (), ())

 private:
  void Steer(engine::Vector3 dir);
  void Show(engine::Vector3 dir);
};

// A planet turning inside a raw image; dragging over it turns it.
class ModelViewShowWindow : public ui::UIWindowBase {
 public:
  void OnOpen() override;
  BOOST_DESCRIBE_CLASS(ModelViewShowWindow, (ui::UIWindowBase), (), (), ())
};

void RegisterWidgetShows();

}  // namespace planet

#pragma once
// A scene to show the guide with: GuideDemo opens its window on start and starts the guide at `guideKey`
// (empty: where the stored progress says). GuideDemoWindow binds each of its buttons to the input bus, so that
// the player's clicks reach the guide as any game window's clicks do. Used by the scene "GuideDemo"; the
// shipped game does not load it.

#include <boost/describe/class.hpp>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "ui/ui_window_base.h"

namespace ui {

class GuideDemoWindow : public UIWindowBase {
 public:
  std::vector<std::string> buttons;  // named children bound as buttons
  int clicks = 0;

  void OnOpen() override;

  BOOST_DESCRIBE_CLASS(GuideDemoWindow, (UIWindowBase), (buttons), (), ())

 private:
  void OnButton(core::InputUIOnClickEvent&) { ++clicks; }
};

class GuideDemo : public engine::Component {
 public:
  std::string windowName = "GuideDemoWindow";
  std::string guideKey;

  BOOST_DESCRIBE_CLASS(GuideDemo, (engine::Component), (windowName, guideKey), (), ())

 protected:
  void OnStarted() override;
};

}  // namespace ui

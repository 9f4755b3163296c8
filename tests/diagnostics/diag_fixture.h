#pragma once
// The core fixture with a recording immediate GUI and the diagnostics back to a fresh process. GUI passes
// and per-frame steps are raised on the application's chains directly; each pass starts a fresh record.

#include <memory>
#include <vector>

#include "../core/core_fixture.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/gui_util.h"
#include "diagnostics/log_output.h"
#include "engine/ui/gui.h"
#include "engine/ui/gui_recorder.h"
#include "engine/input/input.h"

namespace testing_support {

class DiagFixture : public CoreFixture {
 protected:
  DiagFixture() {
    ResetDiagnostics();
    gui = std::make_shared<engine::RecordingGuiBackend>();
    engine::Gui::SetBackend(gui);
  }
  ~DiagFixture() override { ResetDiagnostics(); }
  static void ResetDiagnostics() {
    diag::GUIConsole::ResetForTests();
    diag::GUIUtil::ResetForTests();
    diag::Log::ResetForTests();
    engine::Gui::ResetForTests();
    engine::Input::Reset();
  }

  // One GUI pass of the application, recorded afresh.
  void Pass() {
    gui->Clear();
    core::ApplicationManager::s_OnApplicationOnGUI.Raise();
  }
  // A click on the button `text` in the next pass, then that pass and one more to show its effect.
  void ClickAndShow(const char* text) {
    gui->Click(text);
    Pass();
    Pass();
  }
  // One per-frame step with `fingers` touches on the screen.
  void Update(int fingers) {
    std::vector<engine::Touch> touches;
    for (int i = 0; i < fingers; ++i)
      touches.push_back(engine::Touch{i, {100.0f + i, 100}, {}, 0, engine::TouchPhase::Stationary, 1});
    engine::Input::InjectTouches(touches);
    engine::Input::Sample();
    core::ApplicationManager::s_OnApplicationUpdate.Raise();
  }

  std::shared_ptr<engine::RecordingGuiBackend> gui;
};

}  // namespace testing_support

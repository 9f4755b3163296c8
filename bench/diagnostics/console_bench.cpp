// One GUI pass of the open console over a long log: the pass must cost one page, not the whole log.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/app/application_manager.h"
#include "diagnostics/gui_console.h"
#include "engine/ui/gui.h"

namespace {

// Draws nothing: the bench measures the console's own work.
class NullGui final : public engine::GuiBackend {
 public:
  engine::GuiAnswer Draw(const engine::GuiElement& e) override {
    engine::GuiAnswer a;
    a.scroll = e.scroll;
    a.rect = e.rect;
    return a;
  }
};

void BM_ConsolePass(benchmark::State& state) {
  diag::GUIConsole::ResetForTests();
  diag::GUIConsole::SetMaxEntries(static_cast<std::size_t>(state.range(0)));
  diag::GUIConsole::Init();
  diag::GUIConsole::showGUI = true;
  for (int i = 0; i < state.range(0); ++i)
    diag::GUIConsole::HandleLog("line " + std::to_string(i), "", engine::LogType::Log);
  engine::Gui::SetBackend(std::make_shared<NullGui>());
  for (auto _ : state) core::ApplicationManager::s_OnApplicationOnGUI.Raise();
  engine::Gui::ResetForTests();
  diag::GUIConsole::ResetForTests();
}
BENCHMARK(BM_ConsolePass)->Arg(1000)->Arg(100000);

void BM_CaptureLine(benchmark::State& state) {
  diag::GUIConsole::ResetForTests();
  const std::string line(80, 'x');
  for (auto _ : state) diag::GUIConsole::HandleLog(line, "", engine::LogType::Log);
  diag::GUIConsole::ResetForTests();
}
BENCHMARK(BM_CaptureLine);

}  // namespace

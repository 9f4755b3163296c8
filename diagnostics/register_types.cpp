#include "diagnostics/register_types.h"

#include "core/app/application_manager.h"
#include "diagnostics/gui_console.h"
#include "diagnostics/log_output.h"

namespace diag {

void RegisterDiagnostics() {
  auto& slots = core::ApplicationManager::Slots();
  slots.gui_console_init = [] { GUIConsole::Init(); };
  slots.log_init = [](bool open) { Log::Init(open); };
}

}  // namespace diag

#pragma once
// Fills the launch's slots of the diagnostics: the on-screen console (with the FPS counter) and the engine
// log switch with its log file, and registers the peer test components. Call after the lower layers' registrations.

namespace diag {

void RegisterDiagnostics();

}  // namespace diag

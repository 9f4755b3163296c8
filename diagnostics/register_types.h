#pragma once
// Fills the launch's slots of the diagnostics: the on-screen console (with the FPS counter) and the engine
// log switch with its log file; registers the remote console's services and messages, attaches the log
// capture before the first scene, and, outside Release, arms the boot gestures that start the remote
// console. Call after the lower layers' registrations.

namespace diag {

void RegisterDiagnostics();
// The remote console's types alone (services in their fixed order, messages, invocable functions).
void RegisterConsoleTypes();

}  // namespace diag

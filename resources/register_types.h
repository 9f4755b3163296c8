#pragma once
// Registers the resource layer's component types, backs the hot-update record with the core's records and fills
// the launch's resource, hot-update-version and memory-manager slots and the status switch's memory check, so
// that the entry object initialises the facade, the core reads its packaged texts through it, the application
// version carries the content version and a switch frees memory when it is short. Call after
// core::RegisterCoreTypes().

namespace res {

void RegisterResourceTypes();

}  // namespace res

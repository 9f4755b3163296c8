#pragma once
// Registers the resource layer's component types, backs the hot-update record with the core's records and fills
// the launch's resource and hot-update-version slots, so that the entry object initialises the facade, the core
// reads its packaged texts through it and the application version carries the content version; fills the
// launch's memory-manager slot and the status switch's memory check. Call after core::RegisterCoreTypes().

namespace res {

void RegisterResourceTypes();

}  // namespace res

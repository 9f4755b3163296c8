#pragma once
// Registers the resource layer's component types, backs the hot-update record with the core's records and fills
// the launch's resource slot, so that the entry object initialises the facade and the core reads its packaged
// texts through it; fills the launch's memory-manager slot and the status switch's memory check. Call after
// core::RegisterCoreTypes().

namespace res {

void RegisterResourceTypes();

}  // namespace res

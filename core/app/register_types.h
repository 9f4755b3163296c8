#pragma once
// Registers the core's creatable types with the type registry (components, statuses, ...).
// The program calls each layer's registration once at start-up, bottom layer first.

namespace core {

void RegisterCoreTypes();

}  // namespace core

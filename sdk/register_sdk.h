#pragma once
// Wires the SDK bridge into the launch: fills the core's launch slots, registers the load hooks and the
// component types that scenes name. Called once at start-up, after the core registers its own.

namespace sdk {

void RegisterSdk();

}  // namespace sdk

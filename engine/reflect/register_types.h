#pragma once
// Registers the engine's own component types with the type registry, so that scene and template files can
// name them. The program calls each layer's registration once at start-up, bottom layer first.

namespace engine {

void RegisterEngineTypes();

}  // namespace engine

#pragma once
// Registers the peer stack's scene components (the hand-driven test client and server) with the type
// registry, so that scene and template files can name them, together with the stack's own service,
// controller and message types.

namespace peernet {

void RegisterPeernetTypes();

}  // namespace peernet

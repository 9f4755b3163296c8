#pragma once
// Registers the game-server client's codecs and transports with the type registry (so that the front can
// create them by class name) and its input events with the input bus.

namespace online {

void RegisterOnlineTypes();

}  // namespace online

#pragma once
// Registers the game-server client's codecs and transports with the type registry (so that the front can
// create them by class name) and its input events with the input bus.

namespace online {

void RegisterOnlineTypes();
// The message classes that received messages may name (part of RegisterOnlineTypes).
void RegisterOnlineMessages();
// Everything a program with a game-server connection needs: the types above, the SDK facade's start of the
// real-name manager, and the online controllers' set-ups as after-first-scene load hooks.
void RegisterOnlineServices();

}  // namespace online

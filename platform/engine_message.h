#pragma once
// Messages from the Java side to the engine: an object name, a method name and one text. They may be sent
// from any thread; each is delivered on the main thread at the start of the next frame (through
// engine::World::Post), to every component of the first active object of that name whose registered type
// has a method of that name taking one text. No receiver is logged as an error and dropped, as the engine
// would do.

#include <functional>
#include <string>

namespace platform {

void SendEngineMessage(std::string object_name, std::string method, std::string text);

// Delivers at once, on the calling (main) thread. Returns how many components received it.
int DeliverEngineMessage(const std::string& object_name, const std::string& method, const std::string& text);

// Runs `work` on the main thread `frames` frames from now (at least the next frame), as the Java side's
// delayed answers arrive. Nothing runs without a current world.
void AfterFrames(int frames, std::function<void()> work);

}  // namespace platform

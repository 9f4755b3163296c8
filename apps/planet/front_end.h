#pragma once
// The front end the game runs with: the desktop window where the desktop backend is built and a display is
// there, else none (headless). Headless is what tests and --frames runs get unless a screenshot is asked for.

#include <memory>
#include <string>

#include "options.h"

namespace engine {
class World;
}

namespace planet {

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // After the loop: what the front end was asked for and could not do (a screenshot not saved), or empty.
  virtual std::string Problem() const = 0;
};

// Null when the game runs headless. Sets `error` (and returns null) only when the options need a window that
// cannot be had; a window that merely cannot open is logged and the game runs headless.
std::unique_ptr<FrontEnd> OpenFrontEnd(engine::World& world, const Options& options, std::string& error);

}  // namespace planet

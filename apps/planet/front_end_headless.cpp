/*
 * Opens no window and always returns null, setting an error only when a screenshot was asked for.
 */
#include "front_end.h"

namespace planet {

std::unique_ptr<FrontEnd> OpenFrontEnd(engine::World&, const Options& options, std::string& error) {
  if (!options.screenshot.empty())
    error = options.headless ? "--screenshot needs the window, which --headless turns off"
                             : "no screenshot: this build has no desktop front end (SDL2 was not found)";
  return nullptr;
}

}  // namespace planet

#pragma once
// The game's start of a hot update, for `--hot-update URL`: as the prepare flow would, it runs only when the
// game loads from asset bundles (packaged resources have nothing to update). The run goes on beside the game,
// which keeps its current set until the run switches over; every end of the run is logged, and a failed one
// leaves the game as it was.

#include <string>

namespace planet {

void StartHotUpdate(const std::string& url);

}  // namespace planet

#include "options.h"

#include <charconv>

namespace planet {

const char* Usage() {
  return "usage: planet [--headless] [--frames N] [--scene NAME] [--data-root DIR] [--assets DIR]\n"
         "              [--android FILE] [--input FILE] [--hot-update URL]\n"
         "  --headless       run without a window (the default where no display is available)\n"
         "  --frames N       stop after N frames (stepped at the target frame rate, without waiting)\n"
         "  --scene NAME     the first scene, assets/Scenes/NAME.json (default Main)\n"
         "  --data-root DIR  where preferences, records and logs are written\n"
         "  --assets DIR     the packaged content folder\n"
         "  --android FILE   what the stood-in Android side answers (a JSON scenario)\n"
         "  --input FILE     plays a scripted input file (taps, drags, clicks, keys, waits; see README);\n"
         "                   the exit status is 3 when one of its expectations failed\n"
         "  --hot-update URL fetch newer asset bundles from the server at URL while the game runs\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string_view>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      auto v = value(a);
      if (!v) return std::nullopt;
      std::int64_t n = -1;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      if (ec != std::errc{} || end != v->data() + v->size() || n < 0) {
        error = "--frames needs a whole number, not \"" + std::string(*v) + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--scene" || a == "--data-root" || a == "--assets" || a == "--android" || a == "--input") {
      auto v = value(a);
      if (!v) return std::nullopt;
      (a == "--scene"       ? o.scene
       : a == "--data-root" ? o.data_root
       : a == "--assets"    ? o.assets
       : a == "--android"   ? o.android
                            : o.input) = std::string(*v);
    } else if (a == "--hot-update") {
      auto v = value(a);
      if (!v) return std::nullopt;
      o.hot_update = std::string(*v);
    } else {
      error = "unknown argument \"" + std::string(a) + "\"";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace planet

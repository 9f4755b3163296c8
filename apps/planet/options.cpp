/*
 * Turns the command line into an Options value in one pass from left to right. A flag sets its
 * field, and an option with a value takes the argument after it. Numbers and the window size are
 * checked here, while names, paths and addresses are stored as given for later code to judge. The
 * first argument that does not parse fills the error text and ends the pass with no result, which
 * main answers with that text, the usage and exit status 2. When an option is repeated, the last
 * one counts.
 */
#include "options.h"

#include <charconv>
#include <cstdlib>

namespace planet {
namespace {

// "WxH" with both between 16 and 16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  // Splits at the first x, so "540x960" gives 540 and 960. In "540x960x2" the second part is
  // "960x2", whose number ends before its last character, and the size is refused.
  const auto x = text.find('x');
  if (x == std::string_view::npos) return false;
  auto whole = [](std::string_view part, int& out) {
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), out);
    // The number must fill its part completely, so an empty part, trailing letters, or a value too
    // large for an int are all refused. The width may already be written when the height fails;
    // ParseOptions then drops the whole Options value.
    return ec == std::errc{} && end == part.data() + part.size() && out >= 16 && out <= 16384;
  };
  return whole(text.substr(0, x), width) && whole(text.substr(x + 1), height);
}

}  // namespace

// Main prints this to stdout for --help and to stderr below a parse error. The text is written by
// hand, so a new option needs its lines here, a branch in ParseOptions and a field in Options.
const char* Usage() {
  return "usage: planet [--headless] [--frames N] [--scene NAME] [--data-root DIR] [--assets DIR]\n"
         "              [--android FILE] [--hot-update URL] [--input FILE] [--screenshot FILE] [--window WxH]\n"
         "              [--language NAME] [--quick-launch] [--replay NAME] [--state-hash]\n"
         "  --headless       run without a window (the default where no display is available, and with\n"
         "                   --frames unless a screenshot is asked for)\n"
         "  --frames N       stop after N frames (stepped at the target frame rate, without waiting)\n"
         "  --screenshot FILE  save the last frame as a PNG (opens the window; with --frames N, frame N,\n"
         "                   or the last one when the game quits sooner)\n"
         "  --window WxH     the window's size in pixels (default: the screen fitted to the display)\n"
         "  --scene NAME     the first scene, assets/Scenes/NAME.json (default Main)\n"
         "  --data-root DIR  where preferences, records and logs are written\n"
         "  --assets DIR     the packaged content folder\n"
         "  --android FILE   what the stood-in Android side answers (a JSON scenario)\n"
         "  --hot-update URL fetch newer asset bundles from the server at URL while the game runs\n"
         "  --language NAME  the device's language, as the game reads it: English, ChineseSimplified, ...\n"
         "                   (default: from LANG; the game shows it when it has tables for it, else English)\n"
         "  --input FILE     plays a scripted input file (taps, drags, clicks, keys, waits; see README);\n"
         "                   the exit status is 3 when one of its expectations failed\n"
         "  --console-bind ADDRESS  where the remote console listens once a boot gesture starts it\n"
         "                   (default every local address)\n"
         "  --console-port N the remote console's port instead of its settings' (0: one the system chooses)\n"
         "  --quick-launch   with a scene of the alternative launch (MainDevelop): start recording at once,\n"
         "                   without the developer menu\n"
         "  --replay NAME    with such a scene: replay the recorded run NAME (DevelopReplay/NAME.*), as the\n"
         "                   developer menu's button would\n"
         "  --state-hash     at the end, log hashes of the planets' vertices, the statuses reached and the\n"
         "                   preferences (a recorded run and its replay log the same)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string_view>& args, std::string& error) {
  Options o;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    // Moves i onto the value, so the loop's own step then goes past it. The next argument is taken
    // as it stands, even when it begins with dashes. Without one the error is set here, and
    // callers only have to return.
    auto value = [&](std::string_view name) -> std::optional<std::string_view> {
      if (i + 1 >= args.size()) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--quick-launch") {
      o.quick_launch = true;
    } else if (a == "--state-hash") {
      o.state_hash = true;
    } else if (a == "--replay") {
      auto v = value(a);
      if (!v) return std::nullopt;
      o.replay = std::string(*v);
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on after --help, so a bad argument later in the line still ends in an error.
      o.help = true;
    } else if (a == "--frames") {
      auto v = value(a);
      if (!v) return std::nullopt;
      std::int64_t n = -1;
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
      // Zero is accepted. Negative numbers are refused because -1 in the field already means
      // running until the game quits.
      if (ec != std::errc{} || end != v->data() + v->size() || n < 0) {
        error = "--frames needs a whole number, not \"" + std::string(*v) + "\"";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--window") {
      auto v = value(a);
      if (!v) return std::nullopt;
      // The checks leave 0 unreachable from the command line, which keeps it free to mean a size
      // fitted to the display.
      if (!ParseSize(*v, o.window_width, o.window_height)) {
        error = "--window needs a size like 540x960, not \"" + std::string(*v) + "\"";
        return std::nullopt;
      }
    } else if (a == "--scene" || a == "--data-root" || a == "--assets" || a == "--android" || a == "--screenshot" ||
               a == "--input" || a == "--language") {
      auto v = value(a);
      if (!v) return std::nullopt;
      (a == "--scene"       ? o.scene
       : a == "--data-root" ? o.data_root
       : a == "--assets"    ? o.assets
       : a == "--android"   ? o.android
       : a == "--input"     ? o.input
       : a == "--language"  ? o.language
                            : o.screenshot) = std::string(*v);
    } else if (a == "--console-bind") {
      auto v = value(a);
      if (!v) return std::nullopt;
      o.console_bind = std::string(*v);
    } else if (a == "--console-port") {
      auto v = value(a);
      if (!v) return std::nullopt;
      const std::string text(*v);
      char* end = nullptr;
      const long port = std::strtol(text.c_str(), &end, 10);
      // The end pointer must have reached the terminator, so "80a" is refused. A number too large
      // for a long is clamped by strtol to the largest long and fails the upper limit.
      if (text.empty() || *end != '\0' || port < 0 || port > 65535) {
        error = "--console-port needs a port number, not \"" + text + "\"";
        return std::nullopt;
      }
      o.console_port = static_cast<int>(port);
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

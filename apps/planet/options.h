#pragma once
// The game's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace planet {

struct Options {
  bool headless = false;
  std::int64_t frames = -1;  // -1: until quit
  std::string scene = "Main";
  std::string data_root;     // empty: the default writable root
  std::string assets;        // empty: the default packaged content
  std::string android;       // the Android stand-in's scenario file; empty: its defaults
  std::string console_bind;  // the remote console's listening address; empty: every local address
  int console_port = -1;     // the remote console's port; -1: its settings' port
  std::string screenshot;    // a PNG of the last frame goes here (needs the window)
  int window_width = 0;      // the window's size; 0: fitted to the display
  int window_height = 0;
  std::string hot_update;    // the hot-update server's base URL; empty: no hot update
  std::string input;         // a scripted input file to play; empty: none
  std::string language;      // the device language the game is told ("English"); empty: from LANG
  bool quick_launch = false;  // the developer menu's normal start, without the menu (the alternative launch)
  std::string replay;        // a recorded run the developer menu replays at once (the alternative launch)
  bool state_hash = false;   // log hashes of the planets, the statuses reached and the preferences at the end
  bool help = false;
};

// Parses the arguments after the program name; an error message when they do not parse.
std::optional<Options> ParseOptions(const std::vector<std::string_view>& args, std::string& error);
const char* Usage();

}  // namespace planet

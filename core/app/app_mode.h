#pragma once
// AppMode: how the application runs. Outside Release the diagnostics are on (on-screen console, FPS
// counter, the statuses' test data and the developer checks).

#include <boost/describe/enum.hpp>
#include <string>
#include <string_view>

namespace core {

enum class AppMode { Developing = 0, QA = 1, Release = 2 };
BOOST_DESCRIBE_ENUM(AppMode, Developing, QA, Release)

std::string_view AppModeName(AppMode mode);

// A member name in exact case, or a decimal number naming one of the members ("0" to "2"); blanks around
// the text are ignored. Anything else throws engine::Exception with the text framed "->" "<-".
// Numbers outside the members are refused: a mode that is none of the three would switch diagnostics on
// in a shipped build.
AppMode ParseAppMode(std::string_view text);

}  // namespace core

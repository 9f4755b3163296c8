#pragma once
// The text of the most recent OpenSSL failure on this thread, for error messages: `what` followed by the
// library's own reason when it left one. Clears the thread's error queue so that a later failure does not
// report this one's reason.

#include <string>
#include <string_view>

namespace platform {

std::string OpenSslErrorText(std::string_view what);

}  // namespace platform

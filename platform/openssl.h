#pragma once
// What every user of the crypto library in this process shares.
//
// Providers: loading any provider explicitly turns off the library's automatic default one, so the process
// loads both the default and the legacy provider (DES lives in the latter) once, before its first
// cipher, digest or random call. Doing it lazily from whichever thread came first raced with calls on other
// threads, which then failed with "unsupported". Every wrapper calls UseOpenSsl() first; it is cheap after the
// first call and safe from any thread.
//
// Error text: the most recent failure on this thread, for error messages: `what` followed by the library's
// own reason when it left one. Clears the thread's error queue so that a later failure does not report this
// one's reason.

#include <string>
#include <string_view>

namespace platform {

// True when the legacy provider is there (DES); the default one is always needed and assumed.
bool UseOpenSsl();

std::string OpenSslErrorText(std::string_view what);

}  // namespace platform

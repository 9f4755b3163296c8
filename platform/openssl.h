#pragma once
// What every user of the crypto library in this process shares.
//
// Providers: loading any provider explicitly turns off the library's automatic default one, so the process
// loads the default provider itself, once, before its first cipher, digest or random call. Doing it lazily
// from whichever thread came first raced with calls on other threads, which then failed with "unsupported":
// main() calls UseOpenSsl() before it starts a thread, and every wrapper calls it again (cheap after the first
// call, safe from any thread). The legacy provider (DES) is loaded on the first use of a legacy cipher only.
//
// Error text: the most recent failure on this thread, for error messages: `what` followed by the library's
// own reason when it left one. Clears the thread's error queue so that a later failure does not report this
// one's reason.

#include <string>
#include <string_view>

namespace platform {

void UseOpenSsl();
// UseOpenSsl, and the legacy provider; true when it is there (DES).
bool UseLegacyCiphers();

std::string OpenSslErrorText(std::string_view what);

}  // namespace platform

/*
 * Pops the earliest queued OpenSSL error, appends its text after a colon, and discards whatever
 * errors remain queued.
 */
#include "platform/openssl_error.h"

#include <openssl/err.h>

namespace platform {

std::string OpenSslErrorText(std::string_view what) {
  std::string text(what);
  unsigned long code = ERR_get_error();
  if (code != 0) {
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    text += ": ";
    text += buffer;
  }
  ERR_clear_error();
  return text;
}

}  // namespace platform

#include "platform/openssl.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace platform {

bool UseOpenSsl() {
  // Kept loaded until the process ends: the ciphers fetched from them are used until then.
  static const bool legacy = [] {
    OSSL_PROVIDER_load(nullptr, "default");
    const bool loaded = OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    ERR_clear_error();
    return loaded;
  }();
  return legacy;
}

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

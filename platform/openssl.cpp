#include "platform/openssl.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace platform {

namespace {
OSSL_PROVIDER* StandardProvider() {
  // Held until the process ends (the ciphers fetched from it are used until then).
  static OSSL_PROVIDER* const provider = [] {
    OSSL_PROVIDER* p = OSSL_PROVIDER_load(nullptr, "default");
    ERR_clear_error();
    return p;
  }();
  return provider;
}
}  // namespace

void UseOpenSsl() { StandardProvider(); }

bool UseLegacyCiphers() {
  // Loaded only by the first user of a legacy cipher: most runs never need it. The default provider is loaded
  // explicitly first, so adding this one later takes nothing from calls already running on other threads.
  static OSSL_PROVIDER* const legacy = [] {
    StandardProvider();
    OSSL_PROVIDER* p = OSSL_PROVIDER_load(nullptr, "legacy");
    ERR_clear_error();
    return p;
  }();
  return legacy != nullptr;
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

#include "platform/openssl.h"

#include <openssl/err.h>
#include <openssl/provider.h>

namespace platform {

bool UseOpenSsl() {
  // Held until the process ends (the ciphers fetched from them are used until then), and held here so that
  // they stay reachable rather than look leaked.
  struct Providers {
    OSSL_PROVIDER* standard = nullptr;
    OSSL_PROVIDER* legacy = nullptr;
  };
  static const Providers providers = [] {
    Providers p;
    p.standard = OSSL_PROVIDER_load(nullptr, "default");
    p.legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    ERR_clear_error();
    return p;
  }();
  return providers.legacy != nullptr;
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

/*
 * Opens libcurl at run time and fills a table of function pointers through which the HTTP client
 * calls it. Curl runs Load once, and Load hands out the table only when Bind has found each name.
 * A failure is kept as null and not retried, so callers must test the result before using it.
 */
#include "engine/net/curl_api.h"

#include <dlfcn.h>

#include <string>

#include "engine/base/log.h"

namespace engine::detail {
namespace {

// F is deduced from the table's field, so the symbol is cast to the signature the curl header
// declares.
template <class F>
bool Bind(void* library, const char* name, F& slot) {
  slot = reinterpret_cast<F>(::dlsym(library, name));
  return slot != nullptr;
}

const CurlApi* Load() {
  static CurlApi api{};
  // RTLD_NOW makes unresolved functions fail here rather than in the middle of a request;
  // RTLD_LOCAL keeps the library's symbols from resolving references in libraries loaded later.
  void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = ::dlerror();
    Debug::LogError(std::string("HTTP: libcurl could not be loaded: ") + (why ? why : "libcurl.so.4"));
    return nullptr;
  }
  // The chain stops at the first missing name and leaves the later slots null, so a partly filled
  // table must not be returned.
  const bool all = Bind(library, "curl_global_init", api.global_init) &&
                   Bind(library, "curl_global_cleanup", api.global_cleanup) &&
                   Bind(library, "curl_easy_init", api.easy_init) && Bind(library, "curl_easy_setopt", api.easy_setopt) &&
                   Bind(library, "curl_easy_getinfo", api.easy_getinfo) &&
                   Bind(library, "curl_easy_perform", api.easy_perform) &&
                   Bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                   Bind(library, "curl_easy_strerror", api.easy_strerror) &&
                   Bind(library, "curl_slist_append", api.slist_append) &&
                   Bind(library, "curl_slist_free_all", api.slist_free_all) &&
                   Bind(library, "curl_multi_init", api.multi_init) &&
                   Bind(library, "curl_multi_setopt", api.multi_setopt) &&
                   Bind(library, "curl_multi_add_handle", api.multi_add_handle) &&
                   Bind(library, "curl_multi_remove_handle", api.multi_remove_handle) &&
                   Bind(library, "curl_multi_perform", api.multi_perform) &&
                   Bind(library, "curl_multi_info_read", api.multi_info_read) &&
                   Bind(library, "curl_multi_poll", api.multi_poll) &&
                   Bind(library, "curl_multi_cleanup", api.multi_cleanup);
  if (!all) {
    Debug::LogError("HTTP: libcurl lacks a function the client needs");
    return nullptr;
  }
  return &api;  // the library stays loaded: its handles live until the process ends
}

}  // namespace

// Initialising a local static is thread-safe: the loader thread and a worker may both call first,
// and one waits for the other's load.
const CurlApi* Curl() {
  static const CurlApi* api = Load();
  return api;
}

}  // namespace engine::detail

#pragma once
// CurlApi: the libcurl functions the HTTP client uses, loaded with dlopen on the first request rather than
// linked, so that a run that never sends one (most headless runs, the tests) does not load libcurl and the two
// dozen libraries it pulls in (TLS, Kerberos, LDAP, ...).

#define CURL_DISABLE_TYPECHECK  // the type-checking macros would stand in for the function names below
#include <curl/curl.h>

namespace engine::detail {

struct CurlApi {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The functions, loaded on the first call and kept for the process's life; null (and a logged error, once)
// when libcurl cannot be loaded or lacks one of them.
const CurlApi* Curl();

}  // namespace engine::detail

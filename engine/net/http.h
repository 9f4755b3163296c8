#pragma once
// Http: the engine's HTTP client, stepped once per frame on the main thread.
//
// A request starts at once (once the HTTP library is loaded, which the first request begins on a worker thread)
// and makes progress only inside Http::Poll, which the loop calls every frame (tests
// call it in a loop, with Http::Wait between calls to sleep until the network has something). These run on
// the main thread: there are no client threads, and every result is read there. A worker thread that must
// wait for its answer (an upload) uses SendAndWait, which blocks that thread only.
//
// The handle (HttpRequest) owns the request: dropping a handle that is still running cancels it, and
// Http::Shutdown cancels everything; after either, no transfer of it remains.
//
// Only http and https are spoken, redirects included, so a URL or a redirect from outside cannot reach local
// files or other protocols. Request headers are checked: a name or value that would split the header
// (CR, LF) fails the request before anything is sent.
//
// Failures are reported on the handle: `error` is the client's text for a network failure, a time-out or an
// HTTP error status (>= 400); the response body is kept in every case.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequestDesc {
  std::string method = "GET";
  std::string url;
  std::string body;  // sent as it is when not empty or when the method is POST
  std::vector<HttpHeader> headers;
  double timeoutSeconds = 0;          // the whole request; 0 waits for ever
  std::size_t maxResponseBytes = 0;   // a bound on the body; 0 for none
  // When set, the body is written to this file (created or emptied first) as it arrives instead of being kept:
  // text() and bytes() are then empty. After a failure the file holds what came; removing it is the caller's.
  std::string bodyFile;
  // A PEM file of the certificate authorities that https peers must chain to, in place of the system's
  // store (a deployment's own CA, or a test CA); empty for the system's.
  std::string caFile;
};

namespace detail {
struct HttpTransfer;
}

class HttpRequest {
 public:
  HttpRequest() = default;
  ~HttpRequest();
  HttpRequest(HttpRequest&&) noexcept = default;
  HttpRequest& operator=(HttpRequest&& other) noexcept;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  explicit operator bool() const { return t_ != nullptr; }

  bool isDone() const;
  // Empty while running and after success.
  const std::string& error() const;
  long responseCode() const;  // 0 until a response arrived
  std::string text() const;
  std::span<const std::uint8_t> bytes() const;
  // The last value of the header of that name, matched without regard to letter case.
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const std::vector<HttpHeader>& responseHeaders() const;
  // Download progress from 0 to 1 (1 once done; 0 until the size is known).
  float progress() const;
  float uploadProgress() const;

  // Cancels a running request; it is then done with an error.
  void Abort();

 private:
  friend class Http;
  explicit HttpRequest(std::shared_ptr<detail::HttpTransfer> t) : t_(std::move(t)) {}
  std::shared_ptr<detail::HttpTransfer> t_;
};

class Http {
 public:
  static HttpRequest Send(HttpRequestDesc desc);
  static HttpRequest Get(std::string url, double timeoutSeconds = 0);
  // A URL-encoded form ("application/x-www-form-urlencoded"), fields in the given order.
  static HttpRequest PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                              double timeoutSeconds = 0);
  // A body built by the caller, with its content type and any further headers.
  static HttpRequest Post(std::string url, std::string body, std::string contentType,
                          std::vector<HttpHeader> headers = {}, double timeoutSeconds = 0);

  // The request run to its end on the calling thread, for worker threads (uploads): safe on any thread, it
  // shares nothing with the frame-stepped requests. The handle comes back done.
  static HttpRequest SendAndWait(HttpRequestDesc desc);

  // Starts loading the HTTP library on a worker thread now, for a program that will send a request soon: a
  // request sent before it is loaded waits (in Poll) instead of starting at once. Any thread; once is enough.
  static void Preload();
  // From now on a request does not start the library's load itself: it waits until Preload (or a Wait,
  // which means someone is blocked on a result) loads it. For a program with more urgent work at its start:
  // the game loads the library once its first frame is done, so a run of one frame never loads it.
  static void DeferLoading();

  // Moves every transfer on and completes the finished ones. Main thread, once a frame.
  static void Poll();
  // Sleeps until a transfer has something to do or `milliseconds` pass; for tests and tools.
  static void Wait(int milliseconds);
  // Cancels every request (each is done with an error) and frees the client. A later request starts it again.
  static void Shutdown();
  static std::size_t ActiveCount();

  static std::string UrlEncode(std::string_view text);
};

}  // namespace engine

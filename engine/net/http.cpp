#include "engine/net/http.h"

#include "engine/net/curl_api.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace engine {
namespace detail {

struct HttpTransfer {
  CURL* easy = nullptr;  // set while running
  curl_slist* headers = nullptr;
  HttpRequestDesc desc;

  std::string body;  // the response, unless it goes to a file
  std::FILE* file = nullptr;  // desc.bodyFile while open
  std::size_t received = 0;
  std::string fileError;
  std::vector<HttpHeader> responseHeaders;
  std::string statusLine;
  std::string error;
  long code = 0;
  bool done = false;
  bool overLimit = false;
  float progress = 0;
  float uploadProgress = 0;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace detail

namespace {

using detail::Curl;

using detail::HttpTransfer;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) {
    s.remove_suffix(1);
  }
  return s;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A header name is an HTTP token; a value has no line breaks or NULs.
bool IsValidHeader(const HttpHeader& h) {
  if (h.name.empty()) return false;
  for (unsigned char c : h.name) {
    if (c <= 32 || c >= 127 || c == ':') return false;
  }
  return h.value.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  std::size_t n = size * count;
  if (t->desc.maxResponseBytes && t->received + n > t->desc.maxResponseBytes) {
    t->overLimit = true;
    return 0;  // makes the transfer fail
  }
  t->received += n;
  if (!t->file) {
    t->body.append(data, n);
    return n;
  }
  if (std::fwrite(data, 1, n, t->file) != n) {
    t->fileError = "cannot write " + t->desc.bodyFile + ": " + std::strerror(errno);
    return 0;
  }
  return n;
}

// Opens the body file of a request that has one; false (with the reason as the request's error) when it cannot.
bool OpenBodyFile(HttpTransfer& t) {
  if (t.desc.bodyFile.empty()) return true;
  t.file = std::fopen(t.desc.bodyFile.c_str(), "wb");
  if (t.file) return true;
  t.error = "cannot write " + t.desc.bodyFile + ": " + std::strerror(errno);
  t.done = true;
  return false;
}

void CloseBodyFile(HttpTransfer& t) {
  if (!t.file) return;
  if (std::fclose(t.file) != 0 && t.fileError.empty())
    t.fileError = "cannot write " + t.desc.bodyFile + ": " + std::strerror(errno);
  t.file = nullptr;
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<HttpTransfer*>(user);
  std::size_t n = size * count;
  std::string_view line = Trim(std::string_view(data, n));
  if (line.rfind("HTTP/", 0) == 0) {
    // A new response begins (after a redirect or an interim 100): only the last one's headers count.
    t->statusLine = std::string(line);
    t->responseHeaders.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    t->responseHeaders.push_back(
        {std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1)))});
  }
  return n;
}

int OnProgress(void* user, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
  auto* t = static_cast<HttpTransfer*>(user);
  if (dlTotal > 0) t->progress = std::clamp(static_cast<float>(dlNow) / static_cast<float>(dlTotal), 0.f, 1.f);
  if (ulTotal > 0) t->uploadProgress = std::clamp(static_cast<float>(ulNow) / static_cast<float>(ulTotal), 0.f, 1.f);
  return 0;
}

std::string CheckHeaders(const HttpRequestDesc& d) {
  for (const auto& h : d.headers) {
    if (!IsValidHeader(h)) return "Invalid request header ->" + h.name + "<-";
  }
  return "";
}

// Sets up an easy handle for the transfer; null when libcurl cannot make one.
CURL* Configure(HttpTransfer& t) {
  CURL* easy = Curl()->easy_init();
  if (!easy) return nullptr;
  t.easy = easy;
  const auto& d = t.desc;
  Curl()->easy_setopt(easy, CURLOPT_URL, d.url.c_str());
  Curl()->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  Curl()->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl()->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  Curl()->easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
  Curl()->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  Curl()->easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
  Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnBody);
  Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &t);
  Curl()->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
  Curl()->easy_setopt(easy, CURLOPT_HEADERDATA, &t);
  Curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  Curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, &t);
  Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  if (!d.caFile.empty()) Curl()->easy_setopt(easy, CURLOPT_CAINFO, d.caFile.c_str());
  if (d.timeoutSeconds > 0) {
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(1.0, d.timeoutSeconds * 1000.0)));
  }
  bool post = EqualsIgnoreCase(d.method, "POST");
  if (post || !d.body.empty()) {
    Curl()->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(d.body.size()));
    Curl()->easy_setopt(easy, CURLOPT_POSTFIELDS, d.body.data());
    t.headers = Curl()->slist_append(t.headers, "Expect:");  // no 100-continue round trip
  }
  if (!post && !EqualsIgnoreCase(d.method, "GET")) Curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, d.method.c_str());
  if (EqualsIgnoreCase(d.method, "HEAD")) Curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
  for (const auto& h : d.headers) {
    std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    t.headers = Curl()->slist_append(t.headers, line.c_str());
  }
  if (t.headers) Curl()->easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
  return easy;
}

void Fail(HttpTransfer& t, std::string why) {
  t.error = std::move(why);
  t.done = true;
}

// Reads the outcome of a finished transfer; the handle is still set.
void Complete(HttpTransfer& t, CURLcode result) {
  Curl()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.code);
  t.done = true;
  t.progress = 1;
  t.uploadProgress = 1;
  CloseBodyFile(t);
  if (!t.fileError.empty()) {
    t.error = t.fileError;
  } else if (result != CURLE_OK) {
    if (t.overLimit) {
      t.error = "Response larger than " + std::to_string(t.desc.maxResponseBytes) + " bytes";
    } else {
      t.error = t.errorBuffer[0] ? t.errorBuffer : Curl()->easy_strerror(result);
    }
  } else if (t.code >= 400) {
    t.error = t.statusLine.empty() ? "HTTP/1.1 " + std::to_string(t.code) : t.statusLine;
  }
}

void FreeHandles(HttpTransfer& t) {
  CloseBodyFile(t);
  if (t.easy) {
    Curl()->easy_cleanup(t.easy);
    t.easy = nullptr;
  }
  if (t.headers) {
    Curl()->slist_free_all(t.headers);
    t.headers = nullptr;
  }
}

class Client {
 public:
  // libcurl is loaded on a worker thread when the first request is sent (or when a program asks for it early
  // with Preload, or late: after DeferLoading only Preload or a Wait loads it), not before: a run without
  // requests never loads it, and the two dozen libraries it pulls in load while the frame goes on. Requests
  // sent meanwhile wait in a queue that Poll starts once the library is there. The loader only maps the
  // library: its global set-up (which sets up the crypto library) runs on the thread of the first request
  // that starts, because a process ending while another thread is inside the crypto library's set-up has its
  // exit handlers free the locks that thread is using. It is undone with the client at the process's end,
  // after its last handle.
  ~Client() {
    Shutdown();
    if (loader_.joinable()) loader_.join();
    if (global_) Curl()->global_cleanup();
  }

  // The first request may come from the main thread, the loader, or several workers' SendAndWait at once:
  // the library is set up exactly once, and every caller sees the outcome.
  bool GlobalInit() {
    std::call_once(global_once_, [this] { global_ = Curl() && Curl()->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return global_;
  }

  void DeferLoading() { deferred_.store(true, std::memory_order_relaxed); }

  void Preload() {
    deferred_.store(false, std::memory_order_relaxed);
    std::lock_guard lock(load_mutex_);
    if (loader_.joinable()) return;  // started before
    loader_ = std::thread([this] {
      Curl();
      {
        std::lock_guard done(load_mutex_);
        loaded_.store(true, std::memory_order_release);
      }
      load_cv_.notify_all();
    });
  }

  void Start(const std::shared_ptr<HttpTransfer>& t) {
    if (auto bad = CheckHeaders(t->desc); !bad.empty()) return Fail(*t, bad);
    if (!OpenBodyFile(*t)) return;
    if (!loaded_.load(std::memory_order_acquire) || !waiting_.empty()) {  // behind the earlier ones
      if (!deferred_.load(std::memory_order_relaxed)) Preload();
      waiting_.push_back(t);
      return;
    }
    Begin(t);
  }

  void Poll() {
    if (!waiting_.empty() && loaded_.load(std::memory_order_acquire)) {
      auto waiting = std::move(waiting_);
      waiting_.clear();
      for (auto& t : waiting) Begin(t);
    }
    if (!multi_) return;
    int running = 0;
    Curl()->multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = Curl()->multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = active_.find(msg->easy_handle);
      if (it == active_.end()) continue;
      auto t = it->second;
      active_.erase(it);
      Complete(*t, msg->data.result);
      Release(*t);
    }
  }

  void Wait(int milliseconds) {
    if (!waiting_.empty()) {
      // Nothing moves before the library is there: wait for it instead (loading it now if it was deferred).
      Preload();
      std::unique_lock lock(load_mutex_);
      load_cv_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [this] { return loaded_.load(std::memory_order_relaxed); });
      return;
    }
    if (!multi_ || active_.empty()) return;
    Curl()->multi_poll(multi_, nullptr, 0, milliseconds, nullptr);
  }

  void Cancel(HttpTransfer& t, std::string why) {
    if (t.done) return;
    if (!t.easy) {
      auto queued = std::find_if(waiting_.begin(), waiting_.end(), [&](const auto& w) { return w.get() == &t; });
      if (queued == waiting_.end()) return;
      waiting_.erase(queued);
      FreeHandles(t);
      return Fail(t, std::move(why));
    }
    active_.erase(t.easy);
    Release(t);
    Fail(t, std::move(why));
  }

  void Shutdown() {
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& t : waiting) {
      FreeHandles(*t);
      Fail(*t, "Request cancelled: the HTTP client shut down");
    }
    auto all = std::move(active_);
    active_.clear();
    for (auto& [easy, t] : all) {
      Release(*t);
      Fail(*t, "Request cancelled: the HTTP client shut down");
    }
    if (multi_) {
      Curl()->multi_cleanup(multi_);
      multi_ = nullptr;
    }
  }

  std::size_t ActiveCount() const { return active_.size() + waiting_.size(); }

 private:
  // Hands a checked request with its body file open to libcurl, which is loaded.
  void Begin(const std::shared_ptr<HttpTransfer>& t) {
    if (!EnsureMulti()) {
      FreeHandles(*t);
      return Fail(*t, "HTTP client could not start");
    }
    CURL* easy = Configure(*t);
    if (!easy) {
      FreeHandles(*t);
      return Fail(*t, "HTTP client could not create a request");
    }
    if (Curl()->multi_add_handle(multi_, easy) != CURLM_OK) {
      FreeHandles(*t);
      return Fail(*t, "HTTP client could not queue the request");
    }
    active_.emplace(easy, t);
  }

  bool EnsureMulti() {
    if (multi_) return true;
    if (!GlobalInit()) return false;
    multi_ = Curl()->multi_init();
    // As browsers do: a few connections per host, the rest of the requests queue for them.
    if (multi_) Curl()->multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, 6L);
    return multi_ != nullptr;
  }

  void Release(HttpTransfer& t) {
    if (t.easy && multi_) Curl()->multi_remove_handle(multi_, t.easy);
    FreeHandles(t);
  }

  CURLM* multi_ = nullptr;
  std::once_flag global_once_;
  bool global_ = false;  // written once, under global_once_

  // The loader: started once, joined at the end; loaded_ is set when it has tried to load libcurl, whatever
  // the outcome (a failure then fails the waiting requests in Poll).
  std::mutex load_mutex_;
  std::condition_variable load_cv_;
  std::atomic<bool> loaded_{false};
  std::thread loader_;  // started under load_mutex_
  std::atomic<bool> deferred_{false};  // requests wait for Preload instead of starting the load

  std::unordered_map<CURL*, std::shared_ptr<HttpTransfer>> active_;
  std::vector<std::shared_ptr<HttpTransfer>> waiting_;  // sent before the library was loaded, in order
};

Client& TheClient() {
  static Client client;
  return client;
}

const std::string kEmpty;
const std::vector<HttpHeader> kNoHeaders;

}  // namespace

// ---- HttpRequest ----

HttpRequest::~HttpRequest() {
  if (t_ && !t_->done) TheClient().Cancel(*t_, "Request aborted");
}

HttpRequest& HttpRequest::operator=(HttpRequest&& other) noexcept {
  if (this != &other) {
    if (t_ && !t_->done) TheClient().Cancel(*t_, "Request aborted");
    t_ = std::move(other.t_);
  }
  return *this;
}

bool HttpRequest::isDone() const { return t_ && t_->done; }
const std::string& HttpRequest::error() const { return t_ ? t_->error : kEmpty; }
long HttpRequest::responseCode() const { return t_ ? t_->code : 0; }
std::string HttpRequest::text() const { return t_ ? t_->body : std::string(); }

std::span<const std::uint8_t> HttpRequest::bytes() const {
  if (!t_) return {};
  return {reinterpret_cast<const std::uint8_t*>(t_->body.data()), t_->body.size()};
}

std::optional<std::string> HttpRequest::GetResponseHeader(std::string_view name) const {
  if (!t_) return std::nullopt;
  for (auto it = t_->responseHeaders.rbegin(); it != t_->responseHeaders.rend(); ++it) {
    if (EqualsIgnoreCase(it->name, name)) return it->value;
  }
  return std::nullopt;
}

const std::vector<HttpHeader>& HttpRequest::responseHeaders() const {
  return t_ ? t_->responseHeaders : kNoHeaders;
}

float HttpRequest::progress() const { return t_ ? t_->progress : 0.f; }
float HttpRequest::uploadProgress() const { return t_ ? (t_->done ? 1.f : t_->uploadProgress) : 0.f; }

void HttpRequest::Abort() {
  if (t_) TheClient().Cancel(*t_, "Request aborted");
}

// ---- Http ----

HttpRequest Http::Send(HttpRequestDesc desc) {
  auto t = std::make_shared<HttpTransfer>();
  t->desc = std::move(desc);
  TheClient().Start(t);
  return HttpRequest(std::move(t));
}

HttpRequest Http::Get(std::string url, double timeoutSeconds) {
  HttpRequestDesc d;
  d.url = std::move(url);
  d.timeoutSeconds = timeoutSeconds;
  return Send(std::move(d));
}

HttpRequest Http::PostForm(std::string url, const std::vector<std::pair<std::string, std::string>>& fields,
                           double timeoutSeconds) {
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += UrlEncode(name);
    body += '=';
    body += UrlEncode(value);
  }
  return Post(std::move(url), std::move(body), "application/x-www-form-urlencoded", {}, timeoutSeconds);
}

HttpRequest Http::Post(std::string url, std::string body, std::string contentType, std::vector<HttpHeader> headers,
                       double timeoutSeconds) {
  HttpRequestDesc d;
  d.method = "POST";
  d.url = std::move(url);
  d.body = std::move(body);
  d.timeoutSeconds = timeoutSeconds;
  if (!contentType.empty()) d.headers.push_back({"Content-Type", std::move(contentType)});
  for (auto& h : headers) d.headers.push_back(std::move(h));
  return Send(std::move(d));
}

HttpRequest Http::SendAndWait(HttpRequestDesc desc) {
  auto t = std::make_shared<HttpTransfer>();
  t->desc = std::move(desc);
  if (auto bad = CheckHeaders(t->desc); !bad.empty()) {
    Fail(*t, bad);
  } else if (!OpenBodyFile(*t)) {
  } else if (!TheClient().GlobalInit() || !Configure(*t)) {
    FreeHandles(*t);
    Fail(*t, "HTTP client could not create a request");
  } else {
    Complete(*t, Curl()->easy_perform(t->easy));
    FreeHandles(*t);
  }
  return HttpRequest(std::move(t));
}

void Http::Preload() { TheClient().Preload(); }
void Http::DeferLoading() { TheClient().DeferLoading(); }
void Http::Poll() { TheClient().Poll(); }
void Http::Wait(int milliseconds) { TheClient().Wait(milliseconds); }
void Http::Shutdown() { TheClient().Shutdown(); }
std::size_t Http::ActiveCount() { return TheClient().ActiveCount(); }

std::string Http::UrlEncode(std::string_view text) {
  // RFC 3986 unreserved characters stay; everything else is %XX (upper-case hex).
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace engine

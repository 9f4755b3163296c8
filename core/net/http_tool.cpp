#include "core/net/http_tool.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/net/url_manager.h"
#include "engine/base/log.h"
#include "engine/net/http.h"
#include "engine/scene/world.h"

namespace core {

namespace {
constexpr std::string_view kCrLf = "\r\n";
}

std::string HTTPTool::MakeBoundary() {
  if (s_boundarySource) return s_boundarySource();
  std::random_device random;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string boundary(27, '-');
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = random();
    for (int j = 0; j < 8; ++j, word >>= 4) boundary += kHex[word & 0xF];
  }
  return boundary;
}

std::string HTTPTool::EscapeQuoted(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '"') out += "%22";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else out += c;
  }
  return out;
}

std::string HTTPTool::UpLoadThread::Body() const {
  std::string body;
  for (const auto& [name, value] : data) {
    body.append(kCrLf).append("--").append(boundary).append(kCrLf);
    body.append("Content-Disposition: form-data; name=\"").append(EscapeQuoted(name)).append("\"\r\n\r\n").append(value);
  }
  for (const std::string& path : files) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw engine::Exception("Could not find file '" + path + "'.");
    body.append(kCrLf).append("--").append(boundary).append(kCrLf);
    body.append("Content-Disposition: form-data; name=\"file\"; filename=\"")
        .append(EscapeQuoted(std::filesystem::path(path).filename().string()))
        .append("\"\r\nContent-Type: text/plain\r\n\r\n");
    std::array<char, 4096> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0) body.append(block.data(), static_cast<std::size_t>(in.gcount()));
    if (in.bad()) throw engine::Exception("Could not read file '" + path + "'.");
  }
  body.append(kCrLf).append("--").append(boundary).append("--").append(kCrLf);
  return body;
}

void HTTPTool::UpLoadThread::Upload_Request() {
  const std::string path = files.empty() ? std::string() : files.front();
  std::string outcome;
  engine::Debug::Log("Upload_Request " + UrlForLog(url));
  try {
    engine::HttpRequestDesc desc;
    desc.method = "POST";
    desc.url = url;
    desc.body = Body();
    desc.timeoutSeconds = s_timeoutSeconds;
    desc.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}, {"Connection", "keep-alive"}};
    engine::HttpRequest reply = engine::Http::SendAndWait(std::move(desc));
    const std::string text = reply.text();
    // A failed request (no answer, or an HTTP error status) ends the upload as a failure with the client's text.
    if (!reply.error().empty()) throw engine::Exception(reply.error());
    if (text == "ok") {
      engine::Debug::Log(path + " 上传完成 " + text);
      outcome = path + "上传完成 " + text;
    } else {
      engine::Debug::Log(path + "上传失败 " + text);
      outcome = path + "上传失败 " + text;
    }
  } catch (const std::exception& e) {
    outcome = path + "上传失败 \n" + engine::ExceptionText(e);
    engine::Debug::Log(outcome);
  }
  if (!callBack.Empty() && world) {
    world->Post([cb = callBack, outcome] { cb.Raise(outcome); });
  }
}

void HTTPTool::Upload_Request_Thread(const std::string& url, const std::string& file, CallBack callBack) {
  UpLoadThread upload;
  upload.url = url;
  upload.files = {file};
  upload.callBack = std::move(callBack);
  upload.boundary = MakeBoundary();
  upload.world = engine::World::TryCurrent();
  std::lock_guard lock(ThreadsLock());
  auto& threads = Threads();
  threads.emplace_back([upload = std::move(upload)]() mutable { upload.Upload_Request(); });
}

void HTTPTool::Shutdown() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard lock(ThreadsLock());
    threads.swap(Threads());
  }
  threads.clear();  // joins
}

std::mutex& HTTPTool::ThreadsLock() {
  static std::mutex threads_lock;
  return threads_lock;
}

std::vector<std::jthread>& HTTPTool::Threads() {
  static std::vector<std::jthread> threads;
  return threads;
}

}  // namespace core

#pragma once
// HTTPTool: uploads one file as a multipart form on a worker thread of its own.
//
// The body is "multipart/form-data" with a boundary of 27 hyphens and 32 random hexadecimal digits, so a
// file cannot be made to hold it on purpose; the file name in the part header has '"', CR and LF escaped as
// %22, %0D and %0A. The request carries no credentials of its own, and URLs are logged without their query.
//
// The outcome is a text: path + "上传完成 " + reply when the server replies exactly "ok", else a failure
// text. The callback gets it on the main thread, at the start of the frame after the upload ended (the
// worker posts it to the world that was current when the upload started), so it may touch the UI.
// Shutdown joins the workers; the world must outlive the uploads it is to hear of.

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/base/multicast.h"
#include "engine/reflect/ordered_map.h"

namespace engine {
class World;
}

namespace core {

class HTTPTool {
 public:
  static constexpr std::string_view DEFAULTENCODE = "UTF-8";
  using CallBack = engine::CallBackOf<const std::string&>;

  struct UpLoadThread {
    std::string url;
    std::vector<std::string> files;
    engine::OrderedMap<std::string, std::string> data;
    std::string encoding{DEFAULTENCODE};  // texts are UTF-8 throughout; kept for the record
    CallBack callBack;
    std::string boundary;           // made when the upload is set up
    engine::World* world = nullptr;  // where the callback runs

    // On the worker thread: sends the body and hands the outcome to the main thread.
    void Upload_Request();
    // The whole request body; throws when a file cannot be read.
    std::string Body() const;
  };

  static void Upload_Request_Thread(const std::string& url, const std::string& file, CallBack callBack);

  // The longest an upload may take, in seconds (a setting): a server that never answers must not keep its
  // thread, and Shutdown with it, for ever.
  static inline double s_timeoutSeconds = 120;

  // 27 hyphens and 32 random lowercase hexadecimal digits.
  static std::string MakeBoundary();
  // Replaces MakeBoundary (tests compare a fixed body); null for the random one.
  static inline std::function<std::string()> s_boundarySource;
  // "name" with '"', CR and LF as %22, %0D, %0A.
  static std::string EscapeQuoted(std::string_view name);

  // Waits for every upload thread to end.
  static void Shutdown();

 private:
  static std::mutex& ThreadsLock();
  static std::vector<std::jthread>& Threads();
};

}  // namespace core

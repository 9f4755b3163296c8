#pragma once
// A hot-update server on loopback and a game package, for the hot-update suites.
//
// The package is the bundle form of a small resources folder (three texts) in the streaming folder, plus its
// version bundle. The server serves the bundle form of another folder under /cdn/Android/<version>/, made by
// the same content build, and can be told to serve other bytes for a name, to answer 404, or to close the
// connection halfway through a body. Every report of a run is kept.

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "apps/bundle-tool/bundle_build.h"
#include "engine/assets/asset_bundle.h"
#include "engine/net/http.h"
#include "resources/hot_update_manager.h"
#include "resources/hot_update_store.h"
#include "resources/resource_manager.h"
#include "resources_fixture.h"

namespace testing_support {

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

// A version bundle: the text asset "Version" holding `json`.
inline std::string VersionBundle(const std::string& json) {
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::Text, "Version", json}};
  return engine::BuildBundle(entries);
}

inline std::string VersionJson(int large, int small) {
  return "{\"LargeVersion\": " + std::to_string(large) + ", \"SmallVerson\": " + std::to_string(small) + "}";
}

class HotUpdateServer {
 public:
  explicit HotUpdateServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    server_.Get(R"(/cdn/Android/1\.0\.0/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
      Serve(req.matches[1].str(), res);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HotUpdateServer() {
    {
      std::lock_guard lock(lock_);
      closing_ = true;
    }
    wake_.notify_all();
    server_.stop();
    thread_.join();
  }
  HotUpdateServer(const HotUpdateServer&) = delete;
  HotUpdateServer& operator=(const HotUpdateServer&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/cdn"; }

  void Override(const std::string& name, std::string bytes) {
    std::lock_guard lock(lock_);
    overrides_[name] = std::move(bytes);
  }
  void Missing(const std::string& name) {
    std::lock_guard lock(lock_);
    missing_.insert(name);
  }
  void DropMidBody(const std::string& name) {
    std::lock_guard lock(lock_);
    dropped_.insert(name);
  }
  // The length is announced, a few bytes are sent, then nothing more until the server closes.
  void Stall(const std::string& name) {
    std::lock_guard lock(lock_);
    stalled_.insert(name);
  }
  void Heal() {
    std::lock_guard lock(lock_);
    overrides_.clear();
    missing_.clear();
    dropped_.clear();
    stalled_.clear();
  }
  std::vector<std::string> Requests() const {
    std::lock_guard lock(lock_);
    return requests_;
  }
  void ClearRequests() {
    std::lock_guard lock(lock_);
    requests_.clear();
  }

 private:
  void Serve(const std::string& name, httplib::Response& res) {
    std::lock_guard lock(lock_);
    requests_.push_back(name);
    if (missing_.count(name)) {
      res.status = 404;
      return;
    }
    auto body = std::make_shared<std::string>();
    if (auto it = overrides_.find(name); it != overrides_.end()) {
      *body = it->second;
    } else {
      std::error_code ec;
      auto file = folder_ / name;
      if (name.find("..") != std::string::npos || !std::filesystem::is_regular_file(file, ec)) {
        res.status = 404;
        return;
      }
      *body = ReadFile(file);
    }
    if (stalled_.count(name)) {
      res.set_content_provider(body->size(), "application/octet-stream",
                               [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset == 0) {
                                   sink.write(body->data(), std::min<std::size_t>(body->size(), 4));
                                   return true;
                                 }
                                 std::unique_lock lock(lock_);
                                 wake_.wait(lock, [this] { return closing_; });
                                 return false;
                               });
      return;
    }
    if (dropped_.count(name)) {
      // The length is announced, half is sent, then the connection closes.
      res.set_content_provider(body->size(), "application/octet-stream",
                               [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;
                                 sink.write(body->data(), body->size() / 2);
                                 return true;
                               });
      return;
    }
    res.set_content(*body, "application/octet-stream");
  }

  std::filesystem::path folder_;
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex lock_;  // guards the maps and the request log, shared with the server's threads
  std::map<std::string, std::string> overrides_;
  std::set<std::string> missing_;
  std::set<std::string> dropped_;
  std::set<std::string> stalled_;
  std::condition_variable wake_;  // wakes stalled answers when the server closes
  bool closing_ = false;
  std::vector<std::string> requests_;
};

struct Report {
  res::HotUpdateStatusEnum status;
  float progress;
  bool isFailed = false;
  bool isDone = false;
};

inline bool operator==(const Report& a, const Report& b) {
  return a.status == b.status && std::abs(a.progress - b.progress) < 1e-5f;
}

inline std::ostream& operator<<(std::ostream& os, const Report& r) {
  return os << "(" << static_cast<int>(r.status) << ", " << r.progress << ")";
}

class HotUpdateFixture : public ResourcesFixture {
 protected:
  HotUpdateFixture() {
    res::HotUpdateManager::ResetForTests();
    world->FrameStartHooks().Add<&engine::Http::Poll>();
    Launch();
    // The package: version 2.3 and three texts.
    MakePackage({{"Texts/A.txt", "a1"}, {"Texts/B.txt", "b1"}, {"Texts/C.txt", "c1"}}, VersionJson(2, 3));
    res::ResourceManager::Initialize(res::AssetsLoadType::AssetBundle, false);
  }
  ~HotUpdateFixture() override {
    engine::Http::Shutdown();
    server.reset();
    res::HotUpdateManager::ResetForTests();
  }

  void MakePackage(const std::vector<std::pair<std::string, std::string>>& files, const std::string& versionJson) {
    for (const auto& [path, text] : files) Put(path, text);
    bundle_tool::BuildBundles(assets.Path() / "Resources", Streaming(), "");
    WriteFile(Streaming() / "version", VersionBundle(versionJson));
  }

  // The server's content: the bundle form of `files` and the version bundle.
  void MakeServer(const std::vector<std::pair<std::string, std::string>>& files, const std::string& versionJson) {
    std::filesystem::remove_all(serverDir.Path());
    auto source = serverDir.Path() / "source";
    for (const auto& [path, text] : files) WriteFile(source / path, text);
    bundle_tool::BuildBundles(source, serverDir.Path() / "out", "");
    WriteFile(serverDir.Path() / "out" / "version", VersionBundle(versionJson));
    if (!server) server = std::make_unique<HotUpdateServer>(serverDir.Path() / "out");
  }
  // The usual newer content: A and B changed, C as in the package.
  void MakeNewerServer(int small = 4) {
    MakeServer({{"Texts/A.txt", "a2"}, {"Texts/B.txt", "b2"}, {"Texts/C.txt", "c1"}}, VersionJson(2, small));
  }
  std::string ServerFile(const std::string& name) { return ReadFile(serverDir.Path() / "out" / name); }
  std::shared_ptr<engine::AssetBundleManifest> ServerManifest() {
    return engine::AssetBundle::LoadFromFile(serverDir.Path() / "out" / "StreamingAssets")
        ->LoadAsset<engine::AssetBundleManifest>("AssetBundleManifest");
  }
  // Puts other bytes on the server for a bundle, listed in the server's manifest with their true hash.
  void ReplaceServerBundle(const std::string& name, const std::string& bytes) {
    WriteFile(serverDir.Path() / "out" / name, bytes);
    auto bundles = ServerManifest()->Bundles();
    for (auto& b : bundles)
      if (b.name == name) b.hash = engine::Hash128::Compute({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    std::string error;
    auto manifest = engine::AssetBundleManifest::Make(std::move(bundles), &error);
    std::vector<engine::BundleEntry> entries{
        {engine::AssetKind::BundleManifest, "AssetBundleManifest", manifest->Serialize()}};
    WriteFile(serverDir.Path() / "out" / "StreamingAssets", engine::BuildBundle(entries));
  }

  // Starts a run and steps frames until it has ended.
  void Run() {
    reports.clear();
    res::HotUpdateManager::StartHotUpdate(server ? server->BaseUrl() : "http://127.0.0.1:9/cdn",
                                          [this](const res::HotUpdateStatusInfo& info) {
                                            reports.push_back({info.m_status, info.m_loadState->progress,
                                                               info.isFailed, info.m_loadState->isDone});
                                          });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (res::HotUpdateManager::IsRunning() && std::chrono::steady_clock::now() < end) {
      engine::Http::Wait(5);
      Frames(1);
    }
    ASSERT_FALSE(res::HotUpdateManager::IsRunning()) << "the run did not end";
  }

  // The reports with the in-flight progress of the version and manifest downloads folded: of each unbroken
  // series of status 6 or 7 the first and the last are kept (those in between must lie between them).
  std::vector<Report> Essential() const {
    std::vector<Report> out;
    for (std::size_t i = 0; i < reports.size(); ++i) {
      auto s = reports[i].status;
      bool downloading = s == res::HotUpdateStatusEnum::DownLoadingVersionFile ||
                         s == res::HotUpdateStatusEnum::DownLoadingManifestFile;
      if (!downloading) {
        out.push_back(reports[i]);
        continue;
      }
      std::size_t j = i;
      while (j + 1 < reports.size() && reports[j + 1].status == s) ++j;
      for (std::size_t k = i + 1; k < j; ++k) {
        EXPECT_GE(reports[k].progress, reports[i].progress - 1e-6f);
        EXPECT_LE(reports[k].progress, reports[j].progress + 1e-6f);
      }
      out.push_back(reports[i]);
      if (j > i) out.push_back(reports[j]);
      i = j;
    }
    return out;
  }
  const Report& Last() const { return reports.back(); }

  std::string Downloaded(const std::string& name) const {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / "Resources" / name).string();
  }
  bool HasDownloaded(const std::string& name) const { return std::filesystem::exists(Downloaded(name)); }
  std::string Recorded(const std::string& name) const { return res::HotUpdateRecord::GetString(name, "null"); }

  TempDir serverDir;
  std::unique_ptr<HotUpdateServer> server;
  std::vector<Report> reports;
};

}  // namespace testing_support

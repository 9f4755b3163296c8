// ResourceIOTool as a scene component: asynchronous loads of packaged resources, bundle files and URLs with their
// LoadState, texture files and file deletion.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/assets/asset_bundle.h"
#include "engine/net/http.h"
#include "resources/resource_io_tool.h"
#include "resources_fixture.h"

namespace {

using res::LoadState;
using res::ResourceIOTool;
using namespace std::chrono_literals;

// What a callback heard: the state of each call and, on the last, whether a result came.
struct Heard {
  // One entry per call, as (isDone, progress), so tests can check both the number of calls and
  // their order.
  std::vector<std::pair<bool, float>> states;
  bool gotResult = false;
  void Note(const LoadState& s, bool result) {
    states.emplace_back(s.isDone, s.progress);
    gotResult = result;
  }
  // False before the first call, which lets a waiting loop ask from the start.
  bool Done() const { return !states.empty() && states.back().first; }
};

// Http requests move forward when polled, so Poll is hooked to the start of each frame and Frames
// drives the network too. Shutdown in the destructor keeps a request from reaching into the next
// test.
class ResourceIOToolTest : public testing_support::ResourcesFixture {
 protected:
  ResourceIOToolTest() { world->FrameStartHooks().Add<&engine::Http::Poll>(); }
  ~ResourceIOToolTest() override { engine::Http::Shutdown(); }
  // Frames until the callback has heard the end, waiting on the network between them.
  void FramesUntil(const Heard& heard, std::chrono::milliseconds limit = 10s) {
    // On reaching the limit this returns without failing, so callers have to check Done
    // themselves. The steady clock keeps the limit independent of changes to the system time.
    auto end = std::chrono::steady_clock::now() + limit;
    while (!heard.Done() && std::chrono::steady_clock::now() < end) {
      engine::Http::Wait(10);
      Frames(1);
    }
  }
  void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the method returns.
    std::ofstream(file, std::ios::binary) << bytes;
  }
};

// The component is made on first request, on an object of its own, and the same pointer comes back
// afterwards. Surviving scene loads keeps its running loads from ending with a scene.
TEST_F(ResourceIOToolTest, TheComponentIsOneAndSurvivesSceneLoads) {
  auto* tool = ResourceIOTool::GetInstance();
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(ResourceIOTool::GetInstance(), tool);
  EXPECT_EQ(tool->Owner().Name(), "ResourceIOTool");
  EXPECT_TRUE(tool->Owner().SurvivesSceneLoads());
}

TEST_F(ResourceIOToolTest, PackagedLoadsReportOnceDone) {
  Put("Texts/Hello.txt", "hello");
  struct Case {
    const char* path;
    std::optional<engine::AssetKind> kind;
    const char* text;  // null: no asset
  };
  // The four cases are an exact path with its kind, a path without extension or kind, an existing
  // file asked for as the wrong kind, and a missing file. The last two end alike, with a null
  // asset and a log line.
  for (const Case& c : {Case{"Texts/Hello.txt", engine::AssetKind::Text, "hello"}, Case{"Texts/Hello", std::nullopt, "hello"},
                        Case{"Texts/Hello.txt", engine::AssetKind::Texture, nullptr},
                        Case{"Texts/Missing.txt", std::nullopt, nullptr}}) {
    SCOPED_TRACE(c.path);
    log.Clear();
    Heard heard;
    engine::AssetPtr got;
    ResourceIOTool::GetInstance()->LoadResourceAsync(c.path, c.kind, [&](const LoadState& s, const engine::AssetPtr& a) {
      heard.Note(s, a != nullptr);
      got = a;
    });
    Frames(2);
    // Comparing the whole list shows that the callback came exactly once, already done and at 1.0,
    // for failures as well as successes.
    ASSERT_EQ(heard.states, (std::vector<std::pair<bool, float>>{{true, 1.0f}}));
    if (c.text) {
      auto text = engine::AssetCast<engine::TextAsset>(got);
      ASSERT_TRUE(text);
      EXPECT_EQ(text->Text(), c.text);
    } else {
      EXPECT_EQ(got, nullptr);
      EXPECT_TRUE(log.Contains("ResourceIOTool load fail ! path:" + std::string(c.path)));
    }
  }
}

TEST_F(ResourceIOToolTest, BundleFilesOpenOrFailCleanly) {
  std::vector<engine::BundleEntry> entries{{engine::AssetKind::Text, "greeting", "hi"}};
  auto good = dir.Path() / "bundles" / "good";
  auto bad = dir.Path() / "bundles" / "bad";
  // The good file shows that the entries are valid, so the failure of the shortened copy comes
  // from the cut alone.
  WriteFile(good, engine::BuildBundle(entries));
  WriteFile(bad, engine::BuildBundle(entries).substr(0, 20));  // cut inside its index

  Heard heard;
  std::shared_ptr<engine::AssetBundle> bundle;
  auto keep = [&](const LoadState& s, const std::shared_ptr<engine::AssetBundle>& b) {
    heard.Note(s, b != nullptr);
    bundle = b;
  };
  ResourceIOTool::GetInstance()->LoadBundleAsync(good.string(), keep);
  Frames(2);
  ASSERT_TRUE(heard.Done());
  ASSERT_TRUE(bundle);
  auto text = bundle->LoadAsset<engine::TextAsset>("greeting");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->Text(), "hi");

  // The bundle variable still holds the good bundle here, so finding it null after the first
  // failing load shows that the callback did deliver null.
  heard = {};
  for (const auto& path : {bad, dir.Path() / "bundles" / "none"}) {
    ResourceIOTool::GetInstance()->LoadBundleAsync(path.string(), keep);
    Frames(2);
    EXPECT_TRUE(heard.Done());
    EXPECT_EQ(bundle, nullptr);
    EXPECT_TRUE(log.Contains("ResourceIOTool bundle load fail ! path:" + path.string()));
  }
}

// A loopback server on a port the system chooses.
class Server {
 public:
  // The port is bound before the thread starts, so Url is valid once the constructor returns. The
  // wait at the end makes sure the server is already running when a test sends its first request.
  Server() {
    server_.Get("/data", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(256 * 1024, 'd'), "application/octet-stream");
    });
    server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(1ms);
  }
  ~Server() {
    // The order matters: client connections close first, then the server stops, which ends the
    // listening call, and then the thread can be joined.
    engine::Http::Shutdown();  // the client's kept-alive connections would hold the server's stop
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

// The body is 256 KiB so that it can arrive in several parts. Every report but the last must be
// unfinished and no lower than the one before, and the last must stand at 1.0.
TEST_F(ResourceIOToolTest, UrlLoadsReportProgressUntilDone) {
  Server server;
  Heard heard;
  std::string body, error;
  ResourceIOTool::GetInstance()->LoadUrlAsync(server.Url("/data"), [&](const LoadState& s, const engine::HttpRequest& r) {
    heard.Note(s, s.isDone && r.error().empty());
    if (s.isDone) {
      body = r.text();
      error = r.error();
    }
  });
  ASSERT_FALSE(heard.states.empty());  // the first report comes with the start
  EXPECT_FALSE(heard.states.front().first);
  FramesUntil(heard);
  ASSERT_TRUE(heard.Done());
  EXPECT_TRUE(heard.gotResult) << error;
  EXPECT_EQ(body.size(), 256u * 1024u);
  // Written as i + 1 < size because size() - 1 would wrap round to a huge number on an empty list.
  for (std::size_t i = 0; i + 1 < heard.states.size(); ++i) {
    EXPECT_FALSE(heard.states[i].first);
    EXPECT_LE(heard.states[i].second, heard.states[i + 1].second);  // progress never goes back
  }
  EXPECT_FLOAT_EQ(heard.states.back().second, 1.0f);
}

// A 404 answer counts as a failure even though the server replied, and a file: URL is refused.
// Both finish through the same callback, with isDone set and an error text.
TEST_F(ResourceIOToolTest, FailedUrlLoadsEndWithTheirError) {
  Server server;
  for (const std::string& url : {server.Url("/missing"), std::string("file:///etc/passwd")}) {
    SCOPED_TRACE(url);
    Heard heard;
    std::string error, body;
    ResourceIOTool::GetInstance()->LoadUrlAsync(url, [&](const LoadState& s, const engine::HttpRequest& r) {
      heard.Note(s, false);
      if (s.isDone) {
        error = r.error();
        body = r.text();
      }
    });
    FramesUntil(heard);
    ASSERT_TRUE(heard.Done());
    EXPECT_FALSE(error.empty());
    // "root:" is how an entry of that system file begins, so its absence shows that the content
    // did not come through.
    EXPECT_EQ(body.find("root:"), std::string::npos);  // no local file is read through a URL
    EXPECT_TRUE(log.Contains("ResourceIOTool download fail ! url:" + url));
  }
}

// Loads run as routines of the component, so destroying its owner ends them without a final call.
// A callback may therefore never hear isDone, and code that waits for it must allow for that.
TEST_F(ResourceIOToolTest, ALoadStopsWithTheComponent) {
  Server server;
  Heard heard;
  ResourceIOTool::GetInstance()->LoadUrlAsync(server.Url("/data"),
                                              [&](const LoadState& s, const engine::HttpRequest&) { heard.Note(s, false); });
  world->Destroy(ResourceIOTool::GetInstance()->Owner());
  Frames(1);
  // Counted after one frame, since the destruction takes effect with that frame; from here on the
  // number must not change.
  auto heardBefore = heard.states.size();
  for (int i = 0; i < 5; ++i) {
    engine::Http::Wait(10);
    Frames(1);
  }
  EXPECT_EQ(heard.states.size(), heardBefore);
  EXPECT_FALSE(heard.Done());
  EXPECT_EQ(engine::Http::ActiveCount(), 0u);  // the request went with its routine
}

// The image has just a PNG header, which is enough for the width and height to be read. After the
// round trip the name comes from the file name without its extension, and the encoded bytes are
// identical.
TEST_F(ResourceIOToolTest, TexturesRoundTripThroughFiles) {
  auto source = engine::AssetCast<engine::Texture2D>(
      engine::MakeAsset(engine::AssetKind::Texture, "Shot", testing_support::PngHeader(64, 32)));
  ASSERT_TRUE(source);
  auto file = (dir.Path() / "ScreenShot" / "shot.png").string();
  ASSERT_TRUE(ResourceIOTool::SaveTextureToFile(file, *source));  // the folder is made
  auto back = ResourceIOTool::LoadTextureByFile(file);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Name(), "shot");
  EXPECT_EQ(back->Width(), 64);
  EXPECT_EQ(back->Height(), 32);
  EXPECT_EQ(back->EncodedBytes(), source->EncodedBytes());

  auto text = (dir.Path() / "not-an-image.png").string();
  WriteFile(text, "plain words");
  EXPECT_EQ(ResourceIOTool::LoadTextureByFile(text), nullptr);
  EXPECT_TRUE(log.Contains("Load texture fail ! path:" + text));
  EXPECT_EQ(ResourceIOTool::LoadTextureByFile((dir.Path() / "none.png").string()), nullptr);

  // An unloaded texture has no bytes to write. The save must refuse before it opens the file, or
  // the good picture stored earlier would be lost.
  source->Unload();
  EXPECT_FALSE(ResourceIOTool::SaveTextureToFile(file, *source));
  EXPECT_EQ(ResourceIOTool::LoadTextureByFile(file)->Width(), 64);  // the stored file is left as it was
}

// Deleting a file that is not there returns false and logs no error, so callers can delete without
// checking first.
TEST_F(ResourceIOToolTest, DeleteRemovesAFileAndSaysWhenThereWasNone) {
  auto file = dir.Path() / "old.txt";
  WriteFile(file, "x");
  EXPECT_TRUE(ResourceIOTool::DeleteFile(file.string()));
  EXPECT_FALSE(std::filesystem::exists(file));
  log.Clear();
  EXPECT_FALSE(ResourceIOTool::DeleteFile(file.string()));
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace

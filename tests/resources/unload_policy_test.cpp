// The unload policy: which unused asset goes first, what a new use or a held reference changes, uses by name
// from the pool, and the bundle-file countdown.

#include <gtest/gtest.h>

#include <sstream>

#include "apps/bundle-tool/bundle_build.h"
#include "engine/base/time.h"
#include "resources/assets_unload_handler.h"
#include "resources/resource_manager.h"
#include "resources/scene_object_manager.h"
#include "resources_fixture.h"

namespace {

using res::AssetsUnloadHandler;
using res::ResourceManager;

// Drives the unload policy with short scripts of loads, give-backs and waits, then compares two
// views: which records are still in the cache, and which are on the unused list and in what order.
// The cache is on, since without it neither list is filled. The two Icon files share a file name
// in different folders, to show that entries are told apart by path.
class UnloadPolicyTest : public testing_support::ResourcesFixture {
 protected:
  UnloadPolicyTest() {
    for (const char* name : {"a", "b", "c"}) Put(std::string("Texts/") + name + ".txt", name);
    Put("UI/Icon.txt", "ui icon");
    Put("Game/Icon.txt", "game icon");
    Manifest({{"a", "Texts/a.txt"},
              {"b", "Texts/b.txt"},
              {"c", "Texts/c.txt"},
              {"icon1", "UI/Icon.txt"},
              {"icon2", "Game/Icon.txt"}});
    ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
  }
  static std::string PathOf(const std::string& name) {
    return res::ResourcesConfigManager::GetLoadPath(res::AssetsLoadType::Resources, name);
  }
  // Runs a script of "use n", "drop n", "wait s", "one", "all".
  void Run(const std::vector<std::string>& ops) {
    for (const auto& op : ops) {
      std::istringstream in(op);
      std::string verb, arg;
      in >> verb >> arg;
      if (verb == "use") {
        // A failed assertion returns from Run only: the rest of the script is skipped, but the
        // calling test goes on to its own checks.
        ASSERT_TRUE(ResourceManager::Load(arg)) << op;
      } else if (verb == "drop") {
        ResourceManager::DestoryAssetsCounter(arg, 1);
      } else if (verb == "wait") {
        // Moves the clock on by that many seconds, which ages the assets already dropped.
        world->Step(std::stof(arg));
      } else if (verb == "one") {
        AssetsUnloadHandler::UnloadOne();
      } else if (verb == "all") {
        AssetsUnloadHandler::UnloadAll();
      } else {
        FAIL() << "unknown step " << op;
      }
    }
  }
  // Keeps the names whose record exists, even with a count of 0, in the order given. Expected
  // lists must follow that same order.
  std::vector<std::string> Cached(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names)
      if (RefCount(PathOf(n)) != -100) out.push_back(n);
    return out;
  }
  // Lists paths and not asset names, because two entries may have the same file name.
  std::vector<std::string> UnusedOrder() {
    std::vector<std::string> out;
    for (const auto& info : AssetsUnloadHandler::NoUsedAssetsList()) out.push_back(info->assets->assetPath);
    return out;
  }
};

// An asset in use appears in cached but not in unused. One that was dropped and not yet unloaded
// appears in both.
struct PolicyCase {
  const char* what;
  std::vector<std::string> ops;
  std::vector<std::string> cached;  // of a, b, c, icon1, icon2, after the script
  std::vector<std::string> unused;  // the unused list, first to unload first
};

TEST_F(UnloadPolicyTest, UnloadsFollowThePolicy) {
  // The order comes from idle seconds divided by uses, highest first. In the fourth case a at 2.5
  // is ahead of b at 2 and c at 0, so "one" removes a and leaves b and c.
  const std::vector<PolicyCase> cases = {
      {"nothing unused: nothing unloads", {"use a", "one"}, {"a"}, {}},
      {"a held reference keeps the asset", {"use a", "use a", "drop a", "one"}, {"a"}, {}},
      // At the last discard: a = 10 s / 4 uses = 2.5, b = 2 s / 1 use = 2, c = 0.
      {"the asset unused longest per use goes first",
       {"use a", "use a", "use a", "use a", "drop a", "drop a", "drop a", "drop a", "wait 8", "use b", "drop b",
        "wait 2", "use c", "drop c"},
       {"a", "b", "c"},
       {"a", "b", "c"}},
      {"UnloadOne takes the head only",
       {"use a", "use a", "use a", "use a", "drop a", "drop a", "drop a", "drop a", "wait 8", "use b", "drop b",
        "wait 2", "use c", "drop c", "one"},
       {"b", "c"},
       {"b", "c"}},
      // At c's discard: a = 21 / 4, b = 20 / 1: many uses protect a despite its age.
      {"uses weigh against age",
       {"use a", "use a", "use a", "use a", "drop a", "drop a", "drop a", "drop a", "wait 1", "use b", "drop b",
        "wait 20", "use c", "drop c"},
       {"a", "b", "c"},
       {"b", "a", "c"}},
      {"a new use takes the asset out of the list",
       {"use a", "drop a", "use b", "drop b", "use a", "one"},
       {"a"},
       {}},
      {"UnloadAll leaves assets in use", {"use a", "drop a", "use b", "use c", "drop c", "all"}, {"b"}, {}},
      {"two files of one name are two entries", {"use icon1", "use icon2", "drop icon1", "one"}, {"icon2"}, {}},
      {"the other file of the name", {"use icon1", "use icon2", "drop icon2", "all"}, {"icon1"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ResourceManager::Initialize(res::AssetsLoadType::Resources, true);
    // Initialize empties the cache, but use counts outlast an unload. Without this reset the uses
    // of "a" from earlier rows would lower its figure in later ones and change the order.
    AssetsUnloadHandler::ResetForTests();
    Run(c.ops);
    EXPECT_EQ(Cached({"a", "b", "c", "icon1", "icon2"}), c.cached);
    std::vector<std::string> unused;
    // The table names assets by manifest name, while the list holds paths, so the names are
    // resolved before comparing.
    for (const auto& n : c.unused) unused.push_back(PathOf(n));
    EXPECT_EQ(UnusedOrder(), unused);
  }
}

TEST_F(UnloadPolicyTest, TheSortOrderComparesFrequencies) {
  const double now = engine::Time::RealtimeSinceStartup();
  // Sets the discard time back from one shared "now", so the ages of both entries are measured
  // from the same moment.
  auto info = [now](int uses, double ago) {
    res::UnloadAssetInfo i;
    i.useTimes = uses;
    i.discardTime = static_cast<float>(now - ago);
    return i;
  };
  struct Row {
    int usesX;
    double agoX;
    int usesY;
    double agoY;
    int expected;
  };
  // The first row compares 10 / 4 = 2.5 with 2 / 1 = 2, so x sorts first and the result is -1.
  // Swapping the two gives 1, and 4 / 2 against 2 / 1 is a tie, 0.
  for (const Row& r : {Row{4, 10, 1, 2, -1}, Row{1, 2, 4, 10, 1}, Row{2, 4, 1, 2, 0}}) {
    EXPECT_EQ(AssetsUnloadHandler::SortNoUsedAssetsInfo(info(r.usesX, r.agoX), info(r.usesY, r.agoY)), r.expected)
        << r.usesX << "/" << r.agoX << " vs " << r.usesY << "/" << r.agoY;
  }
}

TEST_F(UnloadPolicyTest, AnEntryKeepsItsUsesForTheWholeProcess) {
  // Four uses in all: three before "one" unloads the asset and one after. Only the last still
  // holds a reference, so the new record's count is 1.
  Run({"use a", "drop a", "use a", "use a", "drop a", "drop a", "one", "use a"});
  const auto& used = AssetsUnloadHandler::UsedAssets();
  ASSERT_TRUE(used.contains(PathOf("a")));
  EXPECT_EQ(used.at(PathOf("a"))->useTimes, 4);  // the unload in between reset nothing
  EXPECT_EQ(used.at(PathOf("a"))->assetsName, "a");
  EXPECT_EQ(RefCount(PathOf("a")), 1);
}

TEST_F(UnloadPolicyTest, AnOverReleaseReportsAgainButMovesNothingTwice) {
  Run({"use a", "drop a", "drop a"});
  // The second drop finds the count at 0 and reports another discard, but the path must still be
  // on the list just once.
  EXPECT_EQ(UnusedOrder(), std::vector<std::string>{PathOf("a")});
  EXPECT_TRUE(log.Contains("资源引用计数错误：(-1) " + PathOf("a")));
}

TEST_F(UnloadPolicyTest, APoolReuseCountsAUseByName) {
  Put("Effects/Bullet.prefab", R"({"name": "Bullet"})");
  Manifest({{"bullet", "Effects/Bullet.prefab"}});
  // The constructor's Initialize ran with the old manifest, so its rows have to be dropped before
  // "bullet" can be found.
  res::ResourcesConfigManager::ClearConfig();
  auto* first = res::SceneObjectManager::CreateSceneObjectByPool("Bullet");
  res::SceneObjectManager::DestroySceneObjectByPool(first, true);
  // The same pointer shows that the object came out of the pool and was not built again.
  EXPECT_EQ(res::SceneObjectManager::CreateSceneObjectByPool("Bullet"), first);
  const auto& used = AssetsUnloadHandler::UsedAssets();
  ASSERT_TRUE(used.contains("Effects/Bullet.prefab"));
  EXPECT_EQ(used.at("Effects/Bullet.prefab")->useTimes, 3);  // the load, and each of the two hand-outs
  // A reuse raises the use count without loading, so the only reference is the one from the first
  // load.
  EXPECT_EQ(RefCount("Effects/Bullet.prefab"), 1);
}

TEST_F(UnloadPolicyTest, WithoutTheCacheNothingIsKept) {
  ResourceManager::Initialize(res::AssetsLoadType::Resources, false);
  Run({"use a", "drop a"});
  // A use reported by name must not create an entry either while the cache is off.
  res::AssetsUnloadHandler::MarkUseAssets(std::string("a"));
  EXPECT_TRUE(AssetsUnloadHandler::UsedAssets().empty());
  EXPECT_TRUE(AssetsUnloadHandler::NoUsedAssets().empty());
}

// Bundle files: closed 5 s after their last use unless other bundles depend on them; one a frame.
class BundleCountdownTest : public testing_support::ResourcesFixture {
 protected:
  BundleCountdownTest() {
    Put("Texts/X.txt", "x");
    Put("Texts/Y.txt", "y");
    Put("Texts/W.txt", "w");
    // The row makes texts_x depend on texts_y, while texts_w stands alone. The tests rely on this
    // to tell a dependency from an ordinary bundle.
    bundle_tool::BuildBundles(assets.Path() / "Resources", Streaming(), "texts_x texts_y\n");
    // The cache is in use although false is passed, because bundles turn it on while playing. The
    // countdown needs the cached records.
    ResourceManager::Initialize(res::AssetsLoadType::AssetBundle, false);
  }
  // The full path of the bundle file, which is the key in both the cache and the unload queue.
  std::string S(const std::string& bundle) { return (Streaming() / bundle).string(); }
  std::shared_ptr<engine::AssetBundle> BundleOf(const std::string& bundle) {
    // The record must exist, as at() throws for an unknown key. The bundle itself is null once its
    // file has been closed.
    return ResourceManager::GetLoadAssetsController()->GetLoadAssets().at(S(bundle))->AssetBundle();
  }
  // A frame of half a second, with the late update the memory manager would run.
  void Frame() {
    world->Step(0.5f);
    // Must follow the step, so that the countdown sees the new time. Ten such frames make up the 5
    // s.
    AssetsUnloadHandler::LateUpdate();
  }
};

TEST_F(BundleCountdownTest, AFileClosesFiveSecondsAfterItsLastUse) {
  EXPECT_EQ(Load("x"), "x");  // t = 0
  auto bundle = BundleOf("texts_x");
  ASSERT_TRUE(bundle && bundle->IsValid());
  // Loading x opens texts_y as well, but only texts_x is queued, since another bundle depends on
  // texts_y.
  EXPECT_EQ(AssetsUnloadHandler::UnloadBundleQueue().Keys(), std::vector<std::string>{S("texts_x")});

  for (int i = 0; i < 6; ++i) Frame();  // t = 3
  EXPECT_EQ(Load("x"), "x");           // the countdown starts again
  for (int i = 0; i < 9; ++i) Frame();  // t = 7.5
  // The second load came at t = 3, which moves the closing time from 5 to 8. At 7.5 only 4.5 s
  // have passed, so the file is still open.
  EXPECT_TRUE(bundle->IsValid());
  Frame();  // t = 8
  EXPECT_FALSE(bundle->IsValid());
  // The record outlives its file: the lookup in BundleOf still succeeds and just the bundle
  // pointer is empty.
  EXPECT_EQ(BundleOf("texts_x"), nullptr);
  EXPECT_TRUE(AssetsUnloadHandler::UnloadBundleQueue().empty());
  // The objects stay with the record: a new load is a cache hit that reads them.
  EXPECT_EQ(Load("x"), "x");
  // Three loads and no give-back. Closing the file does not touch the reference count.
  EXPECT_EQ(RefCount(S("texts_x")), 3);
  EXPECT_TRUE(AssetsUnloadHandler::UnloadBundleQueue().empty());  // no open file to close
}

TEST_F(BundleCountdownTest, ABundleOthersDependOnIsNeverQueued) {
  // Loaded directly and before x, so it is the dependency row that keeps texts_y out of the queue,
  // not the way it was opened.
  EXPECT_EQ(Load("y"), "y");
  EXPECT_EQ(Load("x"), "x");
  EXPECT_EQ(AssetsUnloadHandler::UnloadBundleQueue().Keys(), std::vector<std::string>{S("texts_x")});
  auto y = BundleOf("texts_y");
  ASSERT_TRUE(y);
  // Ten seconds, twice the time after which a queued file closes.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(y->IsValid());
  EXPECT_EQ(BundleOf("texts_y"), y);
}

TEST_F(BundleCountdownTest, AtMostOneFileClosesAFrame) {
  EXPECT_EQ(Load("x"), "x");
  EXPECT_EQ(Load("w"), "w");
  auto x = BundleOf("texts_x"), w = BundleOf("texts_w");
  ASSERT_TRUE(x && w);
  for (int i = 0; i < 10; ++i) Frame();  // both due now
  // Both files were last used at the same moment and are due together. This frame closes x, which
  // was queued first, and w has to wait for the next one.
  EXPECT_FALSE(x->IsValid());
  EXPECT_TRUE(w->IsValid());
  Frame();
  EXPECT_FALSE(w->IsValid());
}

TEST_F(BundleCountdownTest, AnEmptyEntryIsDroppedWithAnError) {
  EXPECT_EQ(Load("x"), "x");
  auto& queue = AssetsUnloadHandler::UnloadBundleQueue();
  // A key with no record behind it. No time passes before the late update, so the entry for
  // texts_x is not due and must survive.
  queue.Set("ghost", nullptr);
  // The empty entry is dropped and logged; the live one keeps counting down.
  AssetsUnloadHandler::LateUpdate();
  EXPECT_TRUE(log.Contains("Unload res is null .name:ghost"));
  EXPECT_EQ(queue.Keys(), std::vector<std::string>{S("texts_x")});
}

TEST_F(BundleCountdownTest, ReleasingAnAssetTakesItsFileOutOfTheQueue) {
  EXPECT_EQ(Load("x"), "x");
  ResourceManager::DestoryAssetsCounter("x", 1);
  // The count is 0, so the asset is released at once, and its queue entry must go with it.
  // Otherwise the countdown would later reach a record that is no longer cached.
  AssetsUnloadHandler::UnloadAll();
  EXPECT_EQ(RefCount(S("texts_x")), -100);
  EXPECT_TRUE(AssetsUnloadHandler::UnloadBundleQueue().empty());
  EXPECT_EQ(RefCount(S("texts_y")), -100);  // its dependency became unused with it
}

}  // namespace

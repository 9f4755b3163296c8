// The asset-bundle container and the bundle manifest: round trips, and untrusted bytes that must fail cleanly.

#include <gtest/gtest.h>

#include "engine/assets/asset_bundle.h"
#include "engine/base/log.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundleManifest;
using engine::AssetKind;
using engine::BundleEntry;

// The span only views the string. A temporary passed in lives to the end of the full expression,
// which is enough for a call such as Parse(Bytes(x.Serialize())), but the span must not be stored
// beyond that.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The names take 6 and 4 bytes and the payloads 5 and 13; the tests below work out their offsets
// from these sizes.
std::string TwoEntryBundle() {
  std::vector<BundleEntry> entries{{AssetKind::Text, "Readme", "hello"}, {AssetKind::Shader, "Glow", "shader source"}};
  return engine::BuildBundle(entries);
}

TEST(AssetBundle, EntriesComeBackInOrderAndLoadOnce) {
  std::string error;
  auto bundle = AssetBundle::LoadFromMemory(TwoEntryBundle(), &error);
  ASSERT_TRUE(bundle) << error;
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"Readme", "Glow"}));
  auto all = bundle->LoadAllAssets();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0]->Name(), "Readme");
  EXPECT_EQ(bundle->LoadAsset("Readme"), all[0]);  // the same object on every load
  EXPECT_EQ(bundle->LoadAllAssets(AssetKind::Shader).size(), 1u);
  // A typed load of an entry of another kind gives null, although the name exists.
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Glow"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<engine::TextAsset>("Readme")->Text(), "hello");
}

TEST(AssetBundle, UnloadKeepsOrDropsTheLoadedObjects) {
  // The caller still holds its pointer in both passes. With false the object stays alive; with
  // true the pointer is still set but IsAlive reports the object as gone.
  for (bool all : {false, true}) {
    auto bundle = AssetBundle::LoadFromMemory(TwoEntryBundle());
    auto text = bundle->LoadAsset("Readme");
    bundle->Unload(all);
    EXPECT_FALSE(bundle->IsValid());
    EXPECT_EQ(bundle->MemorySize(), 0u);
    EXPECT_EQ(engine::IsAlive(text), !all);
    // Glow was not loaded before the unload, and its bytes are gone in both modes, so it can no
    // longer be made.
    EXPECT_EQ(bundle->LoadAsset("Glow"), nullptr);
  }
}

TEST(AssetBundle, EveryTruncationIsAnError) {
  std::string bytes = TwoEntryBundle();
  // The index ends before the payloads; cut anywhere in the header or index and the open fails.
  std::size_t index_end = bytes.size() - std::string("hello").size() - std::string("shader source").size();
  // Each length from 0 up to one byte short of the index end is tried. The payloads take 5 + 13 =
  // 18 bytes, so the index ends 18 bytes before the end of the file.
  for (std::size_t n = 0; n < index_end; ++n) {
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes.substr(0, n), &error)) << n;
    EXPECT_FALSE(error.empty());
  }
  // Cut in the payloads: an entry would lie outside the file.
  EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes.substr(0, bytes.size() - 1)));
}

// Overwrites a little-endian field of a valid bundle.
std::string Patch(std::string bytes, std::size_t at, std::uint64_t value, int width) {
  // The low byte goes first: 1000 is 0x3E8, so at width 4 the bytes written are E8 03 00 00.
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(AssetBundle, MalformedIndexesAreRefused) {
  const std::string good = TwoEntryBundle();
  // First index record at 16: kind(1) zero(1) length(2) offset(8) size(8) name.
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The header fields patched here are the magic at 0, the version at 8 and the entry count at 12.
  // In the first record the name length is at 18, the offset at 20 and the size at 28. In the last
  // case 10 plus 2^64 - 1 wraps round to 9, which looks like a valid end if the reader adds before
  // it compares.
  std::vector<Case> cases{
      {"magic", Patch(good, 0, 'X', 1)},
      {"version", Patch(good, 8, 7, 4)},
      {"huge count", Patch(good, 12, 0xFFFFFFFF, 4)},
      {"count beyond the bytes", Patch(good, 12, 1000, 4)},
      {"unknown kind", Patch(good, 16, 200, 1)},
      {"empty name", Patch(good, 18, 0, 2)},
      {"name past the end", Patch(good, 18, 0xFFFF, 2)},
      {"offset past the end", Patch(good, 20, 0xFFFFFFFFFFFFull, 8)},
      {"size past the end", Patch(good, 28, 1000, 8)},
      {"offset plus size wraps", Patch(Patch(good, 20, 10, 8), 28, 0xFFFFFFFFFFFFFFFFull, 8)},
  };
  // The writer throws on equal names, as checked at the end of this test, so the duplicate has to
  // be made in the finished bytes. One-letter names keep the lengths unchanged: the first name
  // starts at 16 + 20 = 36.
  std::vector<BundleEntry> twice{{AssetKind::Text, "A", "1"}, {AssetKind::Text, "B", "2"}};
  std::string dup = engine::BuildBundle(twice);
  dup[16 + 20] = 'B';  // the first entry's name, now equal to the second's
  cases.push_back({"duplicate name", dup});
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(AssetBundle::LoadFromMemory(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  EXPECT_THROW(engine::BuildBundle(std::vector<BundleEntry>{{AssetKind::Text, "A", ""}, {AssetKind::Text, "A", ""}}),
               engine::Exception);
}

TEST(AssetBundle, AnEntryThatIsNotItsKindIsLeftOut) {
  std::vector<BundleEntry> entries{{AssetKind::Template, "Broken", "{not json"}, {AssetKind::Text, "Fine", "ok"}};
  auto bundle = AssetBundle::LoadFromMemory(engine::BuildBundle(entries));
  // The broken template is refused when it is loaded, not when the bundle is opened. The echo is
  // switched back on before the ASSERT, which would leave the test early and keep the console
  // silent for later tests.
  engine::Debug::SetConsoleEcho(false);
  auto all = bundle->LoadAllAssets();
  engine::Debug::SetConsoleEcho(true);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]->Name(), "Fine");
}

TEST(AssetBundle, AMissingFileIsAnError) {
  std::string error;
  EXPECT_FALSE(AssetBundle::LoadFromFile("/nonexistent/bundle", &error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

AssetBundleManifest::BundleInfo Info(std::string name, std::vector<std::uint32_t> deps) {
  AssetBundleManifest::BundleInfo b;
  b.name = std::move(name);
  b.hash = engine::Hash128::Compute(Bytes(b.name));
  b.dependencies = std::move(deps);
  return b;
}

TEST(BundleManifest, RoundTripKeepsNamesDependenciesAndHashes) {
  std::string error;
  auto made = AssetBundleManifest::Make({Info("x", {1}), Info("y", {2}), Info("z", {})}, &error);
  ASSERT_TRUE(made) << error;
  auto parsed = AssetBundleManifest::Parse(Bytes(made->Serialize()), &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->GetAllAssetBundles(), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(parsed->GetDirectDependencies("x"), std::vector<std::string>{"y"});
  // The chain is x to y to z, so the direct list of x holds only y while the full list reaches z
  // as well.
  EXPECT_EQ(parsed->GetAllDependencies("x"), (std::vector<std::string>{"y", "z"}));
  EXPECT_EQ(parsed->GetAssetBundleHash("z"), engine::Hash128::Compute(Bytes(std::string("z"))));
  // An unknown name gives an invalid hash and an empty list, not an exception.
  EXPECT_FALSE(parsed->GetAssetBundleHash("nope").IsValid());
  EXPECT_TRUE(parsed->GetDirectDependencies("nope").empty());
}

TEST(BundleManifest, CyclesAndBadReferencesAreRefused) {
  struct Case {
    const char* what;
    std::vector<AssetBundleManifest::BundleInfo> bundles;
  };
  // The numbers are list positions: 5 points past a list of one bundle, and {1, 1} names the same
  // dependency twice.
  for (const auto& c : {Case{"two-cycle", {Info("a", {1}), Info("b", {0})}},
                        Case{"three-cycle", {Info("a", {1}), Info("b", {2}), Info("c", {0})}},
                        Case{"self", {Info("a", {0})}},
                        Case{"unknown", {Info("a", {5})}},
                        Case{"repeat", {Info("a", {1, 1}), Info("b", {})}},
                        Case{"same name", {Info("a", {}), Info("a", {})}}}) {
    std::string error;
    EXPECT_FALSE(AssetBundleManifest::Make(c.bundles, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// A cycle written straight into the bytes (the writer would refuse it) is caught by the parser.
TEST(BundleManifest, ParsedCyclesAreRefusedAndEveryTruncationFails) {
  // Bundle a depends on b, and b on nothing, so the serialised form ends with b's count of zero.
  // Replacing that count with 1, followed by index 0, closes the loop from b back to a.
  auto ok = AssetBundleManifest::Make({Info("a", {1}), Info("b", {})}, nullptr);
  std::string bytes = ok->Serialize();
  // b's dependency count is the last 4 bytes; give b the dependency 0 (a).
  std::string cyclic = bytes.substr(0, bytes.size() - 4) + std::string("\x01\0\0\0\0\0\0\0", 8);
  std::string error;
  EXPECT_FALSE(AssetBundleManifest::Parse(Bytes(cyclic), &error));
  EXPECT_NE(error.find("dependency cycle"), std::string::npos) << error;
  // The parser wants the exact length: each shorter prefix fails, and so does one extra byte
  // below.
  for (std::size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(AssetBundleManifest::Parse(Bytes(bytes.substr(0, n)), nullptr)) << n;
  EXPECT_FALSE(AssetBundleManifest::Parse(Bytes(bytes + "x"), nullptr));
  std::string huge = bytes;
  huge[12] = huge[13] = huge[14] = '\xFF';
  EXPECT_FALSE(AssetBundleManifest::Parse(Bytes(huge), nullptr));
}

// A check that used one stack frame for each bundle could run out of stack on a chain of 200000.
TEST(BundleManifest, ALongChainIsCheckedWithoutRecursion) {
  std::vector<AssetBundleManifest::BundleInfo> chain;
  const std::uint32_t n = 200000;
  for (std::uint32_t i = 0; i < n; ++i) chain.push_back(Info("b" + std::to_string(i), i + 1 < n ? std::vector<std::uint32_t>{i + 1} : std::vector<std::uint32_t>{}));
  auto acyclic = AssetBundleManifest::Make(chain, nullptr);
  EXPECT_TRUE(acyclic);
  // The last bundle now points back to the first, so the cycle runs through the whole chain. The
  // first Make took a copy, which is why the list can still be changed here.
  chain.back().dependencies = {0};
  std::string error;
  EXPECT_FALSE(AssetBundleManifest::Make(std::move(chain), &error));
  EXPECT_NE(error.find("dependency cycle"), std::string::npos);
}

TEST(Hash128, TextFormRoundTripsAndRejectsBadText) {
  auto empty = engine::Hash128::Compute({});
  EXPECT_EQ(empty.ToString(), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(engine::Hash128::Parse(empty.ToString()), empty);
  // Upper-case digits parse to the same hash, although ToString writes lower case.
  EXPECT_EQ(engine::Hash128::Parse("D41D8CD98F00B204E9800998ECF8427E"), empty);
  // The text must be exactly 32 hex digits: 4 digits, a leading z and 33 digits are each refused.
  for (const char* bad : {"", "d41d", "z41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204e9800998ecf8427e0"})
    EXPECT_EQ(engine::Hash128::Parse(bad), std::nullopt) << bad;
}

}  // namespace

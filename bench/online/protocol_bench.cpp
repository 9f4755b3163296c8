// The binary schema protocol beside Boost.JSON and memcpy.
//
// Encode and decode: one message with a nested list of 1,000 rewards, a list of 200 texts and a list of 500
// numbers, as a binary frame (BuildFrame, Analysis) beside the same dictionary as a boost::json value written
// and parsed by Boost.JSON (goal: at least 3x faster).
//
// Ring: 1 MiB chunks of frames of mixed sizes (16 to 1024 bytes, fixed seed) through the receive ring, every
// frame handed to a callback, beside a plain memcpy of the same chunk (goal: within 4x). The ring keeps its
// position across iterations, so its frames cross the ring's end as they do in use.

#include <benchmark/benchmark.h>

#include <boost/json.hpp>

#include <cstring>
#include <random>

#include "engine/base/log.h"
#include "online/message_json.h"
#include "online/protocol_codec.h"
#include "online/protocol_ring.h"

namespace {

constexpr const char* kSchemas = R"(
message Reward {
    required int8 rewardType = 1;
    required string key = 2;
    required int32 number = 3;
}
message m_Bag_s {
    required int32 userID = 1;
    required string nickName = 2;
    repeated Reward rewards = 3;
    repeated string titles = 4;
    repeated int32 scores = 5;
}
message m_Bag_c {
    required int32 userID = 1;
    required string nickName = 2;
    repeated Reward rewards = 3;
    repeated string titles = 4;
    repeated int32 scores = 5;
}
)";

struct Message {
  online::ProtocolCodec codec;
  core::JsonObject data;
  boost::json::value json;
  std::vector<std::uint8_t> frame;
  std::string text;

  Message() : codec(Make()) {
    core::JsonArray rewards, titles, scores;
    boost::json::array jrewards, jtitles, jscores;
    for (int i = 0; i < 1000; ++i) {
      core::JsonObject r;
      r.insert_or_assign("rewardType", engine::Value(std::int64_t{i % 7}));
      r.insert_or_assign("key", engine::Value("item_" + std::to_string(i)));
      r.insert_or_assign("number", engine::Value(std::int64_t{i * 13}));
      rewards.push_back(engine::Value(std::move(r)));
      jrewards.push_back(boost::json::object{{"rewardType", i % 7}, {"key", "item_" + std::to_string(i)}, {"number", i * 13}});
    }
    for (int i = 0; i < 200; ++i) {
      titles.push_back(engine::Value("title number " + std::to_string(i)));
      jtitles.push_back(boost::json::string("title number " + std::to_string(i)));
    }
    for (int i = 0; i < 500; ++i) {
      scores.push_back(engine::Value(std::int64_t{i * 1000003 % 99991}));
      jscores.push_back(i * 1000003 % 99991);
    }
    data.insert_or_assign("userID", engine::Value(std::int64_t{42}));
    data.insert_or_assign("nickName", engine::Value(std::string("player")));
    data.insert_or_assign("rewards", engine::Value(std::move(rewards)));
    data.insert_or_assign("titles", engine::Value(std::move(titles)));
    data.insert_or_assign("scores", engine::Value(std::move(scores)));
    json = boost::json::object{{"userID", 42}, {"nickName", "player"}, {"rewards", jrewards}, {"titles", jtitles},
                               {"scores", jscores}};
    frame = codec.BuildFrame("Bag", data);
    text = boost::json::serialize(json);
  }
  static online::ProtocolCodec Make() {
    auto schemas = std::make_shared<online::ProtocolSchemas>();
    schemas->ReadProtocolInfo(kSchemas);
    schemas->ReadMethodNameInfo("7,Bag\n");
    return online::ProtocolCodec(std::move(schemas));
  }
  static const Message& Get() {
    static const Message m;
    return m;
  }
};

void BM_BoostJsonSerialize(benchmark::State& state) {
  const Message& m = Message::Get();
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::serialize(m.json));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.text.size()));
}
BENCHMARK(BM_BoostJsonSerialize);

void BM_SchemaEncode(benchmark::State& state) {
  const Message& m = Message::Get();
  for (auto _ : state) benchmark::DoNotOptimize(m.codec.BuildFrame("Bag", m.data));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.frame.size()));
  state.SetLabel("goal: time <= 33% vs BM_BoostJsonSerialize");
}
BENCHMARK(BM_SchemaEncode);

void BM_BoostJsonParse(benchmark::State& state) {
  const Message& m = Message::Get();
  for (auto _ : state) benchmark::DoNotOptimize(boost::json::parse(m.text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.text.size()));
}
BENCHMARK(BM_BoostJsonParse);

void BM_SchemaDecode(benchmark::State& state) {
  const Message& m = Message::Get();
  engine::Debug::SetConsoleEcho(false);
  for (auto _ : state) benchmark::DoNotOptimize(m.codec.Analysis(m.frame));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.frame.size()));
  state.SetLabel("goal: time <= 33% vs BM_BoostJsonParse");
}
BENCHMARK(BM_SchemaDecode);

// For scale, not a goal: the JSON codec's own way from a text to the same dictionary.
void BM_JsonTextToDictionary(benchmark::State& state) {
  const Message& m = Message::Get();
  for (auto _ : state) benchmark::DoNotOptimize(online::message_json::ParseObject(m.text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m.text.size()));
}
BENCHMARK(BM_JsonTextToDictionary);

struct Chunk {
  std::vector<std::uint8_t> bytes;
  std::size_t frames = 0;
  Chunk() {
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(16, 1024);
    while (bytes.size() < (1u << 20)) {
      const std::size_t n = std::min(size(random), (1u << 20) - bytes.size());
      if (n < 5) break;
      const std::size_t length = n - 2;
      bytes.push_back(static_cast<std::uint8_t>(length >> 8));
      bytes.push_back(static_cast<std::uint8_t>(length));
      for (std::size_t i = 2; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(random()));
      ++frames;
    }
  }
  static const Chunk& Get() {
    static const Chunk c;
    return c;
  }
};

void BM_MemcpyChunk(benchmark::State& state) {
  const Chunk& c = Chunk::Get();
  std::vector<std::uint8_t> to(c.bytes.size());
  for (auto _ : state) {
    std::memcpy(to.data(), c.bytes.data(), c.bytes.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes.size()));
}
BENCHMARK(BM_MemcpyChunk);

void BM_RingChunk(benchmark::State& state) {
  const Chunk& c = Chunk::Get();
  online::ProtocolRing ring;
  std::size_t frames = 0;
  for (auto _ : state) {
    ring.WriteBytes(c.bytes);
    ring.TakeFrames([&](std::span<const std::uint8_t> f) {
      benchmark::DoNotOptimize(f.data());
      ++frames;
    });
  }
  if (frames != c.frames * state.iterations()) state.SkipWithError("frames lost");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes.size()));
  state.SetLabel("goal: time <= 4x vs BM_MemcpyChunk");
}
BENCHMARK(BM_RingChunk);

}  // namespace

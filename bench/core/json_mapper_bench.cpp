// JsonUtils writing and reading 1,000 message-sized objects against Boost.JSON serialising and parsing the
// same documents, and the type-tagged Serializer/Deserializer on the same objects. Goal: the mapper within
// 3x of the raw library (the mapper also walks the type registry and fills typed objects).
#include <benchmark/benchmark.h>
#include <boost/describe.hpp>
#include <boost/json.hpp>

#include <string>
#include <vector>

#include "core/json/deserializer.h"
#include "core/json/json_utils.h"
#include "core/json/serializer.h"
#include "engine/reflect/ordered_map.h"

namespace benchjson {

// Builds one fixed set of 1,000 messages and derives the other inputs from it in a chain:
// Messages() holds the typed objects, Texts() their JSON from JsonUtils, and Trees() those texts
// parsed by Boost.JSON. Each set is a function-local static, built on its first call and then
// shared read-only. The mapper and the raw library therefore handle the same documents, and their
// times can be set side by side. The tagged serializer pair uses the same messages but its own
// text.
enum class Channel { Lobby, Match, Shop };
BOOST_DESCRIBE_ENUM(Channel, Lobby, Match, Shop)

struct Sender {
  std::int64_t id = 0;
  std::string nick;
  int level = 0;
};
BOOST_DESCRIBE_STRUCT(Sender, (), (id, nick, level))

struct Message {
  std::int64_t serial = 0;
  std::string text;
  Channel channel = Channel::Lobby;
  double sentAt = 0;
  bool urgent = false;
  Sender sender;
  std::vector<std::string> tags;
  std::vector<int> items;
  engine::OrderedMap<std::string, int> counters;
};
// Boost.Describe knows only the members named here; the empty first list means no base classes. A
// new field must be added here too, or code that walks the description passes over it.
BOOST_DESCRIBE_STRUCT(Message, (), (serial, text, channel, sentAt, urgent, sender, tags, items, counters))

}  // namespace benchjson

namespace {

using benchjson::Message;

// The values depend on the index alone, so every run measures the same data. Index 7, for example,
// gives serial 1000007, channel Match (7 % 3 = 1), urgent true, sender id 217 and a views count of
// 21.
const std::vector<Message>& Messages() {
  static const std::vector<Message> messages = [] {
    std::vector<Message> out(1000);
    for (std::size_t i = 0; i < out.size(); ++i) {
      Message& m = out[i];
      m.serial = static_cast<std::int64_t>(1'000'000 + i);
      m.text = "message number " + std::to_string(i) + " with a little \"quoted\" text";
      m.channel = static_cast<benchjson::Channel>(i % 3);
      m.sentAt = 1.7e9 + static_cast<double>(i) * 0.25;
      m.urgent = i % 7 == 0;
      // Filled by position, so the order must follow Sender's declaration: id, nick, level.
      m.sender = {static_cast<std::int64_t>(i * 31), "player" + std::to_string(i % 50), static_cast<int>(i % 90)};
      m.tags = {"chat", i % 2 ? "odd" : "even"};
      m.items = {1, 2, static_cast<int>(i)};
      m.counters["likes"] = static_cast<int>(i % 11);
      m.counters["views"] = static_cast<int>(i * 3);
    }
    return out;
  }();
  return messages;
}

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> out;
    for (const Message& m : Messages()) out.push_back(*core::JsonUtils::ToJson(m));
    return out;
  }();
  return texts;
}

const std::vector<boost::json::value>& Trees() {
  static const std::vector<boost::json::value> trees = [] {
    std::vector<boost::json::value> out;
    for (const std::string& t : Texts()) out.push_back(boost::json::parse(t));
    return out;
  }();
  return trees;
}

// Size of all the JSON texts together, which is the work of one iteration. The four JSON
// benchmarks multiply it by their iterations, so their byte rates share one base.
std::int64_t TextBytes() {
  std::int64_t n = 0;
  for (const std::string& t : Texts()) n += static_cast<std::int64_t>(t.size());
  return n;
}

void BM_JsonUtilsWrite(benchmark::State& state) {
  state.SetLabel("goal: time <= 3x vs BM_BoostJsonSerialize");
  for (auto _ : state) {
    for (const Message& m : Messages()) benchmark::DoNotOptimize(core::JsonUtils::ToJson(m));
  }
  state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_JsonUtilsWrite);

void BM_BoostJsonSerialize(benchmark::State& state) {
  for (auto _ : state) {
    for (const boost::json::value& v : Trees()) benchmark::DoNotOptimize(boost::json::serialize(v));
  }
  state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_BoostJsonSerialize);

void BM_JsonUtilsRead(benchmark::State& state) {
  state.SetLabel("goal: time <= 3x vs BM_BoostJsonParse");
  for (auto _ : state) {
    for (const std::string& t : Texts()) benchmark::DoNotOptimize(core::JsonUtils::FromJson<Message>(t));
  }
  state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_JsonUtilsRead);

void BM_BoostJsonParse(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& t : Texts()) benchmark::DoNotOptimize(boost::json::parse(t));
  }
  state.SetBytesProcessed(state.iterations() * TextBytes());
}
BENCHMARK(BM_BoostJsonParse);

void BM_SerializerWrite(benchmark::State& state) {
  for (auto _ : state) {
    for (const Message& m : Messages()) benchmark::DoNotOptimize(core::Serializer::Serialize(m));
  }
}
BENCHMARK(BM_SerializerWrite);

// The input comes from Serializer, not from Texts(), because this reader is paired with the
// type-tagged form. It is prepared before the timed loop, and one reader serves all the texts.
void BM_DeserializerRead(benchmark::State& state) {
  std::vector<std::string> texts;
  for (const Message& m : Messages()) texts.push_back(core::Serializer::Serialize(m));
  core::Deserializer reader;
  for (auto _ : state) {
    for (const std::string& t : texts) benchmark::DoNotOptimize(reader.Deserialize<Message>(t));
  }
}
BENCHMARK(BM_DeserializerRead);

}  // namespace

// Messages per second through serialize + packet encode (and the receive path back), for a message of
// about 100 bytes, with each combination of gzip and RC4.

#include <benchmark/benchmark.h>

#include <boost/describe.hpp>

#include <memory>
#include <string>

#include "engine/reflect/type_registry.h"
#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/net_configuration.h"
#include "peernet/net_custom_serializer.h"

namespace bench_messages {

// About 100 bytes on the wire: its name, a few numbers and a text.
struct Status2Client : peernet::INetSerializable {
  std::int32_t code = 200;
  std::int64_t stamp = 638000000000000000;
  float progress = 0.5f;
  std::string text = "loading level 3 of 8, 42 objects, 17 textures, remaining bytes 123456, eta 3 s";
  // Fields carry no names here, so the order of the Put calls is the format: Deserialize has to
  // read the same four fields in the same order and widths.
  void Serialize(peernet::NetDataWriter& w) const override {
    w.Put(code);
    w.Put(stamp);
    w.Put(progress);
    w.Put(text);
  }
  void Deserialize(peernet::NetDataReader& r) override {
    code = r.GetInt();
    stamp = r.GetLong();
    progress = r.GetFloat();
    text = r.GetString();
  }
};
BOOST_DESCRIBE_STRUCT(Status2Client, (peernet::INetSerializable), ())

}  // namespace bench_messages

namespace {

// Takes the place of a network on both ends: outgoing bytes are dropped and reported as sent, and
// an incoming packet is kept in `last`, where the decode benchmark picks it up.
class Host : public peernet::INetworkHost {
 public:
  explicit Host(peernet::NetConfiguration& c) : config_(c) {}
  const peernet::NetConfiguration& Configuration() const override { return config_; }
  void ReceiveMsgPackest(peernet::MsgPackest p) override { last = std::move(p); }
  bool Sendbytes(const peernet::SessionPtr&, std::span<const std::uint8_t>) override { return true; }
  peernet::MsgPackest last;

 private:
  peernet::NetConfiguration& config_;
};

// Member order matters: `host` keeps a reference to `config`, so `config` is declared first, to be
// built before it and destroyed after it.
struct Pipeline {
  peernet::NetConfiguration config{nullptr};
  std::shared_ptr<peernet::DataTypeMsgProcessPlugin> plugin = std::make_shared<peernet::DataTypeMsgProcessPlugin>();
  Host host{config};
  peernet::NetCustomSerializer serializer;
  peernet::SessionPtr session = std::make_shared<peernet::Session>(1);

  // Gzip, RC4 and the plugin are set on the configuration before Init, and the serializer is
  // initialised from it last. Each benchmark run builds a new Pipeline, so the type is registered
  // repeatedly in one process.
  Pipeline(bool gzip, bool rc4) {
    engine::TypeRegistry::Instance().Register<bench_messages::Status2Client>();
    if (gzip) config.SetMsgCompress("gzip");
    if (rc4) config.EnableEncryption();
    config.AddPlugin(plugin);
    config.Init(host);
    serializer.Init(config);
  }
};

void BM_SerializeAndEncode(benchmark::State& state) {
  Pipeline p(state.range(0) != 0, state.range(1) != 0);
  const bench_messages::Status2Client message;
  std::size_t bytes = 0;
  for (auto _ : state) {
    // The type name lookup is inside the loop, so its cost counts towards the time per message.
    const auto body = p.serializer.Serialize(p.serializer.GetMsgType(message), &message);
    auto packet = p.plugin->SendProcess(p.session, 0, body);
    // Overwritten on each pass; the counter reports the size of the last packet, which shows what
    // gzip does to the length.
    bytes = packet->size();
    benchmark::DoNotOptimize(packet);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["packet_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeAndEncode)->ArgNames({"gzip", "rc4"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

void BM_DecodeAndDeserialize(benchmark::State& state) {
  Pipeline p(state.range(0) != 0, state.range(1) != 0);
  const bench_messages::Status2Client message;
  // Encoded once, outside the timed loop, with the same gzip and RC4 settings that the loop then
  // decodes.
  const auto packet = *p.plugin->SendProcess(p.session, 0, p.serializer.Serialize("Status2Client", &message));
  auto receiver = std::make_shared<peernet::Session>(2);
  for (auto _ : state) {
    peernet::MsgPackest in(peernet::ByteOrder::BigEndian, receiver, packet);
    p.plugin->ReceveProcess(in);
    std::string type;
    // Relies on ReceveProcess having handed the packet to the host before it returned; otherwise
    // `last` would be empty on the first pass and stale afterwards.
    auto back = p.serializer.Deserialize(p.host.last.contents, type);
    benchmark::DoNotOptimize(back);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeAndDeserialize)->ArgNames({"gzip", "rc4"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});

}  // namespace

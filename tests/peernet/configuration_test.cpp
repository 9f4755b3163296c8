/*
 * Checks how a configuration holds its plug-ins, compressors, encryption and transport, and what
 * Init and Release do with them. The test plug-ins append to one vector of strings shared by a
 * whole test, which makes the order of calls across plug-ins visible. The usual path is to add
 * plug-ins, build a FakeHost from the configuration, call Init with that host and then compare the
 * recorded calls. The last test does the same for ClientConfiguration, whose Init also switches
 * the ping and reconnect plug-ins on or off.
 */
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "fake_host.h"
#include "peernet/data_type_msg_process_plugin.h"
#include "peernet/net_configuration.h"

namespace {

using peernet::NetConfiguration;

// A plug-in that records its calls, for any property.
class Probe : public peernet::NetMsgProcessPluginBase {
 public:
  // Only a reference to the vector is kept, so the vector must outlive the plug-in. The tests
  // declare it before the configuration that shares ownership of the probes.
  Probe(std::uint8_t property, std::vector<std::string>& calls) : property_(property), calls_(calls) {}
  void OnInit() override { calls_.push_back("init " + std::to_string(property_)); }
  void Release() override { calls_.push_back("release " + std::to_string(property_)); }
  std::uint8_t GetNetProperty() const override { return property_; }

 protected:
  std::uint8_t property_;
  std::vector<std::string>& calls_;
};

class CountingTransport : public peernet::INetworkTransport {
 public:
  // The counter belongs to the test, so it can still be read after the configuration has let go of
  // the transport.
  explicit CountingTransport(int& destroyed) : INetworkTransport(false), destroyed_(destroyed) {}
  bool Start(int) override { return true; }
  bool Connect(std::string_view, int) override { return true; }
  bool Receive(peernet::TransportEventData&) override { return false; }
  void Destroy() override { ++destroyed_; }
  bool Send(std::int64_t, std::span<const std::uint8_t>) override { return true; }
  bool Disconnect(std::int64_t, peernet::EDisconnectReason) override { return true; }

 private:
  int& destroyed_;
};

TEST(NetConfigurationTest, DefaultsOfANewConfiguration) {
  NetConfiguration config(nullptr);
  EXPECT_EQ(config.byteOrder(), peernet::ByteOrder::BigEndian);
  EXPECT_FALSE(config.UseStatistics());
  EXPECT_TRUE(config.UseMultithreading());
  EXPECT_FALSE(config.IsEncryption());
  // An RC4 object is present from the start even though encryption is off: the flag and the
  // algorithm are separate settings.
  EXPECT_NE(dynamic_cast<peernet::MsgEncryptionRC4*>(config.GetMsgEncryption()), nullptr);
  EXPECT_EQ(config.GetMsgEncryption()->SecurityLevel, 0);
  EXPECT_EQ(config.GetSendCompressFunction(), nullptr);
  // Each setter returns the configuration, which is what allows the chain.
  config.EnableStatistics().DisableMultithreading().EnableEncryption();
  EXPECT_TRUE(config.UseStatistics());
  EXPECT_FALSE(config.UseMultithreading());
  EXPECT_TRUE(config.IsEncryption());
}

TEST(NetConfigurationTest, PluginOfARepeatedPropertyReplacesAndMovesToTheEnd) {
  std::vector<std::string> calls;
  NetConfiguration config(nullptr);
  auto first = std::make_shared<Probe>(0, calls);
  auto heartbeat = std::make_shared<Probe>(2, calls);
  auto second = std::make_shared<Probe>(0, calls);
  // Properties 0, 2, 0 go in. The second 0 removes the first and is appended, which leaves 2, 0
  // and not 0, 2.
  config.AddPlugin(first).AddPlugin(heartbeat).AddPlugin(second);
  ASSERT_EQ(config.GetNetMsgProcessPlugins().size(), 2u);
  EXPECT_EQ(config.GetNetMsgProcessPlugins()[0], heartbeat);
  EXPECT_EQ(config.GetNetMsgProcessPlugins()[1], second);
  EXPECT_EQ(config.GetPlugin(0), second.get());
  EXPECT_EQ(config.GetPlugin(9), nullptr);
  try {
    config.AddPlugin(nullptr);
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "NetConfiguration.AddPlugin Exception");
  }
}

TEST(NetConfigurationTest, InitAndReleaseInOrder) {
  std::vector<std::string> calls;
  int destroyed = 0;
  NetConfiguration config(std::make_shared<CountingTransport>(destroyed));
  config.AddPlugin(std::make_shared<Probe>(3, calls)).AddPlugin(std::make_shared<Probe>(1, calls));
  // The host is built from the configuration before Init, because Init hands this same host to the
  // plug-ins.
  peernet_test::FakeHost host(config);
  config.Init(host);
  EXPECT_EQ(calls, (std::vector<std::string>{"init 3", "init 1"}));
  EXPECT_EQ(config.GetNetMsgProcessPlugins()[0]->Host(), &host);
  EXPECT_NE(config.GetCompressFunction(0), nullptr);  // Init registers every compressor

  config.Release();
  // Release runs in the order of adding, 3 then 1, not in reverse.
  EXPECT_EQ(calls, (std::vector<std::string>{"init 3", "init 1", "release 3", "release 1"}));
  EXPECT_TRUE(config.GetNetMsgProcessPlugins().empty());
  EXPECT_EQ(config.GetMsgEncryption(), nullptr);
  EXPECT_EQ(config.GetCompressFunction(0), nullptr);
  EXPECT_EQ(config.Transport(), nullptr);
  // The transport is destroyed exactly once, and the getters above return null or empty
  // afterwards.
  EXPECT_EQ(destroyed, 1);
}

TEST(NetConfigurationTest, ChoosingTheSendingCompressor) {
  NetConfiguration config(nullptr);
  config.SetMsgCompress("");
  EXPECT_EQ(config.GetSendCompressFunction(), nullptr);  // an empty name changes nothing
  // Names match without regard to case, and this works although Init has not been called on this
  // configuration.
  config.SetMsgCompress("GZIP");
  ASSERT_NE(config.GetSendCompressFunction(), nullptr);
  EXPECT_EQ(config.GetSendCompressFunction()->CompressTypeName(), "gzip");
  config.SetMsgCompress(std::uint8_t{0});
  // Choosing by number gives the very object that the lookup by number returns.
  EXPECT_EQ(config.GetSendCompressFunction(), config.GetCompressFunction(0));

  struct Case {
    std::function<void()> call;
    const char* text;
  };
  // The message shows the name in lower case, so Zip is reported as zip, and the number as the
  // digit 7 rather than as a character. The colon is the full-width one, so an ASCII colon would
  // fail the comparison.
  const std::vector<Case> cases = {
      {[&] { config.SetMsgCompress("Zip"); }, "No Compress compressTypeName：zip"},
      {[&] { config.SetMsgCompress(std::uint8_t{7}); }, "No Compress compressType：7"},
  };
  for (const auto& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.text;
    } catch (const std::invalid_argument& e) {
      EXPECT_STREQ(e.what(), c.text);
    }
    EXPECT_EQ(config.GetSendCompressFunction(), config.GetCompressFunction(0));  // unchanged
  }
}

}  // namespace

#include "peernet/side_configurations.h"

namespace {

class Switchable : public Probe, public peernet::ISwitchablePlugin {
 public:
  using Probe::Probe;
  void SetEnable(bool enable) override {
    enabled = enable;
    calls_.push_back("switch " + std::to_string(property_));
  }
  // Empty means SetEnable was never called, which a plain bool could not tell apart from being
  // switched off.
  std::optional<bool> enabled;
};

TEST(ClientConfigurationTest, PingAndReconnectStayOffUnlessEnabled) {
  std::vector<std::string> calls;
  for (bool on : {false, true}) {
    peernet::ClientConfiguration config(nullptr);
    auto ping = std::make_shared<Switchable>(4, calls);
    auto reconnect = std::make_shared<Switchable>(99, calls);
    config.AddPlugin(ping).AddPlugin(reconnect);
    // In the first pass nothing is enabled, yet SetEnable(false) is still expected on both
    // plug-ins: Init states the choice either way.
    if (on) config.EnablePing().EnableReconnect();
    EXPECT_EQ(config.GetReconnectPlugin(), reconnect.get());
    // The vector is shared by both passes, so it is emptied to leave only what Init records.
    calls.clear();
    peernet_test::FakeHost host(config);
    config.Init(host);
    EXPECT_EQ(ping->enabled, on);
    EXPECT_EQ(reconnect->enabled, on);
    // Both switches come before the first init, so a plug-in already knows in OnInit whether it is
    // enabled.
    EXPECT_EQ(calls, (std::vector<std::string>{"switch 4", "switch 99", "init 4", "init 99"}));
  }
}

}  // namespace

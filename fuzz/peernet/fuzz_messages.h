/*
 * Gives each message two descriptions of itself: hand-written Serialize and Deserialize pairs for
 * the binary stream, and Boost.Describe member lists for code that works by reflection.
 * RegisterAll puts the described types into the shared registry, and a fuzz target calls it once,
 * before its first lookup by name or JSON read. The binary form carries no field names here, so
 * each pair must keep the same order and widths.
 */
#pragma once
// Message types for the fuzz targets: the shapes the console's messages have (texts, numbers, lists).

#include <boost/describe.hpp>

#include <string>
#include <vector>

#include "engine/reflect/ordered_map.h"
#include "engine/reflect/type_registry.h"
#include "peernet/net_data_extensions.h"
#include "peernet/net_serializable.h"

namespace fuzz_messages {

struct Login2Server : peernet::INetSerializable {
  std::int32_t loginType = 0;
  std::string key;
  std::string password;
  void Serialize(peernet::NetDataWriter& w) const override {
    w.Put(loginType);
    w.Put(key);
    w.Put(password);
  }
  // Fields are assigned one by one, so a read that throws part way leaves the earlier ones already
  // changed.
  void Deserialize(peernet::NetDataReader& r) override {
    loginType = r.GetInt();
    key = r.GetString();
    password = r.GetString();
  }
};
BOOST_DESCRIBE_STRUCT(Login2Server, (peernet::INetSerializable), (loginType, key, password))

struct Line {
  // Has no message base and no virtual methods: the list helpers take it as a template argument,
  // so these two signatures are what they rely on.
  std::string text;
  std::int32_t level = 0;
  void Serialize(peernet::NetDataWriter& w) const {
    w.Put(text);
    w.Put(level);
  }
  void Deserialize(peernet::NetDataReader& r) {
    text = r.GetString();
    level = r.GetInt();
  }
};
BOOST_DESCRIBE_STRUCT(Line, (), (text, level))

struct LogData2Client : peernet::INetSerializable {
  std::vector<Line> lines;
  std::vector<std::string> tags;
  std::uint64_t stamp = 0;
  void Serialize(peernet::NetDataWriter& w) const override {
    peernet::PutListData<Line>(w, lines);
    w.PutArray(tags);
    peernet::PutPackedULong(w, stamp);
  }
  void Deserialize(peernet::NetDataReader& r) override {
    // Both lists vary in length, so stamp has no fixed offset and can only be read after them.
    lines = peernet::GetListData<Line>(r);
    tags = r.GetStringArray();
    stamp = peernet::GetPackedULong(r);
  }
};
BOOST_DESCRIBE_STRUCT(LogData2Client, (peernet::INetSerializable), (lines, tags, stamp))

// The discovery answer's shape, for the JSON mapper.
struct RemoteDeviceInfo {
  std::string appName;
  std::string appVersion;
  std::string deviceName;
  std::string deviceModel;
  std::int32_t platform = 0;
  engine::OrderedMap<std::string, std::string> otherData;
  std::vector<Line> lines;
  std::optional<double> score;
};
// This type has no binary pair, so a field left out of this list would be invisible to the JSON
// mapper.
BOOST_DESCRIBE_STRUCT(RemoteDeviceInfo, (),
                      (appName, appVersion, deviceName, deviceModel, platform, otherData, lines, score))

inline void RegisterAll() {
  auto& r = engine::TypeRegistry::Instance();
  r.Register<Login2Server>();
  r.Register<LogData2Client>();
  r.Register<Line>();
  r.Register<RemoteDeviceInfo>();
}

}  // namespace fuzz_messages

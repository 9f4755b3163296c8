#pragma once
// The remote console's messages, one fixed field order each (big-endian, strings as a 4-byte UTF-8 byte
// count and the bytes; an absent text travels as count 0).
//
//   FunctionSwitch2Server / FunctionSwitch2Client   string functionName, bool isOpenFunction
//   LogData2Client      LogData: int32 index, int64 logTime, string condition, string stackTrace, int32 logType
//   ClearLog2Server     no fields
//   AppInfoData2Client  ShowInfoData: six strings (typeName, label, key, valueTypeStr, value, discription)
//   MethodData2Client   MethodData: five strings, int32 count, ParamsData bodies (four strings, string array)
//   UseMethod2Server    string classFullName, string methodName, string[] names, string[] values
//   UseMethod2Client    int32 code, string error

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "peernet/net_serializable.h"

namespace diag {

struct FunctionSwitch2Server : peernet::INetSerializable {
  std::string functionName;
  bool isOpenFunction = false;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(FunctionSwitch2Server, (peernet::INetSerializable), ())

struct FunctionSwitch2Client : peernet::INetSerializable {
  std::string functionName;
  bool isOpenFunction = false;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(FunctionSwitch2Client, (peernet::INetSerializable), ())

// One captured engine log line.
struct LogData : peernet::INetSerializable {
  std::int32_t index = 0;
  std::int64_t logTime = 0;  // local wall clock, 100-ns ticks since 0001-01-01
  std::string condition;
  std::string stackTrace;
  engine::LogType logType = engine::LogType::Log;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
  // "[HH:mm:ss] [index] condition", then "\n" and the stack text when there is one.
  std::string ToString() const;
};
BOOST_DESCRIBE_STRUCT(LogData, (peernet::INetSerializable), ())

struct LogData2Client : peernet::INetSerializable {
  LogData logData;
  void Serialize(peernet::NetDataWriter& w) const override { logData.Serialize(w); }
  void Deserialize(peernet::NetDataReader& r) override { logData.Deserialize(r); }
};
BOOST_DESCRIBE_STRUCT(LogData2Client, (peernet::INetSerializable), ())

struct ClearLog2Server : peernet::INetSerializable {
  void Serialize(peernet::NetDataWriter&) const override {}
  void Deserialize(peernet::NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(ClearLog2Server, (peernet::INetSerializable), ())

// One application information value at the path typeName/label/key.
struct ShowInfoData : peernet::INetSerializable {
  std::string typeName;
  std::string label;
  std::string key;
  std::string valueTypeStr;
  std::string value;        // JSON text
  std::string discription;  // empty: none
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
  std::string Path() const { return typeName + "/" + label + "/" + key; }
  std::string ToString() const { return Path() + " :" + value; }
};
BOOST_DESCRIBE_STRUCT(ShowInfoData, (peernet::INetSerializable), ())

struct AppInfoData2Client : peernet::INetSerializable {
  ShowInfoData data;
  void Serialize(peernet::NetDataWriter& w) const override { data.Serialize(w); }
  void Deserialize(peernet::NetDataReader& r) override { data.Deserialize(r); }
};
BOOST_DESCRIBE_STRUCT(AppInfoData2Client, (peernet::INetSerializable), ())

struct ParamsData : peernet::INetSerializable {
  std::string descriptionName;
  std::string paraName;
  std::string paraTypeFullName;
  std::string defaultValueStr;
  std::vector<std::string> selectItemValues;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(ParamsData, (peernet::INetSerializable), ())

struct MethodData : peernet::INetSerializable {
  std::string methodType;
  std::string showName;
  std::string description;
  std::string classFullName;
  std::string methodName;
  std::vector<ParamsData> paramsDatas;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(MethodData, (peernet::INetSerializable), ())

struct MethodData2Client : peernet::INetSerializable {
  MethodData data;
  void Serialize(peernet::NetDataWriter& w) const override { data.Serialize(w); }
  void Deserialize(peernet::NetDataReader& r) override { data.Deserialize(r); }
};
BOOST_DESCRIBE_STRUCT(MethodData2Client, (peernet::INetSerializable), ())

// Reading throws std::runtime_error for name and value arrays of unequal length or a repeated name.
struct UseMethod2Server : peernet::INetSerializable {
  std::string classFullName;
  std::string methodName;
  std::map<std::string, std::string> paramNameValues;  // parameter name -> argument JSON text
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(UseMethod2Server, (peernet::INetSerializable), ())

struct UseMethod2Client : peernet::INetSerializable {
  std::int32_t code = 0;  // 0 ran, -1 failed (error holds why), -2 no such function
  std::string error;
  void Serialize(peernet::NetDataWriter& w) const override;
  void Deserialize(peernet::NetDataReader& r) override;
};
BOOST_DESCRIBE_STRUCT(UseMethod2Client, (peernet::INetSerializable), ())

// Registers every console message with the type registry (the serializer makes them by name).
void RegisterConsoleMessages();

}  // namespace diag

/*
 * Writes and reads the console messages field by field and registers their types. The format
 * carries no field names or tags, so each Deserialize must read in the exact order and with the
 * types its Serialize wrote; a change to one side needs the same change to the other. Nested
 * bodies follow their owner directly: MethodData writes a count and then lets each ParamsData
 * write itself. Counts, array lengths and enum numbers that arrive from the peer are checked
 * before they are used.
 */
#include "diagnostics/console_messages.h"

#include <cstdio>
#include <stdexcept>

#include "engine/base/date_time.h"
#include "engine/reflect/type_registry.h"

namespace diag {

void FunctionSwitch2Server::Serialize(peernet::NetDataWriter& w) const {
  w.Put(functionName);
  w.Put(isOpenFunction);
}
void FunctionSwitch2Server::Deserialize(peernet::NetDataReader& r) {
  functionName = r.GetString();
  isOpenFunction = r.GetBool();
}
void FunctionSwitch2Client::Serialize(peernet::NetDataWriter& w) const {
  w.Put(functionName);
  w.Put(isOpenFunction);
}
void FunctionSwitch2Client::Deserialize(peernet::NetDataReader& r) {
  functionName = r.GetString();
  isOpenFunction = r.GetBool();
}

void LogData::Serialize(peernet::NetDataWriter& w) const {
  w.Put(index);
  w.Put(logTime);
  w.Put(condition);
  w.Put(stackTrace);
  w.Put(static_cast<std::int32_t>(logType));
}
void LogData::Deserialize(peernet::NetDataReader& r) {
  index = r.GetInt();
  logTime = r.GetLong();
  condition = r.GetString();
  stackTrace = r.GetString();
  const std::int32_t type = r.GetInt();
  // A number outside 0 to 4 becomes Log instead of an enum value that has no name, so an odd type
  // does not cost the whole line.
  logType = type >= 0 && type <= 4 ? static_cast<engine::LogType>(type) : engine::LogType::Log;
}

std::string LogData::ToString() const {
  // logTime is already local wall-clock time: its time of day is read straight from the ticks.
  std::int64_t ofDay = logTime % engine::kTicksPerDay;
  // The remainder takes the sign of logTime, so a negative time needs one day added. For example,
  // -1 tick becomes the last tick of a day and prints as 23:59:59.
  if (ofDay < 0) ofDay += engine::kTicksPerDay;
  const std::int64_t seconds = ofDay / engine::kTicksPerSecond;
  char stamp[16];
  // With 3661 seconds into the day this gives 3661 / 3600 = 1, 61 % 60 = 1 and 3661 % 60 = 1,
  // printed as 01:01:01.
  std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
  std::string text = "[" + std::string(stamp) + "] [" + std::to_string(index) + "] " + condition;
  if (!stackTrace.empty()) text += "\n" + stackTrace;
  return text;
}

void ShowInfoData::Serialize(peernet::NetDataWriter& w) const {
  w.Put(typeName);
  w.Put(label);
  w.Put(key);
  w.Put(valueTypeStr);
  w.Put(value);
  w.Put(discription);
}
void ShowInfoData::Deserialize(peernet::NetDataReader& r) {
  typeName = r.GetString();
  label = r.GetString();
  key = r.GetString();
  valueTypeStr = r.GetString();
  value = r.GetString();
  discription = r.GetString();
}

void ParamsData::Serialize(peernet::NetDataWriter& w) const {
  w.Put(descriptionName);
  w.Put(paraName);
  w.Put(paraTypeFullName);
  w.Put(defaultValueStr);
  w.PutArray(std::span<const std::string>(selectItemValues));
}
void ParamsData::Deserialize(peernet::NetDataReader& r) {
  descriptionName = r.GetString();
  paraName = r.GetString();
  paraTypeFullName = r.GetString();
  defaultValueStr = r.GetString();
  selectItemValues = r.GetStringArray();
}

void MethodData::Serialize(peernet::NetDataWriter& w) const {
  w.Put(methodType);
  w.Put(showName);
  w.Put(description);
  w.Put(classFullName);
  w.Put(methodName);
  w.Put(static_cast<std::int32_t>(paramsDatas.size()));
  for (const auto& p : paramsDatas) p.Serialize(w);
}
void MethodData::Deserialize(peernet::NetDataReader& r) {
  methodType = r.GetString();
  showName = r.GetString();
  description = r.GetString();
  classFullName = r.GetString();
  methodName = r.GetString();
  const std::int32_t count = r.GetInt();
  // Each body is at least 20 bytes: a count larger than what is left is a malformed message.
  if (count < 0 || count > r.AvailableBytes() / 20) throw std::runtime_error("MethodData: bad parameter count");
  // The count has passed the check, so this allocation is bounded by the bytes that really
  // arrived. With 50 bytes left at most 50 / 20 = 2 bodies are accepted, and a count of 3 throws
  // before anything is allocated.
  paramsDatas.assign(static_cast<std::size_t>(count), {});
  for (auto& p : paramsDatas) p.Deserialize(r);
}

void UseMethod2Server::Serialize(peernet::NetDataWriter& w) const {
  w.Put(classFullName);
  w.Put(methodName);
  std::vector<std::string> names, values;
  // The map is split into two parallel arrays, where entry i of one belongs to entry i of the
  // other. They travel in the map's sorted name order, not in the order of the method's
  // parameters.
  for (const auto& [name, value] : paramNameValues) {
    names.push_back(name);
    values.push_back(value);
  }
  w.PutArray(std::span<const std::string>(names));
  w.PutArray(std::span<const std::string>(values));
}
void UseMethod2Server::Deserialize(peernet::NetDataReader& r) {
  classFullName = r.GetString();
  methodName = r.GetString();
  const auto names = r.GetStringArray();
  const auto values = r.GetStringArray();
  if (names.size() != values.size()) throw std::runtime_error("UseMethod2Server: names and values differ in length");
  // Deserialize may run on an object that already holds arguments; without the clear, old names
  // would stay or be taken for repeats.
  paramNameValues.clear();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (!paramNameValues.emplace(names[i], values[i]).second)
      throw std::runtime_error("UseMethod2Server: repeated parameter name " + names[i]);
}

void UseMethod2Client::Serialize(peernet::NetDataWriter& w) const {
  w.Put(code);
  w.Put(error);
}
void UseMethod2Client::Deserialize(peernet::NetDataReader& r) {
  code = r.GetInt();
  error = r.GetString();
}

// The serializer looks types up by name, so a new message needs a line here as well as its struct.
// Call this before any console message is received.
void RegisterConsoleMessages() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<FunctionSwitch2Server>();
  registry.Register<FunctionSwitch2Client>();
  registry.Register<LogData>();
  registry.Register<LogData2Client>();
  registry.Register<ClearLog2Server>();
  registry.Register<ShowInfoData>();
  registry.Register<AppInfoData2Client>();
  registry.Register<ParamsData>();
  registry.Register<MethodData>();
  registry.Register<MethodData2Client>();
  registry.Register<UseMethod2Server>();
  registry.Register<UseMethod2Client>();
}

}  // namespace diag

/*
 * Defines the wire layout of the login messages and the wrapping of the password they carry. Each
 * Serialize and Deserialize pair must handle its fields in the same order, since no field names
 * are written. Wrap produces one self-describing text that Unwrap splits again by its length
 * prefix.
 */
#include "peernet/login_messages.h"

#include <charconv>
#include <stdexcept>

#include "engine/reflect/type_registry.h"
#include "peernet/aes_utils.h"
#include "peernet/md5_tool.h"

namespace peernet {

void Login2Server::Serialize(NetDataWriter& writer) const {
  writer.Put(static_cast<std::int32_t>(loginType));
  writer.Put(key);
  writer.Put(password);
}

void Login2Server::Deserialize(NetDataReader& reader) {
  loginType = static_cast<LoginType>(reader.GetInt());
  key = reader.GetString();
  password = reader.GetString();
}

void AppData::Serialize(NetDataWriter& writer) const {
  writer.Put(serverAppName);
  writer.Put(serverAppVersion);
  writer.Put(bundleIdentifier);
}

namespace {
// A failed read and a null string both become an empty string, which also overwrites anything out
// held before.
void TryRead(NetDataReader& reader, std::string& out) {
  std::optional<std::string> value;
  out = reader.TryGetString(value) && value ? std::move(*value) : std::string();
}
}  // namespace

void AppData::Deserialize(NetDataReader& reader) {
  TryRead(reader, serverAppName);
  TryRead(reader, serverAppVersion);
  TryRead(reader, bundleIdentifier);
}

void Login2Client::Serialize(NetDataWriter& writer) const {
  writer.Put(code);
  writer.Put(playerID);
  // Without app data three empty strings are still written, so the layout does not depend on the
  // pointer.
  if (appData) appData->Serialize(writer);
  else AppData{}.Serialize(writer);
}

void Login2Client::Deserialize(NetDataReader& reader) {
  code = reader.GetUInt();
  TryRead(reader, playerID);
  appData = std::make_shared<AppData>();
  appData->Deserialize(reader);
}

void RegisterLoginMessages() {
  auto& registry = engine::TypeRegistry::Instance();
  registry.Register<Login2Server>();
  registry.Register<AppData>();
  registry.Register<Login2Client>();
  registry.Register<Logout2Server>();
  registry.Register<Logout2Client>();
}

std::string LoginPassword::Wrap(std::string_view password) {
  if (password.empty()) return {};
  const auto keyBytes = AESUtils::GetRandomKey(32);
  // The same 32 characters serve as the AES key and as the tail of the result, where Unwrap finds
  // them.
  const std::string k(keyBytes.begin(), keyBytes.end());
  const std::string d = MD5Tool::GetObjectMD5(password);
  const std::string c = AESUtils::AESEncrypt(d, k);
  // Four digits hold at most 9999; a longer length would make the unsigned 4 - length.size() below
  // wrap around.
  if (c.size() > 9999) throw std::length_error("wrapped password too long");
  std::string length = std::to_string(c.size());
  // With a c of 64 characters the prefix is "0064" and the whole text has 4 + 64 + 32 = 100
  // characters.
  return std::string(4 - length.size(), '0') + length + c + k;
}

std::string LoginPassword::Unwrap(std::string_view wrapped) {
  if (wrapped.size() < 4) throw std::runtime_error("wrapped password shorter than its length field");
  int length = 0;
  for (int i = 0; i < 4; ++i) {
    const char ch = wrapped[static_cast<std::size_t>(i)];
    if (ch < '0' || ch > '9') throw std::runtime_error("wrapped password length is not 4 digits");
    // Builds the number digit by digit: "0064" gives 0, 0, 6, 64.
    length = length * 10 + (ch - '0');
  }
  // The size check above guarantees at least 4 characters, so this subtraction cannot wrap.
  if (static_cast<std::size_t>(length) > wrapped.size() - 4)
    throw std::runtime_error("wrapped password length " + std::to_string(length) + " beyond its text");
  const std::string_view c = wrapped.substr(4, static_cast<std::size_t>(length));
  // The key is whatever follows c; its length is not checked here.
  const std::string_view k = wrapped.substr(4 + static_cast<std::size_t>(length));
  return AESUtils::AESDecrypt(c, k);
}

}  // namespace peernet

#pragma once
// The login and logout messages of the peer stack. Login2Server is the one message a session may send
// before it has logged in.
//
//   Login2Server   int32 loginType, string key, string password (wrapped; empty without a password)
//   Login2Client   uint32 code, string playerID, then AppData: three strings (name, version, bundle id)
//   Logout2Server, Logout2Client   no fields
//
// Login2Client's strings are read with TryGetString: a body that ends early leaves them empty.

#include <cstdint>
#include <memory>
#include <string>

#include "peernet/message_handler.h"
#include "peernet/net_serializable.h"

namespace peernet {

enum class LoginType : std::int32_t { Account = 0, SDK = 1 };

struct Login2Server : INetSerializable, INoLoginMsg {
  LoginType loginType = LoginType::Account;
  std::string key;
  std::string password;
  void Serialize(NetDataWriter& writer) const override;
  void Deserialize(NetDataReader& reader) override;
};
BOOST_DESCRIBE_STRUCT(Login2Server, (INetSerializable), ())

struct AppData : INetSerializable {
  std::string serverAppName;
  std::string serverAppVersion;
  std::string bundleIdentifier;
  void Serialize(NetDataWriter& writer) const override;
  void Deserialize(NetDataReader& reader) override;
};
BOOST_DESCRIBE_STRUCT(AppData, (INetSerializable), ())

struct Login2Client : INetSerializable {
  std::uint32_t code = 0;
  std::string playerID;
  std::shared_ptr<AppData> appData = std::make_shared<AppData>();
  void Serialize(NetDataWriter& writer) const override;
  void Deserialize(NetDataReader& reader) override;
};
BOOST_DESCRIBE_STRUCT(Login2Client, (INetSerializable), ())

struct Logout2Server : INetSerializable {
  void Serialize(NetDataWriter&) const override {}
  void Deserialize(NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(Logout2Server, (INetSerializable), ())

struct Logout2Client : INetSerializable {
  void Serialize(NetDataWriter&) const override {}
  void Deserialize(NetDataReader&) override {}
};
BOOST_DESCRIBE_STRUCT(Logout2Client, (INetSerializable), ())

// Registers the four messages with the type registry (so the serializer can make them by name).
void RegisterLoginMessages();

// The password as it travels: the 4-digit length of C, then C = Base64(AES(MD5 text of the password,
// K)), then the 32-character random key K. Not a secret channel (K travels with C): it only keeps the
// password itself off the wire.
class LoginPassword {
 public:
  // Empty for an empty password.
  static std::string Wrap(std::string_view password);
  // The MD5 text back; throws std::runtime_error for a text that does not unwrap.
  static std::string Unwrap(std::string_view wrapped);
};

}  // namespace peernet

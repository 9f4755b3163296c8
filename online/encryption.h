#pragma once
// Protection of game-server frames.
//
// Requests (client to server) other than heartbeats, when the config "EncryptionConfig" switches it on:
//   {"securityKey": Base64(RSA PKCS#1 v1.5 (the 8 ASCII digits of a fresh message key)),
//    "securityData": uppercase hex of DES-CBC PKCS#7 (UTF-8 text), key = IV = the 8 digits}
// Replies (server to client) are signed, not encrypted: {"sign": Base64(RSA PKCS#1 v1.5 over MD5 of the
// UTF-8 "msg"), "msg": the message text}. Keys travel in the standard XML key form (<RSAKeyValue> with the
// Base64 <Modulus> and <Exponent>, and <P> <Q> <DP> <DQ> <InverseQ> <D> for a private key).
//
// Failures never degrade to plain text: a request that cannot be encrypted throws (the codec then sends
// nothing), a reply whose signature does not hold throws, and with encryption on an unsigned reply is
// refused unless it is a heartbeat or its type is listed as one the server sends unsigned (the config's
// string-array field "unsignedTypes", or SetUnsignedMessageTypes).
//
// DES lives in the crypto library's legacy provider; Init loads it explicitly and, when the machine lacks
// it, logs a clear error and leaves every later Encrypt failing. Safe on any thread; Init reads the config
// once (it must first run on the main thread, which the codec's Connect does).

#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace online {

class EncryptionError : public std::runtime_error {
 public:
  explicit EncryptionError(const std::string& message) : std::runtime_error(message) {}
};

class DESservice {
 public:
  // Uppercase hex of the cipher bytes; throws EncryptionError when the cipher is unavailable or fails.
  static std::string Encode(std::string_view str, std::string_view key);
  // The plain text; empty text on any failure.
  static std::string Decode(std::string_view str, std::string_view key);
  // Whether DES-CBC can run in this process (the legacy provider loaded).
  static bool Available();
};

class RSAService {
 public:
  // Base64 of the PKCS#1 v1.5 encryption of the UTF-8 bytes; throws EncryptionError on a bad key.
  static std::string encriptByPublicKey(std::string_view originalString, std::string_view publicKey);
  // The plain text; throws EncryptionError on a bad key, bad Base64 or bytes that do not decrypt.
  static std::string decriptByPrivateKey(std::string_view encriptedString, std::string_view privateKey);
  static std::string byteToHexStr(const std::vector<unsigned char>& bytes);
  // Whether `str_SignedData` (Base64) is the RSA-MD5 signature of `str_DataToVerify` under the key.
  // Malformed Base64 throws (core::DataError); a bad key or signature format is logged and gives false.
  static bool VerifySignedHash(std::string_view str_DataToVerify, std::string_view str_SignedData,
                               std::string_view str_Public_Key);
};

class EncryptionService {
 public:
  static constexpr std::string_view c_EncryptionConfig = "EncryptionConfig";
  static constexpr std::string_view c_isSecretKey = "isSecret";
  static constexpr std::string_view c_publickey = "publickey";
  static constexpr std::string_view c_unsignedTypesKey = "unsignedTypes";

  static void Init();
  static bool IsSecret();
  // Setting the switch or the key by hand stands for the config: Init does not read it afterwards.
  static void SetIsSecret(bool secret);
  static void SetPublicKey(std::string key);
  static void SetUnsignedMessageTypes(std::vector<std::string> types);

  // The encrypted request text; throws EncryptionError (nothing may be sent then).
  static std::string Encrypt(std::string_view msg);
  // The verified "msg" of a signed reply; an unsigned reply as it is when allowed (see above); throws
  // otherwise, and on text that is not a JSON object.
  static std::string Decrypt(std::string_view msg);

  // Back to the state before the first Init. For tests.
  static void ResetForTests();

 private:
  static std::string MessageKey();
};

}  // namespace online

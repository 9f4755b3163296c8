#pragma once
// ProtocolNetworkService: the binary codec of the game-server client, beside the JSON one. A message is a
// type name and a dictionary body as everywhere else in the client; on the wire it is a big-endian frame
// laid out by the packaged schemas "ProtocolInfo" and "MethodInfo" (see protocol_schema.h and
// protocol_codec.h). The type X is sent by the schema m_X_s and received by m_X_c.
//
// Init loads and parses both texts (a missing text or a malformed "MethodInfo" throws: the front is not
// usable). Send builds the whole frame on the caller's thread and throws, with the send path's texts, when
// the message does not fit its schema or a frame; nothing is sent then. Receive collects chunks in the ring
// and delivers each whole frame through the message callback; a frame that cannot be read (unknown id,
// short or malformed body) is logged and dropped alone. The ring is emptied on Connect, so a frame cut by a
// lost connection never stands in front of the next one's; more unread bytes than the ring holds close the
// connection.
//
// Receive runs on the transport's thread (or the main thread for KCP) under the receive lock. The schemas do
// not change after Init, so sends from several threads each build their own frame. Init comes before
// Connect.
//
// ProtocolService is the older name of the same codec.

#include <atomic>
#include <memory>
#include <mutex>

#include "online/network_interface.h"
#include "online/protocol_codec.h"
#include "online/protocol_ring.h"

namespace online {

class ProtocolNetworkService : public INetworkInterface {
 public:
  static constexpr std::string_view c_ProtocolFileName = "ProtocolInfo";
  static constexpr std::string_view c_methodNameInfoFileName = "MethodInfo";
  // Settings, read by Init.
  static inline std::atomic<int> MaxNestingDepth{32};
  static inline std::atomic<std::size_t> MaxListCount{65535};
  static inline std::atomic<std::size_t> RingSize{ProtocolRing::c_defaultSize};

  void Init() override;
  // Init from the two texts themselves.
  void InitFromTexts(std::string_view protocolInfo, std::string_view methodInfo);
  void Connect() override;
  void SendMessage(const std::string& MessageType, core::JsonObject& data) override;
  void SpiltMessage(std::span<const std::uint8_t> data, int& offset, int length) override;

  // Null before Init.
  const ProtocolCodec* Codec() const { return m_codec.get(); }
  // Unread bytes in the ring (tests).
  std::size_t GetBufferLength() const;
  // Puts the ring's indices at `at` (tests of the wrap-around).
  void SetRingPosition(std::size_t at);

  BOOST_DESCRIBE_CLASS(ProtocolNetworkService, (INetworkInterface), (), (), ())

 private:
  void ReceiveDataLoad(std::span<const std::uint8_t> frame);

  std::shared_ptr<const ProtocolCodec> m_codec;
  mutable std::mutex m_receiveLock;  // guards m_ring; held while a chunk is processed
  std::unique_ptr<ProtocolRing> m_ring;
};

// The older name, kept so that a configuration naming it still selects the codec.
class ProtocolService : public ProtocolNetworkService {
 public:
  BOOST_DESCRIBE_CLASS(ProtocolService, (ProtocolNetworkService), (), (), ())
};

}  // namespace online

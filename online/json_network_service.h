#pragma once
// JsonNetworkService: the JSON codec of the game server. Each message is one JSON object in UTF-8 text
// followed by '&'; a literal '&' travels as "<FCP:AND>". Outgoing: escape, compress (when a compressor is
// set), encrypt (when encryption is on, never a heartbeat). Incoming: split on '&', decompress, verify,
// unescape, parse, check the optional "MsgCode" sequence number (equal: next; ahead: logged and taken;
// behind: logged and dropped).
//
// Receive runs on the transport's thread (socket) or the main thread (KCP) under the codec's receive lock;
// deliveries happen inside it, in frame order. Send runs on the sending thread and touches no receive
// state. A peer that sends more than MaxFrameBytes (a setting, 8 MiB by default) without a terminator is
// cut off: the buffered bytes are dropped with an error and the connection is closed.

#include <atomic>
#include <mutex>

#include "online/frame_splitter.h"
#include "online/network_interface.h"

namespace online {

class JsonNetworkService : public INetworkInterface {
 public:
  static constexpr char c_endChar = '&';
  static constexpr std::string_view c_endCharReplaceString = "<FCP:AND>";
  static inline std::atomic<std::size_t> MaxFrameBytes{8u << 20};

  void Connect() override;
  void SendMessage(const std::string& MessageType, core::JsonObject& data) override;
  void SendMessage(const std::string& MessageType, const std::string& content) override;
  void SpiltMessage(std::span<const std::uint8_t> data, int& offset, int length) override;

  // The next expected "MsgCode" (for tests).
  std::int32_t ExpectedMsgCode() const;

  // Every '&' as the escape token, and back.
  static std::string Escape(std::string_view text);
  static std::string Unescape(std::string_view text);

  BOOST_DESCRIBE_CLASS(JsonNetworkService, (INetworkInterface), (), (), ())

 private:
  void CallBack(std::string_view frame);

  mutable std::mutex m_receiveLock;  // guards m_buffer and m_msgCode; held while a chunk is processed
  std::int32_t m_msgCode = 0;
  FrameSplitter m_buffer{MaxFrameBytes.load()};
};

}  // namespace online

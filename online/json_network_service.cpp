/*
 * Turns messages into '&'-terminated frames and back. Outgoing text is transformed in SendMessage
 * and passed to the socket service; incoming chunks enter SpiltMessage, where the splitter holds
 * partial frames and hands each whole one to CallBack. CallBack checks the sequence number and
 * delivers the message while the receive lock is still held. Connect resets the splitter and the
 * sequence, so both start fresh with each connection.
 */
#include "online/json_network_service.h"

#include <charconv>

#include "engine/base/log.h"
#include "online/encryption.h"
#include "online/log_mask.h"
#include "online/message_json.h"

namespace online {

namespace {

// Scans left to right and never rescans what it inserted. `from` must not be empty, or the search
// would match at the same place forever. Escaping "a&b" finds the match at 1, continues from 2 and
// gives "a<FCP:AND>b".
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t at = text.find(from, pos);
    if (at == std::string_view::npos) break;
    out.append(text.substr(pos, at - pos)).append(to);
    pos = at + from.size();
  }
  // A match moves pos past at least one character, so 0 means nothing was replaced.
  if (pos == 0) return std::string(text);
  out.append(text.substr(pos));
  return out;
}

// Takes an integer or a string that is a whole decimal number: "12" gives 12, while "12x" throws
// because parsing stops before the end. Values outside 32 bits throw in either form.
std::int32_t ParseMsgCode(const engine::Value& v) {
  if (const auto* i = v.TryGet<std::int64_t>()) {
    if (*i < INT32_MIN || *i > INT32_MAX) throw engine::Exception("MsgCode out of range");
    return static_cast<std::int32_t>(*i);
  }
  if (const auto* s = v.TryGet<std::string>()) {
    std::int32_t code = 0;
    auto [end, ec] = std::from_chars(s->data(), s->data() + s->size(), code);
    if (ec == std::errc() && end == s->data() + s->size()) return code;
  }
  throw engine::Exception("MsgCode is not an integer");
}

}  // namespace

std::string JsonNetworkService::Escape(std::string_view text) {
  return ReplaceAll(text, std::string_view(&c_endChar, 1), c_endCharReplaceString);
}

std::string JsonNetworkService::Unescape(std::string_view text) {
  return ReplaceAll(text, c_endCharReplaceString, std::string_view(&c_endChar, 1));
}

// Takes the non-recursive receive lock, so calling it from within a message callback would
// deadlock.
std::int32_t JsonNetworkService::ExpectedMsgCode() const {
  std::lock_guard guard(m_receiveLock);
  return m_msgCode;
}

void JsonNetworkService::Connect() {
  EncryptionService::Init();
  {
    // Done before the base class connects: half a frame or a sequence number from the last
    // connection would corrupt the new one. A changed MaxFrameBytes takes effect here.
    std::lock_guard guard(m_receiveLock);
    m_msgCode = 0;
    m_buffer.Clear();
    m_buffer.SetLimit(MaxFrameBytes.load());
  }
  INetworkInterface::Connect();
}

void JsonNetworkService::SendMessage(const std::string& MessageType, core::JsonObject& data) {
  try {
    // An "MT" already in the data wins over MessageType; an added one stays in the caller's
    // object.
    if (!data.contains("MT")) data.insert_or_assign("MT", engine::Value(MessageType));
    SendMessage(MessageType, message_json::Write(data));
  } catch (const std::exception& e) {
    engine::Debug::LogError(engine::ExceptionText(e) + " MT:" + MessageType);
  }
}

void JsonNetworkService::SendMessage(const std::string& MessageType, const std::string& content) {
  try {
    std::string text = Escape(content);
    if (msgCompress) {
      try {
        // If compression throws, the text stays as it was and goes on uncompressed.
        text = msgCompress->CompressString(text);
      } catch (const std::exception& e) {
        engine::Debug::LogError(engine::ExceptionText(e));
      }
    }
    if (MessageType != "HB" && EncryptionService::IsSecret()) text = EncryptionService::Encrypt(text);
    // Added last, outside the compressed and encrypted text, because the receiver splits on it
    // before undoing anything.
    text.push_back(c_endChar);
    if (m_socketService)
      m_socketService->Send(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  } catch (const std::exception& e) {
    // Nothing is sent: a frame that could not be encrypted never goes out in the clear.
    engine::Debug::LogError("SendMessage Error MT:" + MessageType + " " + engine::ExceptionText(e));
  }
}

void JsonNetworkService::SpiltMessage(std::span<const std::uint8_t> data, int& offset, int length) {
  bool overflow = false;
  {
    std::lock_guard guard(m_receiveLock);
    // The signs are tested first, since a negative int cast to size_t would become huge. Offset 4
    // with length 10 in a 12-byte buffer is refused, as 14 exceeds 12.
    if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > data.size()) {
      engine::Debug::LogError("SpiltMessage: a chunk outside its buffer");
      offset = 0;
      return;
    }
    overflow = !m_buffer.Feed(data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length)),
                              [this](std::string_view frame) { CallBack(frame); });
    // The splitter has taken the whole chunk, so the caller can fill its buffer from the start
    // again.
    offset = 0;
  }
  if (overflow) {
    engine::Debug::LogError("SpiltMessage: a frame longer than " + std::to_string(MaxFrameBytes.load()) +
                            " bytes; the connection is closed");
    // Called after the lock is released, so code reached from Close can take the receive lock
    // itself.
    Close();
  }
}

// Runs inside Feed with m_receiveLock held, which is why m_msgCode is used here without locking.
// Errors are logged and end only this frame, so later frames still get through.
void JsonNetworkService::CallBack(std::string_view frame) {
  if (frame.empty()) return;
  std::string s(frame);
  if (msgCompress) {
    try {
      s = msgCompress->DecompressString(s);
    } catch (const std::exception& e) {
      engine::Debug::LogError(engine::ExceptionText(e));
    }
  }
  try {
    if (EncryptionService::IsSecret()) s = EncryptionService::Decrypt(s);
    s = Unescape(s);
    core::JsonObject object = message_json::ParseObject(s);
    auto mt = object.find("MT");
    if (mt == object.end() || !mt->second.TryGet<std::string>()) throw engine::Exception("the frame has no MT");
    NetWorkMessage message;
    message.m_MessageType = mt->second.As<std::string>();
    // A frame without "MsgCode" is delivered and leaves the expected number unchanged.
    if (auto code_it = object.find("MsgCode"); code_it != object.end()) {
      const std::int32_t code = ParseMsgCode(code_it->second);
      message.m_MsgCode = code;
      if (code != m_msgCode) {
        engine::Debug::LogError("MsgCode error currentCode " + std::to_string(m_msgCode) + " server code " +
                                std::to_string(code));
        // With 5 expected, 3 is dropped and 5 stays expected; 8 is delivered and 9 is expected
        // next.
        if (code < m_msgCode) return;
      }
      // Advanced before delivery, so a callback that throws does not make the next frame look out
      // of step.
      m_msgCode = static_cast<std::int32_t>(static_cast<std::uint32_t>(code) + 1u);  // no overflow at the top
    }
    // Moved only now, because the iterators used above point into the object.
    message.m_data = std::move(object);
    if (m_messageCallBack) m_messageCallBack(std::move(message));
  } catch (const std::exception& e) {
    // The signature error quotes the whole reply: the line is masked as a whole.
    engine::Debug::LogError(MaskSecrets("Message error ->" + s + "<-\n" + engine::ExceptionText(e)));
  }
}

}  // namespace online

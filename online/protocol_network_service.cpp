/*
 * Connects the transport to the binary codec: outgoing messages become one frame each, incoming
 * chunks go through the ring and leave as decoded messages. InitFromTexts builds the codec and the
 * ring that the other methods rely on. Received data runs from SpiltMessage through TakeFrames to
 * ReceiveDataLoad and the message callback, all under m_receiveLock. That mutex is not recursive,
 * so the callback must not call Connect, SpiltMessage or GetBufferLength on the same object.
 */
#include "online/protocol_network_service.h"

#include <algorithm>

#include "core/io/text_source.h"
#include "engine/base/log.h"

namespace online {

namespace {

std::string LoadPackagedText(std::string_view name) {
  auto text = core::TextSource::LoadText(name);
  if (!text) throw engine::Exception("ProtocolService: the packaged text \"" + std::string(name) + "\" is missing");
  core::TextSource::ReleaseText(name, 1);
  return std::move(*text);
}

}  // namespace

void ProtocolNetworkService::Init() {
  const std::string protocolInfo = LoadPackagedText(c_ProtocolFileName);
  // Both texts are loaded before either is parsed, so a missing one leaves an earlier codec and
  // ring in place.
  const std::string methodInfo = LoadPackagedText(c_methodNameInfoFileName);
  InitFromTexts(protocolInfo, methodInfo);
}

void ProtocolNetworkService::InitFromTexts(std::string_view protocolInfo, std::string_view methodInfo) {
  auto schemas = std::make_shared<ProtocolSchemas>();
  schemas->ReadProtocolInfo(protocolInfo);
  schemas->ReadMethodNameInfo(methodInfo);
  ProtocolLimits limits;
  limits.maxDepth = MaxNestingDepth.load();
  limits.maxListCount = MaxListCount.load();
  // The codec is set before the ring. SpiltMessage drops bytes while m_ring is null, so
  // ReceiveDataLoad cannot run without a codec. The limits are copied here; later changes to the
  // settings wait for the next Init.
  m_codec = std::make_shared<const ProtocolCodec>(std::move(schemas), limits);
  std::lock_guard guard(m_receiveLock);
  // The minimum of 16 keeps the ring's arithmetic valid: it divides by Capacity() and subtracts 1
  // from it.
  m_ring = std::make_unique<ProtocolRing>(std::max<std::size_t>(RingSize.load(), 16));
}

void ProtocolNetworkService::Connect() {
  {
    // The ring is emptied before the base class connects; clearing it afterwards could discard the
    // first bytes of the new connection.
    std::lock_guard guard(m_receiveLock);
    if (m_ring) m_ring->Clear();
  }
  INetworkInterface::Connect();
}

void ProtocolNetworkService::SendMessage(const std::string& MessageType, core::JsonObject& data) {
  if (!m_codec) throw engine::Exception("ProtocolService: SendMessage before Init");
  const std::vector<std::uint8_t> frame = m_codec->BuildFrame(MessageType, data);
  // Without a socket service the frame is still built and checked, then dropped.
  if (m_socketService) m_socketService->Send(frame);
}

void ProtocolNetworkService::SpiltMessage(std::span<const std::uint8_t> data, int& offset, int length) {
  bool overflow = false;
  {
    std::lock_guard guard(m_receiveLock);
    // Negative values are refused before the casts, which would turn them into huge sizes. Adding
    // as size_t keeps two large ints from overflowing.
    if (offset < 0 || length < 0 ||
        static_cast<std::size_t>(offset) + static_cast<std::size_t>(length) > data.size()) {
      engine::Debug::LogError("SpiltMessage: a chunk outside its buffer");
      offset = 0;
      return;
    }
    if (!m_ring) {
      engine::Debug::LogError("ProtocolService: bytes received before Init are dropped");
      offset = 0;
      return;
    }
    // In pieces that fit beside the unread bytes, each followed by the frames it completes: only an
    // unfinished frame larger than the ring overflows it.
    auto rest = data.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    while (!rest.empty()) {
      const std::size_t room = m_ring->Capacity() - 1 - m_ring->GetBufferLength();
      // No room means that one unfinished frame fills the ring. A ring of 16 takes 15 bytes of a
      // 20-byte frame and then stops here. A frame has at most 65,535 + 2 bytes, so a ring of
      // 65,538 or more never gets here.
      if (room == 0) {
        overflow = true;
        m_ring->Clear();
        break;
      }
      const std::size_t n = std::min(room, rest.size());
      m_ring->WriteBytes(rest.first(n));
      rest = rest.subspan(n);
      m_ring->TakeFrames([this](std::span<const std::uint8_t> frame) { ReceiveDataLoad(frame); });
    }
    offset = 0;
  }
  if (overflow) {
    engine::Debug::LogError("ProtocolService: a frame longer than the receive ring (" +
                            std::to_string(RingSize.load()) + " bytes); the connection is closed");
    // Close runs after the lock is released, so it may reach code that takes m_receiveLock.
    Close();
  }
}

void ProtocolNetworkService::ReceiveDataLoad(std::span<const std::uint8_t> frame) {
  NetWorkMessage message;
  try {
    message = m_codec->Analysis(frame);
  } catch (const std::exception& e) {
    // Catching here lets TakeFrames go on with the next frame. The callback stays outside the try,
    // so its exceptions reach the caller of SpiltMessage.
    engine::Debug::LogError(engine::ExceptionText(e));
    return;
  }
  if (m_messageCallBack) m_messageCallBack(std::move(message));
}

std::size_t ProtocolNetworkService::GetBufferLength() const {
  std::lock_guard guard(m_receiveLock);
  return m_ring ? m_ring->GetBufferLength() : 0;
}

void ProtocolNetworkService::SetRingPosition(std::size_t at) {
  std::lock_guard guard(m_receiveLock);
  if (m_ring) m_ring->SetPosition(at);
}

}  // namespace online

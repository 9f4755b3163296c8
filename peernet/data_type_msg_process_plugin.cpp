/*
 * Packs an outgoing body into a wire packet and turns a received packet back into a body. Sending
 * puts the session's counter in front, then compresses, then encrypts, and records in the header
 * flags which steps ran. Receiving undoes them in reverse as the flags say, whatever this side's
 * own send settings are. Both directions read their settings through Config, so networkCommon must
 * be set first.
 */
#include "peernet/data_type_msg_process_plugin.h"

#include <stdexcept>
#include <string>

#include "engine/base/log.h"
#include "peernet/endian_bit_converter.h"
#include "peernet/net_configuration.h"
#include "peernet/net_debug.h"

namespace peernet {

const NetConfiguration& DataTypeMsgProcessPlugin::Config() const {
  if (networkCommon == nullptr) throw std::logic_error("DataTypeMsgProcessPlugin used before Init");
  return networkCommon->Configuration();
}

std::optional<std::vector<std::uint8_t>> DataTypeMsgProcessPlugin::SendProcess(const SessionPtr& session,
                                                                               std::uint8_t msgProperty,
                                                                               std::span<const std::uint8_t> datas) {
  // A null session gives none without a log entry and before a counter value is used up.
  if (!session) return std::nullopt;
  const NetConfiguration& config = Config();
  const ByteOrder order = config.byteOrder();

  std::vector<std::uint8_t> bytes(4 + datas.size());
  FastBitConverter::Store<std::uint32_t>(bytes.data(), session->AddSendCounter(), order);
  std::copy(datas.begin(), datas.end(), bytes.begin() + 4);

  std::uint8_t isCompress = 0, compressType = 0, isEncryption = 0;
  if (const MsgCompressBase* compressor = config.GetSendCompressFunction()) {
    try {
      bytes = compressor->Compress(bytes);
    } catch (const std::exception& e) {
      NetDebug::LogError("压缩错误:" + engine::ExceptionText(e));
      return std::nullopt;
    }
    isCompress = 1;
    compressType = compressor->CompressType();
  }
  // A cipher may be present while IsEncryption is off; the packet then goes out unencrypted with
  // flag 0.
  if (MsgEncryptionBase* cipher = config.GetMsgEncryption(); cipher != nullptr && config.IsEncryption()) {
    try {
      bytes = cipher->Encryption(*session, bytes);
    } catch (const std::exception& e) {
      NetDebug::LogError("加密错误：" + engine::ExceptionText(e));
      return std::nullopt;
    }
    isEncryption = 1;
  }
  return MsgPackest::Write2Bytes(order, isEncryption, isCompress, compressType, msgProperty, bytes);
}

bool DataTypeMsgProcessPlugin::Unwrap(MsgPackest& packest) const {
  const NetConfiguration& config = Config();
  // The packet's flag decides here, not config.IsEncryption(), and a value other than 1 skips the
  // step.
  if (packest.isEncryption == 1) {
    MsgEncryptionBase* cipher = config.GetMsgEncryption();
    if (cipher == nullptr) {
      NetDebug::LogError(std::string("不支持消息解密：") + MsgPackest::TypeName);
      return false;
    }
    if (!packest.session) {
      NetDebug::LogError(std::string("消息解密错误：") + MsgPackest::TypeName + " \nno session");
      return false;
    }
    try {
      packest.contents = cipher->Decryption(*packest.session, packest.contents);
    } catch (const std::exception& e) {
      NetDebug::LogError(std::string("消息解密错误：") + MsgPackest::TypeName + " \n" + engine::ExceptionText(e));
      return false;
    }
  }
  if (packest.isCompress == 1) {
    const MsgCompressBase* compressor = config.GetCompressFunction(packest.compressType);
    if (compressor == nullptr) {
      NetDebug::LogError("不支持的压缩方式：" + std::to_string(packest.compressType));
      return false;
    }
    packest.contents = compressor->Decompress(packest.contents);
  }
  // A packet of exactly 4 bytes passes and leaves an empty body; with fewer, the erase below would
  // run past the end.
  if (packest.contents.size() < 4) throw std::out_of_range("startIndex");
  packest.contents.erase(packest.contents.begin(), packest.contents.begin() + 4);  // the unchecked counter
  return true;
}

void DataTypeMsgProcessPlugin::ReceveProcess(MsgPackest& packest) {
  // Unwrap has already thrown through Config if networkCommon is null. The move allows the host to
  // take over the packet's contents, so the caller should not rely on them afterwards.
  if (Unwrap(packest)) networkCommon->ReceiveMsgPackest(std::move(packest));
}

}  // namespace peernet

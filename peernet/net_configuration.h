#pragma once
// NetConfiguration: one client or server of the peer stack is assembled from this object: transport,
// byte order, processing plug-ins keyed by packet property, serializer, message handler, compressors,
// cipher, and the statistics and background-thread switches. Built by chained calls on one thread,
// initialised once by the stack, then only read.
//
// Misconfiguration throws: a null plug-in, an unknown compressor name or type.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "peernet/byte_order.h"
#include "peernet/msg_compress.h"
#include "peernet/msg_encryption.h"
#include "peernet/net_msg_process_plugin.h"
#include "peernet/net_msg_serializer.h"
#include "peernet/net_transport.h"

namespace peernet {

class IMessageHandler;  // the stack's upper edge, declared with the stack

class NetConfiguration {
 public:
  explicit NetConfiguration(std::shared_ptr<INetworkTransport> transport);
  virtual ~NetConfiguration() = default;
  NetConfiguration(const NetConfiguration&) = delete;
  NetConfiguration& operator=(const NetConfiguration&) = delete;

  NetConfiguration& SetByteOrder(ByteOrder byteOrder);
  NetConfiguration& EnableStatistics();
  NetConfiguration& AddMessageHander(std::shared_ptr<IMessageHandler> handler);
  NetConfiguration& AddMsgSerializer(std::shared_ptr<INetMsgSerializer> serializer);
  // A plug-in with the same property replaces the old one and goes to the end of the list.
  // A null plug-in throws std::invalid_argument "NetConfiguration.AddPlugin Exception".
  NetConfiguration& AddPlugin(std::shared_ptr<NetMsgProcessPluginBase> plugin);
  NetConfiguration& DisableMultithreading();
  NetConfiguration& EnableEncryption();
  // Case-insensitive; an empty name leaves the sending compressor as it is. No match throws
  // std::invalid_argument "No Compress compressTypeName：" + the lower-cased name.
  NetConfiguration& SetMsgCompress(std::string_view compressTypeName);
  // No match throws std::invalid_argument "No Compress compressType：" + the number.
  NetConfiguration& SetMsgCompress(std::uint8_t compressType);

  // Registers one of every compressor the stack has, once; two with one type are an error.
  void AddAllCompressFun();

  // Plug-ins (in order), compressors, cipher, serializer.
  virtual void Init(INetworkHost& networkCommon);
  // Plug-ins, compressors, cipher, then the transport (destroyed and dropped).
  void Release();

  INetworkTransport* Transport() const { return transport_.get(); }
  const std::shared_ptr<INetworkTransport>& TransportPtr() const { return transport_; }
  ByteOrder byteOrder() const { return byteOrder_; }
  bool UseStatistics() const { return useStatistics_; }
  bool UseMultithreading() const { return useMultithreading_; }
  bool IsEncryption() const { return isEncryption_; }
  const std::shared_ptr<IMessageHandler>& GetMessageHander() const { return messageHander_; }
  INetMsgSerializer* GetMsgSerializer() const { return serializer_.get(); }
  NetMsgProcessPluginBase* GetPlugin(std::uint8_t property) const;
  const std::vector<std::shared_ptr<NetMsgProcessPluginBase>>& GetNetMsgProcessPlugins() const { return pluginList_; }
  MsgEncryptionBase* GetMsgEncryption() const { return msgEncryption_.get(); }
  const MsgCompressBase* GetCompressFunction(std::uint8_t compressType) const;
  const MsgCompressBase* GetSendCompressFunction() const { return sendMsgCompress_; }

 private:
  std::shared_ptr<INetworkTransport> transport_;
  ByteOrder byteOrder_ = ByteOrder::BigEndian;
  bool useStatistics_ = false;
  std::shared_ptr<IMessageHandler> messageHander_;
  std::shared_ptr<INetMsgSerializer> serializer_;
  std::map<std::uint8_t, std::shared_ptr<NetMsgProcessPluginBase>> plugins_;
  std::vector<std::shared_ptr<NetMsgProcessPluginBase>> pluginList_;
  std::unique_ptr<MsgEncryptionBase> msgEncryption_;
  bool isEncryption_ = false;
  std::map<std::uint8_t, std::unique_ptr<MsgCompressBase>> compressFun_;
  const MsgCompressBase* sendMsgCompress_ = nullptr;  // one of compressFun_
  bool isAddAllCompressFun_ = false;
  bool useMultithreading_ = true;
};

}  // namespace peernet

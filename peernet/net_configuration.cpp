/*
 * Collects the parts of one peer and then drives their lifetime. The chained setters only store or
 * select parts; Init prepares them in a fixed order, and Release shuts them down with the
 * transport last. Plug-ins are held twice, in a map for lookup by property and in a list that
 * keeps the processing order, and the two must always change together.
 */
#include "peernet/net_configuration.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/base/text.h"

namespace peernet {
using engine::Lower;

// The cipher object exists from the start, whether or not encryption is enabled; EnableEncryption
// only sets a flag that callers read through IsEncryption.
NetConfiguration::NetConfiguration(std::shared_ptr<INetworkTransport> transport)
    : transport_(std::move(transport)), msgEncryption_(std::make_unique<MsgEncryptionRC4>(0)) {}

NetConfiguration& NetConfiguration::SetByteOrder(ByteOrder byteOrder) {
  byteOrder_ = byteOrder;
  return *this;
}

NetConfiguration& NetConfiguration::EnableStatistics() {
  useStatistics_ = true;
  return *this;
}

NetConfiguration& NetConfiguration::AddMessageHander(std::shared_ptr<IMessageHandler> handler) {
  messageHander_ = std::move(handler);
  return *this;
}

NetConfiguration& NetConfiguration::AddMsgSerializer(std::shared_ptr<INetMsgSerializer> serializer) {
  serializer_ = std::move(serializer);
  return *this;
}

NetConfiguration& NetConfiguration::AddPlugin(std::shared_ptr<NetMsgProcessPluginBase> plugin) {
  if (!plugin) throw std::invalid_argument("NetConfiguration.AddPlugin Exception");
  const std::uint8_t property = plugin->GetNetProperty();
  if (auto it = plugins_.find(property); it != plugins_.end()) {
    // The old plug-in leaves the list before its map entry is erased, because the iterator
    // supplies the pointer to compare with.
    std::erase(pluginList_, it->second);
    plugins_.erase(it);
  }
  // The map takes a copy first; the move on the next line empties the parameter.
  plugins_[property] = plugin;
  pluginList_.push_back(std::move(plugin));
  return *this;
}

NetConfiguration& NetConfiguration::DisableMultithreading() {
  useMultithreading_ = false;
  return *this;
}

NetConfiguration& NetConfiguration::EnableEncryption() {
  isEncryption_ = true;
  return *this;
}

void NetConfiguration::AddAllCompressFun() {
  if (isAddAllCompressFun_) return;
  // Built in a local map, so a duplicate type throws before compressFun_ or the done flag is
  // touched.
  std::map<std::uint8_t, std::unique_ptr<MsgCompressBase>> found;
  for (auto& compressor : MakeAllCompressors()) {
    const std::uint8_t type = compressor->CompressType();
    if (found.contains(type))
      throw std::logic_error("two compressors share the compress type " + std::to_string(type));
    found[type] = std::move(compressor);
  }
  compressFun_ = std::move(found);
  isAddAllCompressFun_ = true;
}

NetConfiguration& NetConfiguration::SetMsgCompress(std::string_view compressTypeName) {
  // Registration comes before the empty-name check, so even an empty name fills the compressor
  // table.
  AddAllCompressFun();
  if (compressTypeName.empty()) return *this;
  const std::string name = Lower(compressTypeName);
  for (const auto& [type, compressor] : compressFun_) {
    if (Lower(compressor->CompressTypeName()) == name) {
      // A borrowed pointer: compressFun_ owns the compressor, so it is valid only while that map
      // keeps its entry.
      sendMsgCompress_ = compressor.get();
      return *this;
    }
  }
  throw std::invalid_argument("No Compress compressTypeName：" + name);
}

NetConfiguration& NetConfiguration::SetMsgCompress(std::uint8_t compressType) {
  AddAllCompressFun();
  auto it = compressFun_.find(compressType);
  if (it == compressFun_.end()) throw std::invalid_argument("No Compress compressType：" + std::to_string(compressType));
  sendMsgCompress_ = it->second.get();
  return *this;
}

NetMsgProcessPluginBase* NetConfiguration::GetPlugin(std::uint8_t property) const {
  auto it = plugins_.find(property);
  return it == plugins_.end() ? nullptr : it->second.get();
}

const MsgCompressBase* NetConfiguration::GetCompressFunction(std::uint8_t compressType) const {
  auto it = compressFun_.find(compressType);
  return it == compressFun_.end() ? nullptr : it->second.get();
}

void NetConfiguration::Init(INetworkHost& networkCommon) {
  for (const auto& plugin : pluginList_) plugin->Init(networkCommon);
  // Needed even when no sending compressor was chosen, so that GetCompressFunction can find the
  // type named in a received packet.
  AddAllCompressFun();
  for (const auto& [type, compressor] : compressFun_) compressor->Init();
  if (msgEncryption_) msgEncryption_->Init(byteOrder_);
  // The serializer comes last and receives the whole configuration, whose other parts are ready by
  // then.
  if (serializer_) serializer_->Init(*this);
}

// Plug-ins, compressors and cipher are released while the transport still exists. A second call in
// a row finds empty containers and null pointers, so it releases nothing twice. The serializer and
// message handler are kept.
void NetConfiguration::Release() {
  for (const auto& plugin : pluginList_) plugin->Release();
  pluginList_.clear();
  plugins_.clear();
  for (const auto& [type, compressor] : compressFun_) compressor->Release();
  // Cleared before the map that owns the compressor, so it never dangles.
  sendMsgCompress_ = nullptr;
  compressFun_.clear();
  if (msgEncryption_) msgEncryption_->Release();
  msgEncryption_.reset();
  if (transport_) transport_->Destroy();
  transport_.reset();
}

}  // namespace peernet

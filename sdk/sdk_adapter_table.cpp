/*
 * Maps adapter class names to factories, so that an adapter can be created from a name and a
 * content text. The table is filled with the built-in adapters on first use, and later additions
 * and removals change that same table.
 */
#include "sdk/sdk_adapter_table.h"

#include <map>

#include "engine/base/log.h"
#include "sdk/login_adapters.h"
#include "sdk/channel_pay_adapters.h"

namespace sdk {

namespace {

// Declared ahead because Table needs it for its initialiser.
std::map<std::string, SdkAdapterTable::Factory, std::less<>> Defaults();

// Being a local static, the table is built by whichever call comes first. The transparent
// std::less<> allows lookups by string_view without building a string.
std::map<std::string, SdkAdapterTable::Factory, std::less<>>& Table() {
  static std::map<std::string, SdkAdapterTable::Factory, std::less<>> table = Defaults();
  return table;
}

template <class T>
void Put(std::map<std::string, SdkAdapterTable::Factory, std::less<>>& table) {
  // The key is the type's simple name, so renaming an adapter class also changes the name it is
  // created by.
  table[std::string(engine::SimpleTypeName<T>())] = &SdkAdapterTable::Make<T>;
}

std::map<std::string, SdkAdapterTable::Factory, std::less<>> Defaults() {
  std::map<std::string, SdkAdapterTable::Factory, std::less<>> table;
  Put<NullADSDKClass>(table);
  Put<NullLogSDKClass>(table);
  Put<NullOtherSDKClass>(table);
  Put<NullRealNameInterface>(table);
  // login adapters
  Put<AccountLoginSDKClass>(table);
  Put<TouristLoginSDKClass>(table);
  Put<WXLoginSDKClass>(table);
  Put<GameCenterLoginSDKClass>(table);
  Put<GoogleLogin>(table);
  // The channel pay adapters.
  Put<WXPayClass>(table);
  Put<vivoPayClass>(table);
  Put<IAppPayClass>(table);
  Put<HuaWeiPayClass>(table);
  Put<UCPayClass>(table);
  Put<P4399PayClass>(table);
  Put<OppoPayClass>(table);
  Put<DefaultIAPImplement>(table);
  Put<PayEngineIAPImplement>(table);
  return table;
}

}  // namespace

// A name already in the table gets the new factory, which lets a caller replace a built-in
// adapter.
void SdkAdapterTable::Add(std::string className, Factory factory) {
  Table()[std::move(className)] = std::move(factory);
}

void SdkAdapterTable::Remove(std::string_view className) {
  if (auto it = Table().find(className); it != Table().end()) Table().erase(it);
}

bool SdkAdapterTable::Has(std::string_view className) { return Table().find(className) != Table().end(); }

// An unknown name throws instead of returning null.
std::shared_ptr<SDKInterfaceBase> SdkAdapterTable::Create(std::string_view className, std::string_view content) {
  auto it = Table().find(className);
  if (it == Table().end()) throw engine::Exception("SDK adapter class not found ->" + std::string(className) + "<-");
  return it->second(content);
}

void SdkAdapterTable::ResetForTests() { Table() = Defaults(); }

}  // namespace sdk

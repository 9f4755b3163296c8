/*
 * Expands the shared list into a static table, so the returned span stays valid for the whole run.
 */
#include "sdk/sdk_interface_define.h"

namespace sdk {

std::span<const SDKInterfaceDefine::Constant> SDKInterfaceDefine::All() {
#define SDK_DEFINE_ENTRY(name, text) Constant{#name, text},
  static constexpr Constant kAll[] = {SDK_INTERFACE_DEFINE_CONSTANTS(SDK_DEFINE_ENTRY)};
#undef SDK_DEFINE_ENTRY
  return kAll;
}

}  // namespace sdk

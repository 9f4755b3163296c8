#pragma once
// SdkAdapterTable: the closed table of adapter classes that a scheme may name. A class name read from the
// configuration is only ever looked up here, never in an open type lookup: an entry exists because code
// added it (the empty adapters here; channel adapters and test fakes where they are defined).
//
// Creating an adapter makes a new object of the class and fills its public fields from the entry's
// SDKContent by member name with the engine's JSON object mapper (members that name no field are ignored,
// enumerations by number or member name). An empty SDKContent sets nothing.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json/json_tool.h"
#include "sdk/sdk_interface.h"

namespace sdk {

class SdkAdapterTable {
 public:
  using Factory = std::function<std::shared_ptr<SDKInterfaceBase>(std::string_view content)>;

  // Adds (or replaces) the class under its simple name.
  template <class T>
  static void Add() {
    Add(std::string(engine::SimpleTypeName<T>()), &Make<T>);
  }
  static void Add(std::string className, Factory factory);
  static void Remove(std::string_view className);
  static bool Has(std::string_view className);

  // The new adapter; throws engine::Exception "SDK adapter class not found ->name<-" for a name that is no
  // entry, and what the mapper throws for an unreadable SDKContent.
  static std::shared_ptr<SDKInterfaceBase> Create(std::string_view className, std::string_view content);

  // The table holding only the empty adapters, as at start.
  static void ResetForTests();

  // A new T with its public fields filled from `content`.
  template <class T>
  static std::shared_ptr<SDKInterfaceBase> Make(std::string_view content) {
    static_assert(std::is_base_of_v<SDKInterfaceBase, T>);
    auto adapter = std::make_shared<T>();
    if (!content.empty()) core::JsonObjectMapper::FromJsonOverwrite(content, adapter.get(), engine::TypeOf<T>());
    return adapter;
  }
};

}  // namespace sdk

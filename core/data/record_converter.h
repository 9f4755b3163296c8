#pragma once
// IRecordConverter: the text form of the save store's values and of each save file's whole map, and where
// the files go. The store (core/data/save_record_manager.h) uses one at a time; converters have no state.
//
//   JsonRecordConverter  ".json"  "Record"  values through JsonUtils (a failed read is logged by the mapper
//                                           and answers false)
//   YamlRecordConverter  ".yaml"  "Record"  values through YamlUtils (a failed read throws DataError)

#include <optional>
#include <string>
#include <string_view>

#include "engine/reflect/type_info.h"
#include "engine/reflect/value.h"

namespace core {

class IRecordConverter {
 public:
  virtual ~IRecordConverter() = default;

  // The file ending, with its dot.
  virtual std::string GetFileExtend() const = 0;
  // The folder under the persistent data path.
  virtual std::string GetSaveDirectoryName() const = 0;
  // A value of `type` read from its text into `result`. False when the text cannot be read and the
  // converter gives the type's default instead (after its own error line); a converter may throw instead.
  virtual bool TryString2Object(const engine::TypeInfo& type, std::string_view content, engine::Value& result) const = 0;
  // The text of a value: "" for an absent value; empty when it cannot be written.
  virtual std::optional<std::string> Object2String(const engine::Value& obj) const = 0;

  // The value read from the text, or the default of T when it cannot be read.
  template <class T>
  T String2Object(std::string_view content) const {
    engine::Value value;
    if (!TryString2Object(engine::TypeOf<T>(), content, value) || value.Empty()) return T{};
    return std::move(value.As<T>());
  }
};

class JsonRecordConverter final : public IRecordConverter {
 public:
  std::string GetFileExtend() const override { return ".json"; }
  std::string GetSaveDirectoryName() const override { return "Record"; }
  bool TryString2Object(const engine::TypeInfo& type, std::string_view content, engine::Value& result) const override;
  std::optional<std::string> Object2String(const engine::Value& obj) const override;
};

class YamlRecordConverter final : public IRecordConverter {
 public:
  std::string GetFileExtend() const override { return ".yaml"; }
  std::string GetSaveDirectoryName() const override { return "Record"; }
  bool TryString2Object(const engine::TypeInfo& type, std::string_view content, engine::Value& result) const override;
  std::optional<std::string> Object2String(const engine::Value& obj) const override;
};

}  // namespace core

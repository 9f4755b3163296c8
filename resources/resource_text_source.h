#pragma once
// The resource facade as the core's packaged-text backing: tables, configs and records read their texts by
// resource name through the manifest and the asset cache, and give their reference back through it.
//
// The facade is main-thread only, so LoadText, ReleaseText and Exists are too; ReadFile and WriteFile keep no
// state and may run on any thread.

#include "core/io/text_source.h"

namespace res {

class ResourceTextSource final : public core::ITextSource {
 public:
  // Names outside the manifest, and texts that fail to load, give empty (the facade has logged why).
  std::optional<std::string> LoadText(std::string_view name) override;
  void ReleaseText(std::string_view name, int count) override;
  bool Exists(std::string_view name) override;
  std::optional<std::string> ReadFile(const std::filesystem::path& path) override;
  bool WriteFile(const std::filesystem::path& path, std::string_view bytes) override;
};

}  // namespace res

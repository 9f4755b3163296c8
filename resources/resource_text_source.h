#pragma once
// The resource facade as the core's packaged-text backing: tables, configs and records read their texts by
// resource name through the manifest and the asset cache, and give their reference back through it.

#include "core/text_source.h"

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

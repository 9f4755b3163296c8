/*
 * Turns the bytes of a version bundle into a large and a small number. ReadBundle chains the
 * steps: ReadBundleText takes the text out of the bundle, Parse flattens its JSON object into a
 * map of texts, and GetVersion reads two members through GetInt. A failing step returns an empty
 * optional that ends the chain, so the error text comes from the first step that failed.
 */
#include "resources/hot_update_version.h"

#include <boost/json.hpp>
#include <cmath>
#include <exception>
#include <limits>

#include "core/data/parse_tool.h"
#include "engine/assets/asset_bundle.h"

namespace res {
namespace {

// Callers may pass null when they do not want the reason.
void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// The text a member is read from: a string as it is, a whole number as its digits. Other values get a text that
// no integer parse accepts, so they fail with the member's name rather than silently reading as 0.
std::string MemberText(const boost::json::value& v) {
  switch (v.kind()) {
    case boost::json::kind::string: return std::string(v.get_string());
    case boost::json::kind::int64: return std::to_string(v.get_int64());
    case boost::json::kind::uint64: return std::to_string(v.get_uint64());
    case boost::json::kind::double_: {
      // The bound is on the absolute value, which keeps the cast in range. 2.0 becomes "2", while
      // 2.5 and 1e12 fall through to serialize, and so does -2147483648.0, one past the bound.
      double d = v.get_double();
      // 2.0 reads as 2, as a whole number written with a fraction does in the other readers of this file.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= std::numeric_limits<int>::max())
        return std::to_string(static_cast<long long>(d));
      return boost::json::serialize(v);
    }
    case boost::json::kind::bool_: return v.get_bool() ? "True" : "False";
    case boost::json::kind::null: return "";
    default: return boost::json::serialize(v);
  }
}

}  // namespace

std::string HotUpdateVersionNumber::ToString() const { return std::to_string(large) + "." + std::to_string(small); }

std::optional<VersionConfig> HotUpdateVersionFile::Parse(std::string_view json, std::string* error) {
  boost::json::error_code ec;
  boost::json::parse_options options;
  // Deeper nesting ends as a parse error in ec, which limits how deep a value MemberText can be
  // asked to serialize.
  options.max_depth = 64;
  boost::json::value root = boost::json::parse(json, ec, {}, options);
  // The comma expression sets the error first and then yields the empty result; the returns below
  // use the same form.
  if (ec) return SetError(error, "version file is no JSON: " + ec.message()), std::nullopt;
  if (!root.is_object()) return SetError(error, "version file is no JSON object"), std::nullopt;
  VersionConfig config;
  // Every member is kept, nested ones as their JSON text, so an odd extra member does not fail the
  // file; only a member asked for through GetInt has to be a number.
  for (const auto& member : root.get_object()) config[std::string(member.key())] = MemberText(member.value());
  return config;
}

std::optional<int> HotUpdateVersionFile::GetInt(const VersionConfig& config, std::string_view key, std::string* error) {
  auto it = config.find(key);
  if (it == config.end()) return SetError(error, "version file has no " + std::string(key)), std::nullopt;
  // The parser reports bad text by throwing; the catch turns that into an error naming both the
  // key and the text.
  try {
    return core::ParseTool::GetInt(it->second);
  } catch (const std::exception& e) {
    SetError(error, "version file's " + std::string(key) + " ->" + it->second + "<- is no integer: " + e.what());
    return std::nullopt;
  }
}

std::optional<HotUpdateVersionNumber> HotUpdateVersionFile::GetVersion(const VersionConfig& config, std::string* error) {
  // Large is read first, so when both members are bad the error names that one.
  auto large = GetInt(config, c_largeVersionKey, error);
  if (!large) return std::nullopt;
  auto small = GetInt(config, c_smallVersonKey, error);
  if (!small) return std::nullopt;
  return HotUpdateVersionNumber{*large, *small};
}

std::optional<std::string> HotUpdateVersionFile::ReadBundleText(std::string bundleBytes, std::string* error) {
  std::string why;
  auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bundleBytes), &why);
  if (!bundle) return SetError(error, "version file is no bundle: " + why), std::nullopt;
  auto text = bundle->LoadAsset<engine::TextAsset>(c_versionFileName);
  std::optional<std::string> out;
  // Copied before the unload, so the result depends on neither the bundle nor its asset. An empty
  // text still counts as found here and is left for Parse to reject.
  if (text) out = text->Text();
  bundle->Unload(true);
  if (!out) SetError(error, "version bundle holds no text " + std::string(c_versionFileName));
  return out;
}

std::optional<HotUpdateVersionNumber> HotUpdateVersionFile::ReadBundle(std::string bundleBytes, std::string* error) {
  auto text = ReadBundleText(std::move(bundleBytes), error);
  if (!text) return std::nullopt;
  // For {"LargeVersion": 3.0, "SmallVerson": "x"} the map holds "3" and "x"; GetVersion then reads
  // 3, fails on "x" and names SmallVerson.
  auto config = Parse(*text, error);
  if (!config) return std::nullopt;
  return GetVersion(*config, error);
}

}  // namespace res

#include "engine/base/player_prefs_file.h"

#include <boost/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

namespace engine {
namespace json = boost::json;

namespace {

constexpr std::string_view kNaN = "NaN";
constexpr std::string_view kInfinity = "Infinity";
constexpr std::string_view kMinusInfinity = "-Infinity";

std::optional<int> ReadInt(const json::value& v) {
  if (v.is_int64()) {
    const std::int64_t n = v.get_int64();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(n);
  }
  if (v.is_uint64() && v.get_uint64() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return static_cast<int>(v.get_uint64());
  }
  return std::nullopt;
}

std::optional<float> ReadFloat(const json::value& v) {
  if (v.is_int64()) return static_cast<float>(v.get_int64());
  if (v.is_uint64()) return static_cast<float>(v.get_uint64());
  if (v.is_double()) {
    const double d = v.get_double();
    constexpr double kFloatMax = std::numeric_limits<float>::max();
    // The shortest text of the largest float reads back a little above it; anything up to half a
    // float step beyond still means the largest float. Narrowing anything further is undefined.
    constexpr double kRoundsToFloatMax = 0x1.ffffffp127;
    if (std::fabs(d) <= kFloatMax) return static_cast<float>(d);
    if (std::fabs(d) < kRoundsToFloatMax) return static_cast<float>(d > 0 ? kFloatMax : -kFloatMax);
    return std::nullopt;
  }
  if (v.is_string()) {
    const std::string_view s = v.get_string();
    if (s == kNaN) return std::numeric_limits<float>::quiet_NaN();
    if (s == kInfinity) return std::numeric_limits<float>::infinity();
    if (s == kMinusInfinity) return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

std::optional<PrefValue> ReadEntry(const json::value& entry) {
  const json::object* o = entry.if_object();
  if (o == nullptr) return std::nullopt;
  const json::value* t = o->if_contains("t");
  const json::value* v = o->if_contains("v");
  if (t == nullptr || v == nullptr || !t->is_string()) return std::nullopt;
  const std::string_view type = t->get_string();
  if (type == "s") {
    if (!v->is_string()) return std::nullopt;
    return PrefValue(std::string(v->get_string()));
  }
  if (type == "i") {
    if (auto n = ReadInt(*v)) return PrefValue(*n);
    return std::nullopt;
  }
  if (type == "f") {
    if (auto f = ReadFloat(*v)) return PrefValue(*f);
    return std::nullopt;
  }
  return std::nullopt;
}

// Boost.JSON's own string escaping, so keys and texts are quoted exactly as its parser reads them.
void AppendQuoted(std::string& out, std::string_view text) {
  out += json::serialize(json::string_view(text.data(), text.size()));
}

void AppendFloat(std::string& out, float f) {
  if (std::isnan(f)) return AppendQuoted(out, kNaN);
  if (std::isinf(f)) return AppendQuoted(out, f > 0 ? kInfinity : kMinusInfinity);
  char buf[32];
  // Shortest text that reads back as the same float (through a double, as the parser does).
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
  if (ec == std::errc()) {
    out.append(buf, end);
  } else {
    out += '0';  // cannot happen with this buffer; keeps the file valid JSON regardless
  }
}

void AppendValue(std::string& out, const PrefValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) {
    out += "{\"t\": \"s\", \"v\": ";
    AppendQuoted(out, *s);
  } else if (const auto* i = std::get_if<int>(&value)) {
    out += "{\"t\": \"i\", \"v\": ";
    out += std::to_string(*i);
  } else {
    out += "{\"t\": \"f\", \"v\": ";
    AppendFloat(out, std::get<float>(value));
  }
  out += '}';
}

}  // namespace

PrefParseResult ParsePlayerPrefs(std::string_view text) {
  PrefParseResult result;
  json::parse_options options;
  // Texts are stored byte for byte, so a file we wrote must read back whatever its bytes.
  options.allow_invalid_utf8 = true;
  std::error_code ec;
  json::value root = json::parse(json::string_view(text.data(), text.size()), ec, json::storage_ptr(), options);
  if (ec) {
    result.error = "not valid JSON (" + ec.message() + ")";
    return result;
  }
  const json::object* entries = root.if_object();
  if (entries == nullptr) {
    result.error = "the top level is not an object";
    return result;
  }
  for (const auto& item : *entries) {
    std::string key(item.key());
    if (auto value = ReadEntry(item.value())) {
      result.values.insert_or_assign(std::move(key), std::move(*value));
    } else {
      result.skipped.push_back(std::move(key));
    }
  }
  return result;
}

std::string SerializePlayerPrefs(const PrefMap& values) {
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : values) {
    out += first ? "\n  " : ",\n  ";
    first = false;
    AppendQuoted(out, key);
    out += ": ";
    AppendValue(out, value);
  }
  out += first ? "}\n" : "\n}\n";
  return out;
}

}  // namespace engine

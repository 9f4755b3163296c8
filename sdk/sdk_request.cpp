/*
 * Collects key and value pairs and writes them as one JSON-like object, plain for the native side
 * or masked for the log. Both forms come from Write, so they differ only in the masked values.
 */
#include "sdk/sdk_request.h"

#include "core/json/json_text.h"
#include "core/json/number_text.h"
#include "sdk/sdk_interface_define.h"

namespace sdk {

using D = SDKInterfaceDefine;

// Keys are not checked for duplicates: adding one twice writes both members.
SdkRequest& SdkRequest::Add(std::string_view key, NullableText value) {
  members_.emplace_back(std::string(key), std::move(value));
  return *this;
}

SdkRequest& SdkRequest::AddIfGiven(std::string_view key, const NullableText& value) {
  if (value) Add(key, value);
  return *this;
}

std::string SdkRequest::ToJson() const { return Write(false); }
std::string SdkRequest::ToLogText() const { return Write(true); }

std::string SdkRequest::Write(bool masked) const {
  bool login = false, clipboard = false;
  // A first pass finds the module and function, because Tag and Content are masked only in certain
  // requests and may stand before the members that decide it.
  if (masked)
    for (const auto& [k, v] : members_) {
      if (k == D::ModuleName && v == D::ModuleName_Login) login = true;
      if (k == D::FunctionName && v == D::Other_FunctionName_CopyToClipboard) clipboard = true;
    }
  std::string out = "{";
  bool first = true;
  for (const auto& [key, value] : members_) {
    if (!first) out += ',';
    first = false;
    core::json_text::AppendString(out, key, core::json_text::Escape::Ascii);
    out += ':';
    // Tested before the mask, so a null receipt is logged as undefined and not as ***.
    if (!value) {
      out += "undefined";
    } else if (masked && (key == D::Pay_ParameterName_Receipt || key == D::Pay_ParameterName_OrderID ||
                          (login && key == D::Tag) ||
                          (clipboard && key == D::Other_ParameterName_Content))) {
      out += "\"***\"";
    } else {
      core::json_text::AppendString(out, *value, core::json_text::Escape::Ascii);
    }
  }
  out += '}';
  return out;
}

std::string FloatText(float value) { return core::GeneralFloatText(value); }

}  // namespace sdk

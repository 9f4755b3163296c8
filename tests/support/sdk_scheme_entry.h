#pragma once
// A scheme entry of the SDK configuration, as the tests write one: the adapter class name and its field
// object, the object quoted as the scheme's text value.

#include <string>

namespace testing_support {

inline std::string SdkSchemeEntry(const std::string& name, const std::string& content = "") {
  std::string out = R"({"SDKName":")" + name + R"(","SDKContent":")";
  for (char c : content) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"}";
}

}  // namespace testing_support

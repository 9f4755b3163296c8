#pragma once
// SdkRequest: one native request, a dictionary of text to text in the order the members were added,
// written as the Java side reads it: one JSON object without whitespace, each value a JSON string (text
// outside ASCII as \u escapes, as the framework's serializer writes), and a member whose value is null
// written with the bare word undefined in place of a value: {"ModuleName":"Login","Tag":undefined}.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sdk/sdk_records.h"

namespace sdk {

class SdkRequest {
 public:
  SdkRequest& Add(std::string_view key, NullableText value);
  // Left out when the value is null ("only when given").
  SdkRequest& AddIfGiven(std::string_view key, const NullableText& value);

  std::string ToJson() const;
  // The same text with credentials and receipts masked, for the log: a login request's Tag (the account
  // and password digest), any Receipt, and the text copied to the clipboard (often a code or an id).
  std::string ToLogText() const;

  const std::vector<std::pair<std::string, NullableText>>& Members() const { return members_; }

 private:
  std::string Write(bool masked) const;
  std::vector<std::pair<std::string, NullableText>> members_;
};

// A float in its default decimal form ("6", "0.99"), an int plainly.
std::string FloatText(float value);

}  // namespace sdk

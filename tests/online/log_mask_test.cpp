// Secrets in logged message texts: masked at every depth of JSON held in JSON strings, the rest kept.

#include <gtest/gtest.h>

#include "online/log_mask.h"

namespace {

// Masked here are pw, token, sign and receipt, while typeKey stays readable. A masked string keeps
// its quotes and a masked number gets none, so the result is text for the log and need not parse
// as JSON.
TEST(LogMask, SecretMembersAreMaskedAtEveryDepth) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // The escaped quote inside s3cr\"et must not end the value early, or "et" would leak. The
  // cut-off case gets no closing quote added.
  const std::vector<Case> cases = {
      {"plain member", R"({"pw":"hunter2","name":"ann"})", R"({"pw":"***","name":"ann"})"},
      {"number value", R"({"token":12345,"n":1})", R"({"token":***,"n":1})"},
      {"inside a Content string", R"({"Content":"{\"typeKey\":\"k\",\"pw\":\"s3cr\\\"et\"}","MT":"UserLogin2Server"})",
       R"({"Content":"{\"typeKey\":\"k\",\"pw\":\"***\"}","MT":"UserLogin2Server"})"},
      {"two levels down", R"({"sign":"AAA","msg":"{\"Content\":\"{\\\"receipt\\\":\\\"r-1\\\"}\"}"})",
       R"({"sign":"***","msg":"{\"Content\":\"{\\\"receipt\\\":\\\"***\\\"}\"}"})"},
      {"nothing secret", R"({"MT":"HB"})", R"({"MT":"HB"})"},
      {"a value that looks like a key", R"({"note":"pw"})", R"({"note":"pw"})"},
      {"not JSON at all", "pw: plain text", "pw: plain text"},
      {"cut off", R"({"pw":"abc)", R"({"pw":"***)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(online::MaskSecrets(c.in), c.out);
  }
}

}  // namespace

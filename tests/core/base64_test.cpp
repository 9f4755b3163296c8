/*
 * Checks Base64 encoding and decoding against known pairs in both directions, and that malformed
 * text throws DataError.
 */
#include "core/crypto/base64.h"

#include "core/data/data_error.h"
#include "core/crypto/md5.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, KnownVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"}};
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(core::Base64Encode(core::AsBytes(plain)), encoded);
    auto back = core::Base64Decode(encoded);
    EXPECT_EQ(std::string(back.begin(), back.end()), plain);
  }
}

TEST(Base64, RejectsMalformedText) {
  // Covers wrong padding length, a character outside the alphabet, and padding before the end, as
  // in "Zm=v".
  for (const char* bad : {"Zg=", "Z===", "Zm9v!", "=Zm9", "Zg==Zg==", "Zm=v"}) {
    EXPECT_THROW(core::Base64Decode(bad), core::DataError) << bad;
  }
}

}  // namespace

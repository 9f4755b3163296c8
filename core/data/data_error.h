#pragma once
// DataError: the error of the core's text and byte helpers (tables, cell conversion, gzip, Base64).
//
// It carries no stack trace on purpose: these helpers read outside input, where a malformed value is an
// everyday event, and the callers wrap the message with their own context anyway.

#include <stdexcept>
#include <string>

namespace core {

class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace core

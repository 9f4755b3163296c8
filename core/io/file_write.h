#pragma once
// Whole-file writes that replace a file without ever leaving it half written.
//
// The bytes go to a temporary file in the same folder, are flushed to disk, and the temporary is renamed over
// the target: a crash or a full disk leaves the old file or the new one, never a truncated mix.

#include <filesystem>
#include <string>
#include <string_view>

namespace core {

// Creates missing folders. On failure returns false and, when `error` is given, sets it to the reason;
// the target is then unchanged and no temporary file is left behind.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace core

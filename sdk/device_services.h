#pragma once
// The device's unique identifier, and the Android clipboard reached through the clipboard tool class.

#include <string>

namespace sdk {

class DeviceUniqueIdentifierHandle {
 public:
  static std::string GetUniqueIdentifier();
};

class ClipboardManager {
 public:
  // The text itself is kept out of the log: copied texts are often codes and ids, and the log travels to
  // the on-screen console and the remote log stream.
  static void ToClipboard(const std::string& input);
  // Throws (platform::JavaException) when the tool class is missing, like the Java side.
  static std::string GetClipboard();
};

}  // namespace sdk

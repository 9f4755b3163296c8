/*
 * Holds the non-template parts of the enum helpers: the throw that ParseEnumNameOrThrow ends in
 * when a text matches no member, and the fixed names of the engine's platforms.
 */
#include "sdk/sdk_types.h"

#include "engine/base/log.h"

namespace sdk {

[[noreturn]] void ThrowNotAMember(std::string_view text, std::string_view enum_name) {
  throw engine::Exception("Requested value ->" + std::string(text) + "<- was not found in " + std::string(enum_name));
}

std::string_view RuntimePlatformName(engine::RuntimePlatform platform) {
  using P = engine::RuntimePlatform;
  switch (platform) {
    case P::LinuxPlayer:
      return "LinuxPlayer";
    case P::LinuxEditor:
      return "LinuxEditor";
    case P::WindowsEditor:
      return "WindowsEditor";
    case P::OSXEditor:
      return "OSXEditor";
    case P::WindowsPlayer:
      return "WindowsPlayer";
    case P::OSXPlayer:
      return "OSXPlayer";
    case P::Android:
      return "Android";
    case P::IPhonePlayer:
      return "IPhonePlayer";
  }
  // Reached only by a value outside the cases above; without a default label, compilers can warn
  // about an enumerator left out.
  return "Unknown";
}

}  // namespace sdk

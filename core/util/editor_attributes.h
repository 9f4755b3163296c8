#pragma once
// Marker attributes for editor tools, which read them from the type registry; they have no behaviour of
// their own. Attach them with the registry's builder:
//   registry.Register<MyModule>()
//       .FieldAttribute("m_icon", kResourcesFieldAttribute)
//       .FieldAttribute("m_speed", kShowGUINameAttribute, engine::Value(ShowGUINameAttribute("Speed")));

#include <boost/describe/class.hpp>
#include <string>

namespace core {

inline constexpr const char* kNoShowInEditorAttribute = "NoShowInEditorAttribute";
inline constexpr const char* kResourcesFieldAttribute = "ResourcesFieldAttribute";
inline constexpr const char* kShowGUINameAttribute = "ShowGUINameAttribute";

struct NoShowInEditorAttribute {};
struct ResourcesFieldAttribute {};

// The data of kShowGUINameAttribute: the display name of the marked member.
struct ShowGUINameAttribute {
  ShowGUINameAttribute() = default;
  explicit ShowGUINameAttribute(std::string newName) : name(std::move(newName)) {}
  const std::string& Name() const { return name; }

  std::string name;
};

BOOST_DESCRIBE_STRUCT(NoShowInEditorAttribute, (), ())
BOOST_DESCRIBE_STRUCT(ResourcesFieldAttribute, (), ())
BOOST_DESCRIBE_STRUCT(ShowGUINameAttribute, (), (name))

}  // namespace core

#pragma once
// ClipboardTest: a scene component for trying the clipboard by hand. Two scene buttons call Copy, which puts a
// fixed ten-digit text on the clipboard, and Paste, which shows the clipboard's text in a UI text element.
//
// The text element is named in templates by `textPath`, a path below the component's object (empty: the
// object itself), and resolved on creation; code may set `text` directly instead.

#include <boost/describe/class.hpp>
#include <string>
#include <string_view>

#include "engine/scene/component.h"
#include "engine/scene/object.h"
#include "engine/ui/ui_graphic.h"

namespace sdk {

class ClipboardTest : public engine::Component {
 public:
  static constexpr std::string_view kTestText = "1234567890";

  std::string textPath;
  engine::Ref<engine::Text> text;

  void Copy();
  // Without a text element the paste is logged as an error and nothing is read.
  void Paste();

  BOOST_DESCRIBE_CLASS(ClipboardTest, (engine::Component), (textPath), (), ())

 protected:
  void OnCreated() override;
};

}  // namespace sdk
